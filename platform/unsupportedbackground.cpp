/*
 * Always fails: logs the desktop name, or "(none)" when it is empty, with the path, and sets
 * nothing.
 */
#include "platform/unsupportedbackground.h"

#include "platform/debuglog.h"

namespace zarvelo::platform {

bool UnsupportedBackground::SetPicture(const QString& path) {
    DebugLog(QStringLiteral("desktop \"%1\" is not supported: cannot set %2 as the background")
                 .arg(desktop_.isEmpty() ? QStringLiteral("(none)") : desktop_, path));
    return false;
}

} // namespace zarvelo::platform
