#include "net/tdatetime.h"

#include <cmath>

namespace zarvelo {

namespace {
constexpr qint64 kMsPerDay = 86'400'000;

QDateTime Epoch() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}
} // namespace

TDateTime ToTDateTime(const QDateTime& time) {
    if (!time.isValid()) {
        return 0;
    }
    // The local wall-clock reading, counted as if it were UTC from the epoch.
    const QDateTime local = time.toLocalTime();
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    return static_cast<double>(Epoch().msecsTo(wall)) / kMsPerDay;
}

QDateTime FromTDateTime(TDateTime value) {
    const QDateTime wall = Epoch().addMSecs(std::llround(value * kMsPerDay));
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

} // namespace zarvelo
