/*
 * Sends suite notices and finds or starts the other suite programs through the shared suite bus,
 * addressing windows by class name and the common caption suite::kCaption. NotifySuite maps a
 * small integer kind through kRoutes to a message and its receivers, after making sure the service
 * runs. EnsureServiceRunning launches the service program from the program folder only when the
 * service window is absent and the file is an executable.
 */
#include "app/suitemessaging.h"

#include "app/suiteprotocol.h"
#include "platform/debuglog.h"
#include "platform/programstart.h"
#include "platform/suitebus.h"
#include "settings/paths.h"

#include <QFileInfo>

#include <array>

namespace zarvelo {

namespace {

// The view need not end in a null, since its size is passed; each byte becomes one character.
QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), text.size());
}

struct NoticeRoute {
    quint32 msg;
    bool allReceivers; // service, tools and viewer; otherwise the service only
};

// Indexed by the kind NotifySuite takes: 0 wallpaper changed through 4 set wallpaper, which only
// the service receives.
constexpr std::array<NoticeRoute, 5> kRoutes{{
    {suite::MSG_WALLPAPER_CHANGED, true},
    {suite::MSG_HISTORY_CHANGED, true},
    {suite::MSG_FAVOURITE_CHANGED, true},
    {suite::MSG_SETTINGS_CHANGED, true},
    {suite::MSG_SET_WALLPAPER, false},
}};

} // namespace

void NotifySuite(int kind, qint64 wParam, qint64 lParam) {
    // Called before the kind is checked, so any call, even with an unknown kind, may start the
    // service.
    EnsureServiceRunning();
    // Kinds outside 0..4 send nothing; for example 5 returns here.
    if (kind < 0 || kind >= int(kRoutes.size())) {
        return;
    }
    const NoticeRoute route = kRoutes[size_t(kind)];
    // The service gets the notice first, then tools and viewer for all-receiver routes; the send
    // results are ignored.
    SendToSuiteWindow(Latin(suite::kClassService), route.msg, wParam, lParam);
    if (route.allReceivers) {
        SendToSuiteWindow(Latin(suite::kClassTools), route.msg, wParam, lParam);
        SendToSuiteWindow(Latin(suite::kClassViewer), route.msg, wParam, lParam);
    }
}

void EnsureServiceRunning() {
    if (platform::TheSuiteBus().windowExists(Latin(suite::kClassService), Latin(suite::kCaption))) {
        return;
    }
    const QString dir = AppDir();
    // With no program folder known there is no path to start from.
    if (dir.isEmpty()) {
        return;
    }
    const QString program = dir + Latin(suite::kServiceProgram);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        return;
    }
    platform::DebugLog(QStringLiteral("starting the service %1").arg(program));
    platform::StartProgram(program);
}

bool SendToSuiteWindow(const QString& className, quint32 msg, qint64 wParam, qint64 lParam) {
    return platform::TheSuiteBus().sendMessage(className, Latin(suite::kCaption), msg, wParam,
                                               lParam);
}

bool FindAndRestoreWindow(const QString& className, const QString& caption, bool restore) {
    platform::SuiteBus& bus = platform::TheSuiteBus();
    if (!bus.windowExists(className, caption)) {
        return false;
    }
    if (restore) {
        bus.restoreWindow(className, caption);
    }
    // True whenever the window exists, whether or not it was restored.
    return true;
}

} // namespace zarvelo
