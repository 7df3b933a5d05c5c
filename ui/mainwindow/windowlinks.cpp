#include "ui/mainwindow/windowlinks.h"

#include "app/suitemessaging.h"
#include "app/suiteprotocol.h"
#include "platform/debuglog.h"
#include "platform/suitebus.h"

#include <QDesktopServices>
#include <QUrl>

namespace zarvelo {

namespace {
void PostToService(quint32 msg) {
    EnsureServiceRunning();
    if (!platform::TheSuiteBus().postMessage(platform::SuiteText(suite::kClassService),
                                             platform::SuiteText(suite::kCaption), msg, 0, 0)) {
        platform::DebugLog(
            QStringLiteral("page request %1: the service's window is missing").arg(msg));
    }
}
} // namespace

TWindowRemoteValues WindowRemoteValues() {
    return {};
}

void SendOpenSet() {
    PostToService(suite::MSG_OPEN_SETTINGS_PAGE);
}

void SendOpenFeedback() {
    PostToService(suite::MSG_OPEN_FEEDBACK_PAGE);
}

TWindowPopupLinks& WindowPopupLinks() {
    static TWindowPopupLinks links;
    return links;
}

bool OpenWebAddress(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        platform::DebugLog(QStringLiteral("web address refused: ") + url.left(200));
        return false;
    }
    return QDesktopServices::openUrl(address);
}

} // namespace zarvelo
