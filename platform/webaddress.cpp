/*
 * Turns typed or parsed text into an http or https URL with a host, and hands that URL to a
 * replaceable opener. The text overload builds the URL with WebAddressUrl and then calls the QUrl
 * overload, which checks the URL again. As a result, both entry points refuse the same addresses.
 * The opener is one function-local static shared by OpenWebAddress and SetWebAddressOpener.
 */
#include "platform/webaddress.h"

#include "platform/debuglog.h"

#include <QDesktopServices>

#include <utility>

namespace zarvelo::platform {

namespace {

TWebAddressOpener& CurrentOpener() {
    static TWebAddressOpener opener;
    return opener;
}

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

QUrl WebAddressUrl(const QString& address) {
    const QString text = address.trimmed();
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text,
                   QUrl::StrictMode);
    return IsWebUrl(url) ? url : QUrl();
}

bool OpenWebAddress(const QString& address) {
    const QUrl url = WebAddressUrl(address);
    if (!url.isValid()) {
        DebugLog(QStringLiteral("open web address refused (not an http or https address): %1")
                     .arg(address.left(200)));
        return false;
    }
    return OpenWebAddress(url);
}

bool OpenWebAddress(const QUrl& url) {
    if (!IsWebUrl(url)) {
        DebugLog(QStringLiteral("open web address refused (not an http or https address): %1")
                     .arg(url.toDisplayString().left(200)));
        return false;
    }
    const TWebAddressOpener& opener = CurrentOpener();
    // An empty std::function tests false, so after SetWebAddressOpener(nullptr) the desktop's
    // handler is used again.
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        DebugLog(QStringLiteral("open web address failed: %1").arg(url.toDisplayString()));
    }
    return opened;
}

TWebAddressOpener SetWebAddressOpener(TWebAddressOpener opener) {
    // std::exchange stores the new opener and returns the old one, so a test can put it back
    // afterwards.
    return std::exchange(CurrentOpener(), std::move(opener));
}

} // namespace zarvelo::platform
