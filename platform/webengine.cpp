/*
 * Decides whether Chromium may start in this process, and filters every navigation of the
 * program's pages. WebEngineRefusal depends only on its three arguments; WebEngineCanStart feeds
 * it the effective uid and the two environment variables. TWebPage switches off unknown-scheme
 * hand-over on both page and profile in its constructor. acceptNavigationRequest then applies the
 * address rules before a subclass's AcceptWebNavigation sees the request.
 */
#include "platform/webengine.h"

#include "platform/debuglog.h"

#include <QList>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <mutex>
#include <unistd.h>

namespace zarvelo::platform {

QString WebEngineRefusal(bool root, const QByteArray& chromiumFlags,
                         const QByteArray& disableSandbox) {
    if (!root) {
        return {};
    }
    // simplified() collapses runs of whitespace, so the split yields exact words and
    // "--no-sandbox" only matches as a whole flag.
    const QList<QByteArray> flags = chromiumFlags.simplified().split(' ');
    // toInt() gives 0 for an empty or non-numeric value, so only a non-zero number turns the
    // sandbox check off.
    if (flags.contains("--no-sandbox") || disableSandbox.toInt() != 0) {
        return {};
    }
    return QStringLiteral("running as root with the web engine's sandbox on");
}

bool WebEngineCanStart() {
    const QString why = WebEngineRefusal(geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                         qgetenv("QTWEBENGINE_DISABLE_SANDBOX"));
    if (!why.isEmpty()) {
        // The once_flag limits the log line to one per process, while every call still returns the
        // answer.
        static std::once_flag logged;
        std::call_once(logged, [&] { DebugLog(QStringLiteral("web pages are off: %1").arg(why)); });
    }
    return why.isEmpty();
}

bool IsWebPageUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return url.isValid() && !url.host().isEmpty();
    }
    return scheme == QLatin1String("about") &&
           (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"));
}

TWebPage::TWebPage(QObject* parent) : QWebEnginePage(parent) {
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    profile()->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

bool TWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The local file passes only when a path is set, the URL is exactly that file, and the
    // navigation is a typed one in the main frame. A clicked link or a subframe to the same file
    // is still refused.
    const bool ownFile = !FLocalFile.isEmpty() && url.isLocalFile() &&
                         url.toLocalFile() == FLocalFile && isMainFrame &&
                         type == NavigationTypeTyped;
    if (!ownFile && !IsWebPageUrl(url)) {
        DebugLog(QStringLiteral("web page: navigation refused (%1 frame): %2")
                     .arg(isMainFrame ? QStringLiteral("main") : QStringLiteral("sub"),
                          url.toDisplayString().left(200)));
        Q_EMIT navigationRefused(url, isMainFrame);
        return false;
    }
    return AcceptWebNavigation(url, type, isMainFrame);
}

bool TWebPage::AcceptWebNavigation(const QUrl&, NavigationType, bool) {
    return true;
}

} // namespace zarvelo::platform
