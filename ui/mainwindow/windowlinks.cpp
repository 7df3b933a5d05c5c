#include "ui/mainwindow/windowlinks.h"

#include "platform/debuglog.h"
#include "remote/serversettings.h"

#include <QDesktopServices>
#include <QUrl>

namespace zarvelo {

TWindowRemoteValues WindowRemoteValues() {
    const TServerSettings s = ServerSettings();
    return {s.wpSet.isActivity,
            s.wpSet.activityText,
            s.wpSet.activityUrl,
            s.wpSet.isSearchActivity,
            s.wpSet.searchActivityText,
            s.wpSet.searchActivityUrl,
            s.oemUrlBig};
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
