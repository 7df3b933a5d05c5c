// Quitting while a wallpaper worker downloads: the event loop ends, the
// download in flight ends with it and the worker's hand-over to the GUI
// thread is dropped, so the worker (and with it the process) ends at once,
// not when the server answers.

#include "app/quit.h"

#include "net/http.h"
#include "platform/guidispatch.h"
#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

namespace zarvelo {
namespace {

class QuitTest : public test::TempHomeTest {
protected:
    void TearDown() override {
        server_.Release();
        ResumeHttpTransfers();
    }

    test::HttpTestServer server_;
    std::mutex lock_;
    std::condition_variable changed_;
};

TEST_F(QuitTest, QuitDuringADownloadEndsTheWorkerAtOnce) {
    int argc = 1;
    char name[] = "quit_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    WatchViewerQuit();

    // The server holds its answer until the test ends; the request's arrival
    // ends the event loop, as closing the main window would.
    server_.Get("/picture.jpg", [&](const httplib::Request&, httplib::Response& res) {
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        server_.WaitForRelease();
        res.set_content("late", "image/jpeg");
    });
    const QString file = home_.root() + QStringLiteral("picture.jpg");
    bool done = false;
    bool fetched = true;
    bool handedOver = true;
    std::thread worker([&] {
        // As a wallpaper worker does: download, then finish on the GUI thread.
        const bool got = HttpGetFile(server_.url(QStringLiteral("/picture.jpg")), file);
        const bool ran = platform::RunOnGuiThread([] {});
        const std::lock_guard guard(lock_);
        fetched = got;
        handedOver = ran;
        done = true;
        changed_.notify_all();
    });

    QCoreApplication::exec();
    const auto loopEnded = std::chrono::steady_clock::now();
    bool ended = false;
    {
        std::unique_lock guard(lock_);
        ended = changed_.wait_for(guard, std::chrono::seconds(30), [&] { return done; });
    }
    const auto took = std::chrono::steady_clock::now() - loopEnded;
    if (!ended) {
        server_.Release(); // lets the worker go before the test fails
    }
    worker.join();
    ASSERT_TRUE(ended) << "the worker outlived the quit";
    EXPECT_FALSE(fetched);
    EXPECT_FALSE(handedOver);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(HttpTransfersStopped());
    std::cout << "[ figure ] worker ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms after the event loop\n";
}

} // namespace
} // namespace zarvelo
