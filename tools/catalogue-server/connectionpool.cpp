/*
 * Implements the HTTP library's task queue as a growing set of threads, each looping over a shared
 * deque of connection jobs guarded by one mutex. enqueue() starts a thread only when waiting jobs
 * outnumber idle threads and the bound allows; a worker counts itself idle while it waits on the
 * condition variable. shutdown() sets the flag, wakes every thread and joins them, and workers
 * still drain the jobs already queued. ConnectionActivity is a mutex-guarded count of open jobs
 * plus the time the last one ended.
 */
#include "tools/catalogue-server/connectionpool.h"

#include <algorithm>
#include <chrono>

namespace zarvelo::server {

void ConnectionActivity::opened() {
    const std::lock_guard lock(mutex_);
    ++open_;
}

void ConnectionActivity::closed() {
    const std::lock_guard lock(mutex_);
    --open_;
    // Recorded on every close; idleFor measures from it only once the count is back to zero.
    lastClosed_ = std::chrono::steady_clock::now();
}

bool ConnectionActivity::idleFor(std::chrono::milliseconds quiet) const {
    const std::lock_guard lock(mutex_);
    // Before any connection, lastClosed_ holds the construction time, so a new activity reports
    // idle once `quiet` has passed since it was made.
    return open_ == 0 && std::chrono::steady_clock::now() - lastClosed_ >= quiet;
}

ConnectionPool::ConnectionPool(int maxThreads, int delayMs,
                               std::shared_ptr<ConnectionActivity> activity)
    : maxThreads_(std::max(1, maxThreads)), delayMs_(std::max(0, delayMs)),
      activity_(std::move(activity)) {}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    {
        const std::lock_guard lock(mutex_);
        if (shutdown_) {
            return;
        }
        if (activity_) {
            activity_->opened();
            // Counting starts at enqueue, so a job still waiting for a thread already counts as
            // open; closed() runs when the job returns.
            fn = [job = std::move(fn), activity = activity_] {
                job();
                activity->closed();
            };
        }
        jobs_.push_back(std::move(fn));
        // Each waiting job needs an idle thread; make one while the bound allows.
        if (std::ptrdiff_t(jobs_.size()) > idle_ && int(threads_.size()) < maxThreads_) {
            threads_.emplace_back([this] { work(); });
        }
    }
    wake_.notify_one();
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(mutex_);
        shutdown_ = true;
        // The threads are taken out under the lock but joined outside it, since the workers need
        // the mutex to finish.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : threads) {
        t.join();
    }
}

int ConnectionPool::threadCount() const {
    const std::lock_guard lock(mutex_);
    return int(threads_.size());
}

void ConnectionPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            // The shutdown flag alone does not end a thread while jobs remain; it returns only
            // once the deque is empty.
            wake_.wait(lock, [this] { return shutdown_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) {
                return; // shut down and nothing left to run
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The delay runs on the worker, outside the lock, once per connection.
        if (delayMs_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        }
        job();
    }
}

} // namespace zarvelo::server
