#include "platform/webengine.h"

#include "platform/debuglog.h"

#include <QList>

#include <mutex>
#include <unistd.h>

namespace zarvelo::platform {

QString WebEngineRefusal(bool root, const QByteArray& chromiumFlags,
                         const QByteArray& disableSandbox) {
    if (!root) {
        return {};
    }
    const QList<QByteArray> flags = chromiumFlags.simplified().split(' ');
    if (flags.contains("--no-sandbox") || disableSandbox.toInt() != 0) {
        return {};
    }
    return QStringLiteral("running as root with the web engine's sandbox on");
}

bool WebEngineCanStart() {
    const QString why = WebEngineRefusal(geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                         qgetenv("QTWEBENGINE_DISABLE_SANDBOX"));
    if (!why.isEmpty()) {
        static std::once_flag logged;
        std::call_once(logged, [&] { DebugLog(QStringLiteral("web pages are off: %1").arg(why)); });
    }
    return why.isEmpty();
}

} // namespace zarvelo::platform
