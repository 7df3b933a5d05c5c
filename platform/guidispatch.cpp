#include "platform/guidispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

namespace zarvelo::platform {

namespace {

// One job handed over from a worker. Its fields are guarded by the
// dispatcher's lock.
struct Handover {
    const std::function<void()>* job = nullptr;
    std::condition_variable settled;
    bool running = false;
    bool done = false;
    bool dropped = false;
};

// Every hand-over between its posting and its end, and whether the watched
// application is quitting. The quit handler and the posted call both take
// the lock, so a job is either started before the quit or dropped by it:
// there is no moment in which a job is posted but can no longer run and its
// worker is not told.
struct Dispatcher {
    std::mutex lock;
    QPointer<QCoreApplication> watched;
    // The thread of the last watched application object; unset until one is
    // watched, and kept after it is destroyed.
    std::optional<std::thread::id> guiThread;
    bool quitting = false;
    std::unordered_set<std::shared_ptr<Handover>> pending;
};

Dispatcher& TheDispatcher() {
    static Dispatcher dispatcher;
    return dispatcher;
}

void OnAboutToQuit() {
    Dispatcher& d = TheDispatcher();
    std::lock_guard guard(d.lock);
    d.quitting = true;
    for (const auto& handover : d.pending) {
        if (!handover->running) {
            handover->dropped = true;
            handover->settled.notify_one();
        }
    }
}

// Runs on the GUI thread: the job, unless the quit dropped it first.
void RunHandedOver(const std::shared_ptr<Handover>& handover) {
    Dispatcher& d = TheDispatcher();
    std::unique_lock guard(d.lock);
    if (handover->dropped) {
        return;
    }
    handover->running = true;
    const std::function<void()>* job = handover->job;
    guard.unlock();
    (*job)();
    guard.lock();
    handover->done = true;
    handover->settled.notify_one();
}

} // namespace

void WatchApplicationQuit() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    Dispatcher& d = TheDispatcher();
    {
        std::lock_guard guard(d.lock);
        if (d.watched == app) {
            return;
        }
        d.watched = app;
        d.guiThread = std::this_thread::get_id();
        d.quitting = false;
    }
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &OnAboutToQuit,
                     Qt::DirectConnection);
    // Destroyed without a quit (no event loop ran): the same end.
    QObject::connect(app, &QObject::destroyed, &OnAboutToQuit);
}

bool RunOnGuiThread(const std::function<void()>& job) {
    QCoreApplication* app = QCoreApplication::instance();
    Dispatcher& d = TheDispatcher();
    if (app == nullptr) {
        // Gone (or never made): a watched application's end holds for every
        // thread but its own.
        {
            std::lock_guard guard(d.lock);
            if (d.guiThread && *d.guiThread != std::this_thread::get_id()) {
                return false;
            }
        }
        job();
        return true;
    }
    if (QThread::currentThread() == app->thread()) {
        job();
        return true;
    }
    // A queued call and a wait on a standard condition variable: the same as a
    // blocking queued call, with the hand-over visible to ThreadSanitizer (the
    // job is passed under the lock, not inside Qt's event) and open to the
    // quit handler.
    auto handover = std::make_shared<Handover>();
    handover->job = &job;
    {
        std::lock_guard guard(d.lock);
        if (d.quitting) {
            return false;
        }
        d.pending.insert(handover);
    }
    const bool posted = QMetaObject::invokeMethod(
        app, [handover] { RunHandedOver(handover); }, Qt::QueuedConnection);
    std::unique_lock guard(d.lock);
    if (!posted) {
        handover->dropped = true;
    }
    handover->settled.wait(guard, [&] { return handover->done || handover->dropped; });
    d.pending.erase(handover);
    return handover->done;
}

} // namespace zarvelo::platform
