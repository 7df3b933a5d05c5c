/*
 * Pure planning steps for the automatic change: Replan turns the kept state and freshly read
 * settings into the next due time, and AfterChange moves the position on once a change has run.
 * Both copy their input and return a new TAutoState, so the caller decides when to save it.
 */
#include "service/autoplan.h"

#include <algorithm>

namespace zarvelo {

int ClampAutoInterval(int minutes) {
    return std::clamp(minutes, kMinAutoInterval, kMaxAutoInterval);
}

TAutoState Replan(const TAutoState& kept, const TAutoConfig& config, qint64 now) {
    TAutoState next = kept;
    if (!config.on) {
        next.nextChange = 0;
        return next;
    }
    const qint64 interval = IntervalMs(config.intervalMin);
    if (!kept.hasList || kept.list != config.list) {
        next.hasList = true;
        next.list = config.list;
        next.position = 0;
        next.nextChange = now;
    } else if (kept.nextChange == 0) {
        next.nextChange = now;
    } else if (kept.intervalMin != config.intervalMin) {
        next.nextChange = now + interval;
    } else {
        // Example: interval 10 minutes, and a kept due time of now + 30 minutes after the clock
        // was set back: the due time becomes now + 10 minutes.
        next.nextChange = std::min(kept.nextChange, now + interval);
    }
    next.intervalMin = config.intervalMin;
    return next;
}

TAutoState AfterChange(const TAutoState& current, const TAutoList& drawnFrom, qint64 nextPosition,
                       qint64 now) {
    TAutoState next = current;
    // A list chosen while the change ran keeps the plan made for it.
    if (current.hasList && current.list == drawnFrom) {
        next.position = std::max<qint64>(0, nextPosition);
        if (current.nextChange != 0) {
            next.nextChange = now + IntervalMs(current.intervalMin);
        }
    }
    return next;
}

} // namespace zarvelo
