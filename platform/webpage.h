#pragma once

// Opening a web address in the user's browser (the desktop's handler for
// http and https). Only http and https addresses with a host are opened;
// anything else is refused and logged.
//
// Thread contract: GUI thread (a QGuiApplication must exist).

#include <QUrl>

namespace zarvelo::platform {

// True when the address was handed to the desktop.
bool OpenWebPage(const QUrl& address);

} // namespace zarvelo::platform
