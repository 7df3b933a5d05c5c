// The server's connection pool under threads: every waiting job gets a thread
// of its own up to the bound, the bound holds, idle threads are reused, and
// shutdown runs what was queued.

#include "tools/catalogue-server/connectionpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zarvelo::server {
namespace {

using namespace std::chrono_literals;

// Jobs that stay running until released, counted as they start and end.
class Gate {
public:
    std::function<void()> job() {
        return [this] {
            std::unique_lock lock(mutex_);
            ++running_;
            peak_ = std::max(peak_, running_);
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            --running_;
            ++done_;
            changed_.notify_all();
        };
    }
    // Waits (at most 20 s) until `count` jobs run at once.
    bool waitRunning(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return running_ >= count; });
    }
    bool waitDone(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return done_ >= count; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int peak() {
        const std::lock_guard lock(mutex_);
        return peak_;
    }
    int done() {
        const std::lock_guard lock(mutex_);
        return done_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    int peak_ = 0;
    int done_ = 0;
    bool open_ = false;
};

TEST(ConnectionPool, EveryWaitingJobGetsAThreadOfItsOwn) {
    ConnectionPool pool(256, 0);
    Gate gate;
    constexpr int kJobs = 64;
    for (int i = 0; i < kJobs; ++i) {
        pool.enqueue(gate.job());
    }
    EXPECT_TRUE(gate.waitRunning(kJobs)) << "held jobs must not keep others waiting";
    EXPECT_EQ(pool.threadCount(), kJobs);
    gate.open();
    EXPECT_TRUE(gate.waitDone(kJobs));
    // Idle threads take the next jobs: no new ones are made.
    Gate again;
    again.open();
    for (int i = 0; i < kJobs; ++i) {
        pool.enqueue(again.job());
    }
    EXPECT_TRUE(again.waitDone(kJobs));
    EXPECT_EQ(pool.threadCount(), kJobs);
    pool.shutdown();
}

TEST(ConnectionPool, BoundHoldsAndShutdownRunsWhatWasQueued) {
    ConnectionPool pool(4, 1);
    Gate gate;
    for (int i = 0; i < 10; ++i) {
        pool.enqueue(gate.job());
    }
    EXPECT_TRUE(gate.waitRunning(4));
    EXPECT_EQ(pool.threadCount(), 4);
    gate.open();
    pool.shutdown();
    EXPECT_EQ(gate.done(), 10);
    EXPECT_EQ(gate.peak(), 4);
    pool.enqueue(gate.job()); // after shutdown: dropped
    EXPECT_EQ(gate.done(), 10);
}

} // namespace
} // namespace zarvelo::server
