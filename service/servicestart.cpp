/*
 * Runs the service from start to exit: paths, the suite registration that keeps one service per
 * session, the settings, and then the event loop until closeRequested, freeing the settings after
 * it.
 */
#include "service/servicestart.h"

#include "platform/debuglog.h"
#include "platform/guidispatch.h"
#include "platform/paths.h"
#include "service/servicewindow.h"
#include "settings/settings.h"
#include "wallpaper/wallpaperevents.h"

#include <QApplication>
#include <QDateTime>

namespace zarvelo {

int RunService() {
    InitProgramPaths();
    InitDataPaths();
    platform::WatchApplicationQuit();
    (void)WallpaperEvents::instance();

    TFrm_ZIR_Srv service([] { return QDateTime::currentMSecsSinceEpoch(); });
    if (!service.Register()) {
        platform::DebugLog(QStringLiteral("service: another service runs (or no session bus); "
                                          "this one ends"));
        // Ends before InitSettings, so a second service never touches the settings.
        return 0;
    }
    InitSettings();
    platform::DebugLog(QStringLiteral("service: started"));

    // Closing the settings window must not end the service.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&service, &TFrm_ZIR_Srv::closeRequested, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    service.Start();
    const int code = QApplication::exec();
    FreeSettings();
    platform::DebugLog(QStringLiteral("service: ended"));
    return code;
}

} // namespace zarvelo
