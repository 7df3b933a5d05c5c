#pragma once

// Work on a worker, its result back on the GUI thread: RunThenCallback starts
// `work` (which takes nothing and returns a value) on the pool and hands the
// value to `done` on the thread of the application object, unless `context`
// is gone by then. The work never touches the context.
//
// Thread contract: called on the GUI thread; the pool must outlive its jobs
// (a QThreadPool waits for them when it is destroyed).

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace zarvelo {

template <typename Work, typename Done>
void RunThenCallback(QThreadPool& pool, QObject* context, Work work, Done done) {
    QPointer<QObject> guard(context);
    pool.start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard) {
                    done(std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace zarvelo
