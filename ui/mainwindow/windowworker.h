#pragma once

// Work that leaves the GUI thread for a moment: RunOnWorker runs `work` on a
// thread of the global pool and hands its result to `done` on the GUI thread,
// unless `context` has been destroyed by then (the result is then dropped).
// PostToGui queues a job on the GUI thread behind the events already waiting,
// so it runs after the handler that posted it has returned.
//
// Thread contract: both are called on the GUI thread; `work` runs on a worker
// and takes values only, `done` and the posted job run on the GUI thread.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace zarvelo {

inline void PostToGui(QObject* context, std::function<void()> job) {
    QMetaObject::invokeMethod(
        context, [job = std::move(job)] { job(); }, Qt::QueuedConnection);
}

template <typename Result>
void RunOnWorker(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(work());
            // qApp outlives every window; the guard is checked on the GUI
            // thread, where windows are destroyed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, result, done = std::move(done)] {
                    if (guard != nullptr) {
                        done(std::move(*result));
                    }
                },
                Qt::QueuedConnection);
        });
}

} // namespace zarvelo
