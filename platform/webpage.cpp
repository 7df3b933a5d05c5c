/*
 * Hands an http or https address with a host to the desktop's browser. It logs and returns false
 * both when the address is refused and when the desktop could not open it.
 */
#include "platform/webpage.h"

#include "platform/debuglog.h"

#include <QDesktopServices>

namespace zarvelo::platform {

bool OpenWebPage(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        DebugLog(QStringLiteral("web page refused: %1").arg(address.toDisplayString()));
        return false;
    }
    if (!QDesktopServices::openUrl(address)) {
        DebugLog(QStringLiteral("web page not opened: %1").arg(address.toDisplayString()));
        return false;
    }
    return true;
}

} // namespace zarvelo::platform
