#pragma once

// The clock the timed remote tasks wait on: the real steady clock, or a
// manual clock that tests move forward by hand (so the ten-minute refresh is
// tested without waiting ten minutes).
//
// Thread contract: every member may be called from any thread at once.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace zarvelo {

class TTaskClock {
public:
    virtual ~TTaskClock() = default;
    // Blocks until delay has passed on this clock (true) or a stop is
    // requested on stop (false).
    virtual bool WaitFor(std::chrono::milliseconds delay, std::stop_token stop) = 0;
};

class TSteadyTaskClock final : public TTaskClock {
public:
    bool WaitFor(std::chrono::milliseconds delay, std::stop_token stop) override;

private:
    std::mutex lock_;
    std::condition_variable_any cv_;
};

// Time stands still until Advance moves it.
class TManualTaskClock final : public TTaskClock {
public:
    bool WaitFor(std::chrono::milliseconds delay, std::stop_token stop) override;
    // Moves the time forward and wakes the waits that are due.
    void Advance(std::chrono::milliseconds step);
    // Blocks until at least count waits are in progress, or timeout passes
    // (real time); true when they are.
    bool WaitForWaiters(int count, std::chrono::milliseconds timeout);
    [[nodiscard]] int Waiters();

private:
    std::mutex lock_;
    std::condition_variable_any cv_;
    std::chrono::milliseconds now_{0};
    int waiters_ = 0;
};

} // namespace zarvelo
