#include "pagehook/ratelimit.h"

#include <algorithm>

namespace zarvelo::pagehook {

TRateLimit::TRateLimit(int burst, Clock::duration period)
    : burst_(burst), period_(period), tokens_(burst) {}

bool TRateLimit::Take(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        refilled_ = now;
    }
    if (now > refilled_) {
        const auto gained = (now - refilled_) / period_;
        if (gained > 0) {
            tokens_ = static_cast<int>(std::min<decltype(gained)>(burst_, tokens_ + gained));
            refilled_ += gained * period_;
        }
    }
    if (tokens_ >= burst_) {
        refilled_ = now; // a full bucket gains nothing while it waits
    }
    if (tokens_ == 0) {
        return false;
    }
    --tokens_;
    return true;
}

} // namespace zarvelo::pagehook
