#include "wallpaper/guithread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace zarvelo {

namespace {
std::atomic<bool> quitting{false};
} // namespace

bool RunOnGuiThread(const std::function<void()>& job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        job();
        return true;
    }
    static const bool watching = [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { quitting.store(true); });
        return true;
    }();
    (void)watching;
    if (quitting.load()) {
        return false;
    }
    return QMetaObject::invokeMethod(app, job, Qt::BlockingQueuedConnection);
}

} // namespace zarvelo
