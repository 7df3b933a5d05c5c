#pragma once

// The HTTP layer's task queue: one job per accepted connection, each served
// by a thread of its own for as long as the connection lasts (keep-alive
// included). Threads are made as connections arrive, up to a bound, and then
// stay for the pool's life; an idle one takes the next connection. Only
// beyond the bound does a connection wait for a thread. So clients that hold
// connections open (idle keep-alive, or connected and silent) do not starve
// new requests, as they did with a small fixed pool.
//
// Each job first waits `delayMs`: the emulated round trip of a new connection.
// An optional ConnectionActivity counts the connections queued or served and
// the time the last one ended (for a server that ends when idle).
//
// Thread contract: enqueue() from any thread; shutdown() once, from the
// thread that owns the pool, after which enqueue() drops its job.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvelo::server {

// Whether connections are open, and since when there has been none.
// Thread contract: any thread.
class ConnectionActivity {
public:
    void opened();
    void closed();
    // True when no connection has been open for at least `quiet`.
    [[nodiscard]] bool idleFor(std::chrono::milliseconds quiet) const;

private:
    mutable std::mutex mutex_;
    int open_ = 0;
    std::chrono::steady_clock::time_point lastClosed_ = std::chrono::steady_clock::now();
};

class ConnectionPool final : public httplib::TaskQueue {
public:
    ConnectionPool(int maxThreads, int delayMs,
                   std::shared_ptr<ConnectionActivity> activity = nullptr);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Runs the jobs already queued, then joins every thread.
    void shutdown() override;

    // Threads made so far.
    [[nodiscard]] int threadCount() const;

private:
    void work();

    const int maxThreads_;
    const int delayMs_;
    const std::shared_ptr<ConnectionActivity> activity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int idle_ = 0; // threads waiting for a job
    bool shutdown_ = false;
};

} // namespace zarvelo::server
