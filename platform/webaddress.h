#pragma once

// Opens a web address in the user's browser: the desktop's default handler
// (QDesktopServices, that is xdg-open or the portal) for http and https
// addresses only. Any other scheme (file:, javascript:, a custom scheme sent
// by a server) is refused and logged, so an address taken from a server or a
// page cannot start a local program or open a local file.
//
// The opener is process-wide and replaceable, so tests can watch what would
// be opened without starting a browser.
//
// Thread contract: GUI thread only (the desktop services need the Gui
// application).

#include <QString>
#include <QUrl>

#include <functional>

namespace zarvelo::platform {

// Hands an address to a browser; answers whether it was handed over.
using TWebAddressOpener = std::function<bool(const QUrl& url)>;

// The address that OpenWebAddress opens: "http://" put in front when the text
// has no "://". An invalid QUrl when the result is not an http or https
// address with a host.
[[nodiscard]] QUrl WebAddressUrl(const QString& address);

// Opens WebAddressUrl(address) with the current opener. False (and a log
// line) when the address is refused or the opener failed; callers need not
// report anything.
bool OpenWebAddress(const QString& address);
// The same for an address already parsed (a link clicked in a page).
bool OpenWebAddress(const QUrl& url);

// Replaces the opener; nullptr restores the desktop's. Answers the previous
// one.
TWebAddressOpener SetWebAddressOpener(TWebAddressOpener opener);

} // namespace zarvelo::platform
