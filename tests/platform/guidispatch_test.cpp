// Hand-overs to the GUI thread while the application quits: a worker that
// keeps handing over jobs while the event loop ends must never be left waiting
// for a loop that will not run again. Each round has an application object of
// its own (the quit is per application object).

#include "platform/guidispatch.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zarvelo::platform {
namespace {

// A worker thread's result and end, watched with a condition variable.
struct WorkerEnd {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    int ran = 0;          // jobs that ran
    bool refused = false; // the last hand-over was dropped

    bool WaitDone() {
        std::unique_lock guard(lock);
        return ended.wait_for(guard, std::chrono::seconds(20), [this] { return done; });
    }
};

TEST(GuiDispatchTest, WorkerHandingOverJobsWhileTheLoopQuitsIsNeverLeftWaiting) {
    int argc = 1;
    char name[] = "guidispatch_test";
    char* argv[] = {name, nullptr};
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        WatchApplicationQuit();
        WorkerEnd end;
        int jobs = 0; // GUI thread only
        // The tenth job asks the loop to end; the worker hands over its next
        // job at once, racing the loop's end and the quit.
        std::thread worker([&] {
            bool ran = true;
            while (ran) {
                ran = RunOnGuiThread([&] {
                    if (++jobs == 10) {
                        QCoreApplication::exit(0);
                    }
                });
                if (ran) {
                    const std::lock_guard guard(end.lock);
                    ++end.ran;
                }
            }
            const std::lock_guard guard(end.lock);
            end.refused = true;
            end.done = true;
            end.ended.notify_all();
        });
        QCoreApplication::exec();
        const bool ended = end.WaitDone();
        if (!ended) {
            // Let the stuck job run so that the worker can be joined.
            QCoreApplication::processEvents();
        }
        worker.join();
        ASSERT_TRUE(ended) << "the worker waited for an event loop that had ended";
        EXPECT_TRUE(end.refused);
        EXPECT_EQ(end.ran, jobs) << "a job reported as run has run, and only those";
        // After the quit nothing is handed over any more.
        bool late = false;
        std::thread after([&] { late = RunOnGuiThread([] {}); });
        after.join();
        EXPECT_FALSE(late);
        app.reset();
    }
}

// Once the watched application object is gone, whether it quit first or not,
// a worker's hand-over is refused instead of running the GUI job on the
// worker: a worker looping on hand-overs ends. A new watched application
// object takes hand-overs again.
TEST(GuiDispatchTest, HandOversStayEndedAfterTheApplicationObjectIsGone) {
    int argc = 1;
    char name[] = "guidispatch_test";
    char* argv[] = {name, nullptr};
    for (const bool quitFirst : {true, false}) {
        SCOPED_TRACE(quitFirst);
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        WatchApplicationQuit();
        if (quitFirst) {
            QMetaObject::invokeMethod(
                app.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            QCoreApplication::exec();
        }
        app.reset();
        int ranOnWorker = 0;
        int refused = 0;
        std::thread worker([&] {
            while (RunOnGuiThread([&] { ++ranOnWorker; }) && ranOnWorker < 1000) {
            }
            ++refused;
        });
        worker.join();
        EXPECT_EQ(ranOnWorker, 0) << "a GUI job ran on the worker";
        EXPECT_EQ(refused, 1);
    }
    // A new application object, watched: hand-overs run on its thread again.
    QCoreApplication app(argc, argv);
    WatchApplicationQuit();
    QThread* ranOn = nullptr;
    bool ran = false;
    std::thread worker([&] {
        ran = RunOnGuiThread([&] { ranOn = QThread::currentThread(); });
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, app.thread());
}

TEST(GuiDispatchTest, JobsRunOnTheGuiThreadUntilTheQuit) {
    int argc = 1;
    char name[] = "guidispatch_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    WatchApplicationQuit();
    QThread* ranOn = nullptr;
    bool ran = false;
    std::thread worker([&] {
        ran = RunOnGuiThread([&] { ranOn = QThread::currentThread(); });
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, app.thread());
    // On the GUI thread itself a job runs directly, also after the quit.
    bool direct = false;
    EXPECT_TRUE(RunOnGuiThread([&] { direct = true; }));
    EXPECT_TRUE(direct);
}

} // namespace
} // namespace zarvelo::platform
