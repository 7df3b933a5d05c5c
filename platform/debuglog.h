#pragma once

// The debug log: one line per call to syslog at debug level (ident
// "zarvelo"), and to stderr as well when stderr is a terminal or
// ZARVELO_LOG_STDERR is set. Safe to call from any thread.

#include <QString>

namespace zarvelo::platform {

void DebugLog(const QString& line);

} // namespace zarvelo::platform
