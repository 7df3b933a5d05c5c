/*
 * Once an application object exists, connects aboutToQuit to stop HTTP transfers and give the
 * suite bus kQuitSendGrace to send what is queued; with no application object the call does
 * nothing.
 */
#include "app/quit.h"

#include "net/http.h"
#include "platform/guidispatch.h"
#include "platform/suitebus.h"

#include <QCoreApplication>

namespace zarvelo {

void WatchViewerQuit() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    platform::WatchApplicationQuit();
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        StopHttpTransfers();
        platform::TheSuiteBus().stopSending(kQuitSendGrace);
    });
}

} // namespace zarvelo
