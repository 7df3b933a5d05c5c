#include "app/suitemessaging.h"

#include "app/suiteprotocol.h"
#include "platform/debuglog.h"
#include "platform/programstart.h"
#include "platform/suitebus.h"
#include "settings/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <array>

namespace zarvelo {

namespace {

struct NoticeRoute {
    quint32 msg;
    bool allReceivers; // service, tools and viewer; otherwise the service only
};

constexpr std::array<NoticeRoute, 5> kRoutes{{
    {suite::MSG_WALLPAPER_CHANGED, true},
    {suite::MSG_HISTORY_CHANGED, true},
    {suite::MSG_FAVOURITE_CHANGED, true},
    {suite::MSG_SETTINGS_CHANGED, true},
    {suite::MSG_SET_WALLPAPER, false},
}};

// Runs job on the thread of the Qt event loop: at once when already there (or
// when there is no application object), otherwise handed over and waited for.
template <typename Job> auto OnEventLoopThread(Job job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return job();
    }
    decltype(job()) result{};
    QMetaObject::invokeMethod(
        app, [&] { result = job(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

void NotifySuite(int kind, qint64 wParam, qint64 lParam) {
    OnEventLoopThread([=] {
        EnsureServiceRunning();
        if (kind < 0 || kind >= int(kRoutes.size())) {
            return false;
        }
        const NoticeRoute route = kRoutes[size_t(kind)];
        SendToSuiteWindow(platform::SuiteText(suite::kClassService), route.msg, wParam, lParam);
        if (route.allReceivers) {
            SendToSuiteWindow(platform::SuiteText(suite::kClassTools), route.msg, wParam, lParam);
            SendToSuiteWindow(platform::SuiteText(suite::kClassViewer), route.msg, wParam, lParam);
        }
        return true;
    });
}

void EnsureServiceRunning() {
    const bool running = OnEventLoopThread([] {
        return platform::TheSuiteBus().windowExists(platform::SuiteText(suite::kClassService),
                                                    platform::SuiteText(suite::kCaption));
    });
    if (running) {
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
    return OnEventLoopThread([&] {
        return platform::TheSuiteBus().sendMessage(className, platform::SuiteText(suite::kCaption),
                                                   msg, wParam, lParam);
    });
}

bool FindAndRestoreWindow(const QString& className, const QString& caption, bool restore) {
    return OnEventLoopThread([&] {
        platform::SuiteBus& bus = platform::TheSuiteBus();
        if (!bus.windowExists(className, caption)) {
            return false;
        }
        if (restore) {
            bus.restoreWindow(className, caption);
        }
        return true;
    });
}

} // namespace zarvelo
