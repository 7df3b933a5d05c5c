#pragma once

// TDateTime: a time as days since 1899-12-30 00:00 local time (the fraction
// is the time of day). Pure functions, any thread.

#include <QDateTime>

namespace zarvelo {

using TDateTime = double;

// The local TDateTime of a point in time; 0 for an invalid QDateTime.
[[nodiscard]] TDateTime ToTDateTime(const QDateTime& time);
// The point in time of a local TDateTime.
[[nodiscard]] QDateTime FromTDateTime(TDateTime value);

} // namespace zarvelo
