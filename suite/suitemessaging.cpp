/*
 * Routes the suite's notices to the programs' windows and starts the background service when its
 * window is missing. NotifySuite looks up a kind in kRoutes, ensures the service runs, then sends
 * through SendToSuiteWindow. Every bus access runs inside platform::RunOnGuiThread, so TheSuiteBus
 * is only used on the GUI thread, and results come back through captured locals.
 */
#include "suite/suitemessaging.h"

#include "platform/debuglog.h"
#include "platform/guidispatch.h"
#include "platform/paths.h"
#include "platform/programstart.h"
#include "platform/suitebus.h"
#include "suite/suiteprotocol.h"

#include <QFileInfo>

#include <array>

namespace zarvelo {

namespace {

struct NoticeRoute {
    quint32 msg;
    bool allReceivers; // service, tools and viewer; otherwise the service only
};

// Indexed by the notice kind itself, so the rows must stay in TSuiteNotice order.
constexpr std::array<NoticeRoute, 5> kRoutes{{
    {suite::MSG_WALLPAPER_CHANGED, true},
    {suite::MSG_HISTORY_CHANGED, true},
    {suite::MSG_FAVOURITE_CHANGED, true},
    {suite::MSG_SETTINGS_CHANGED, true},
    {suite::MSG_SET_WALLPAPER, false},
}};

} // namespace

void NotifySuite(int kind, qint64 wParam, qint64 lParam) {
    platform::RunOnGuiThread([=] {
        // The service is ensured before the kind is checked, so an unknown kind can still start
        // it.
        EnsureServiceRunning();
        if (kind < 0 || kind >= int(kRoutes.size())) {
            return;
        }
        const NoticeRoute route = kRoutes[size_t(kind)];
        // The service always gets the message first, then tools, then the viewer.
        SendToSuiteWindow(platform::SuiteText(suite::kClassService), route.msg, wParam, lParam);
        if (route.allReceivers) {
            SendToSuiteWindow(platform::SuiteText(suite::kClassTools), route.msg, wParam, lParam);
            SendToSuiteWindow(platform::SuiteText(suite::kClassViewer), route.msg, wParam, lParam);
        }
    });
}

void EnsureServiceRunning() {
    bool running = false;
    // Refused while the application quits: no service is started then.
    if (!platform::RunOnGuiThread([&] {
            running = platform::TheSuiteBus().windowExists(
                platform::SuiteText(suite::kClassService), platform::SuiteText(suite::kCaption));
        }) ||
        running) {
        return;
    }
    const QString dir = AppDir();
    if (dir.isEmpty()) {
        return;
    }
    const QString program = dir + platform::SuiteText(suite::kServiceProgram);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        return;
    }
    platform::DebugLog(QStringLiteral("starting the service %1").arg(program));
    platform::StartProgram(program);
}

bool SendToSuiteWindow(const QString& className, quint32 msg, qint64 wParam, qint64 lParam) {
    bool sent = false;
    // sent stays false when the task is refused.
    platform::RunOnGuiThread([&] {
        sent = platform::TheSuiteBus().sendInOrder(className, platform::SuiteText(suite::kCaption),
                                                   msg, wParam, lParam);
    });
    return sent;
}

bool FindAndRestoreWindow(const QString& className, const QString& caption, bool restore) {
    bool found = false;
    // Check and restore run in one task, so no other GUI work runs between them.
    platform::RunOnGuiThread([&] {
        platform::SuiteBus& bus = platform::TheSuiteBus();
        found = bus.windowExists(className, caption);
        if (found && restore) {
            bus.restoreWindow(className, caption);
        }
    });
    return found;
}

} // namespace zarvelo
