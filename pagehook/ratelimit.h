#pragma once

// TRateLimit: a token bucket. It holds up to `burst` tokens, gains one every
// `period`, and each taken call spends one; a call that finds the bucket
// empty is refused. The clock is passed in, so the rule is a pure function
// of the times given. Not thread-safe: one owner.

#include <chrono>

namespace zarvelo::pagehook {

class TRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    TRateLimit(int burst, Clock::duration period);

    // Spends a token when one is there.
    [[nodiscard]] bool Take(Clock::time_point now);

private:
    int burst_;
    Clock::duration period_;
    int tokens_;
    Clock::time_point refilled_{}; // when the last token was gained
    bool started_ = false;
};

} // namespace zarvelo::pagehook
