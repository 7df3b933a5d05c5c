#include "platform/guidispatch.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zarvelo::platform {

namespace {
std::atomic<bool> quitting{false};
} // namespace

void WatchApplicationQuit() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { quitting.store(true); });
    }
}

bool RunOnGuiThread(const std::function<void()>& job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        job();
        return true;
    }
    if (quitting.load()) {
        return false;
    }
    // A queued call and a wait on a standard condition variable: the same as a
    // blocking queued call, with the hand-over visible to ThreadSanitizer (the
    // job is passed under the lock, not inside Qt's event).
    struct Handover {
        std::mutex lock;
        std::condition_variable ran;
        const std::function<void()>* job = nullptr;
        bool done = false;
    };
    auto handover = std::make_shared<Handover>();
    {
        std::lock_guard guard(handover->lock);
        handover->job = &job;
    }
    const bool posted = QMetaObject::invokeMethod(
        app,
        [handover] {
            std::unique_lock guard(handover->lock);
            const std::function<void()>* work = handover->job;
            guard.unlock();
            (*work)();
            guard.lock();
            handover->done = true;
            handover->ran.notify_one();
        },
        Qt::QueuedConnection);
    if (!posted) {
        return false;
    }
    std::unique_lock guard(handover->lock);
    handover->ran.wait(guard, [&] { return handover->done; });
    return true;
}

} // namespace zarvelo::platform
