#pragma once

// The plan of the automatic wallpaper change, as plain values and pure
// functions: what the settings ask for (TAutoConfig), what the service keeps
// on disk between runs (TAutoState), and how a new reading of the settings
// changes the plan (Replan).
//
// Times are milliseconds since 1970 UTC, from the changer's clock.
//
// Thread contract: values and free functions without state; any thread.

#include <QString>
#include <QtGlobal>

namespace zarvelo {

// The interval menu's range in minutes ("每三分钟" … "每天").
inline constexpr int kMinAutoInterval = 3;
inline constexpr int kMaxAutoInterval = 1440;

// The interval brought into the menu's range.
[[nodiscard]] int ClampAutoInterval(int minutes);

// A list the change draws from: list id and list text ([AutoList] id0, Tags0).
struct TAutoList {
    qint32 id = 0;
    QString tags;
    friend bool operator==(const TAutoList&, const TAutoList&) = default;
};

// What the settings ask for.
struct TAutoConfig {
    bool on = false;      // [Main] AutoChange and an [AutoList] entry 0 exist
    TAutoList list;       // entry 0
    int intervalMin = 10; // [Main] AutoInterval, clamped
};

// What survives a restart.
struct TAutoState {
    bool hasList = false;
    TAutoList list;        // the list `position` belongs to
    qint64 position = 0;   // the position in that list to show next
    int intervalMin = 0;   // the interval the due time was planned with
    qint64 nextChange = 0; // due time; 0 = nothing planned (the change is off)
    friend bool operator==(const TAutoState&, const TAutoState&) = default;
};

// The plan after the settings were read (at start or after a change):
// - off: nothing planned; the list and its position are kept;
// - another list than the one kept: it starts at its first position, changed
//   at once;
// - switched on (nothing was planned): changed at once;
// - another interval: due one new interval from now;
// - otherwise the kept due time stands, but never further off than one
//   interval from now (a clock set back). A due time in the past stays: the
//   next check changes once.
[[nodiscard]] TAutoState Replan(const TAutoState& kept, const TAutoConfig& config, qint64 now);

// The plan after a change ran. When the list is still the one the change drew
// from, the position goes on to nextPosition and the next change is due one
// interval from now; a list chosen meanwhile keeps the plan made for it.
[[nodiscard]] TAutoState AfterChange(const TAutoState& current, const TAutoList& drawnFrom,
                                     qint64 nextPosition, qint64 now);

// Milliseconds of an interval in minutes.
[[nodiscard]] constexpr qint64 IntervalMs(int minutes) {
    return qint64(minutes) * 60 * 1000;
}

} // namespace zarvelo
