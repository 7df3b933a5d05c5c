/*
 * Implements two clocks: the steady clock's wait ends only on a timeout or a stop, and the manual
 * clock's waits end when Advance moves time to their due points.
 */
#include "remote/taskclock.h"

namespace zarvelo {

bool TSteadyTaskClock::WaitFor(std::chrono::milliseconds delay, std::stop_token stop) {
    std::unique_lock lock(lock_);
    // The predicate is always false, so the wait always returns false. The stop check tells a
    // timeout apart from a stop.
    return !cv_.wait_for(lock, stop, delay, [] { return false; }) && !stop.stop_requested();
}

bool TManualTaskClock::WaitFor(std::chrono::milliseconds delay, std::stop_token stop) {
    std::unique_lock lock(lock_);
    const auto due = now_ + delay;
    ++waiters_;
    cv_.notify_all();
    const bool reached = cv_.wait(lock, stop, [&] { return now_ >= due; });
    --waiters_;
    cv_.notify_all();
    return reached;
}

void TManualTaskClock::Advance(std::chrono::milliseconds step) {
    const std::lock_guard guard(lock_);
    now_ += step;
    cv_.notify_all();
}

bool TManualTaskClock::WaitForWaiters(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(lock_);
    return cv_.wait_for(lock, timeout, [&] { return waiters_ >= count; });
}

int TManualTaskClock::Waiters() {
    const std::lock_guard guard(lock_);
    return waiters_;
}

} // namespace zarvelo
