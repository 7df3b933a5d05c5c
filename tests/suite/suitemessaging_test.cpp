// Suite messaging inside one process and towards fake suite programs.
#include "suite/suitemessaging.h"

#include "app/mainwindow.h"
#include "app/vieweranswers.h"
#include "platform/paths.h"
#include "platform/suitebus.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/support/fakedrives.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace zarvelo {
namespace {

// Window class names of the three receivers. The caption must match as well, as the other-caption
// test shows.
const QString kSrv = QStringLiteral("TFrm_ZIR_Srv");
const QString kTools = QStringLiteral("TFrm_ZIR_Tools");
const QString kList = QStringLiteral("TFrm_ZIR_List");
const QString kCaption = QStringLiteral("Zarvelo");

class SuiteMessagingTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // A program folder without the service program.
        InitProgramPaths(appDir() + QStringLiteral("zarvelo-viewer"));
        QDir().mkpath(appDir());
        InitDataPaths();
    }
    // The service owner is ended first, since ServiceStartedWhenItsWindowIsMissing starts a real
    // process that would outlive the test.
    void TearDown() override {
        test::EndSuiteWindowOwner(kSrv);
        FreeSettings();
    }
    QString appDir() const { return home_.root() + QStringLiteral("app/"); }
    QString log() const { return home_.root() + QStringLiteral("suite.log"); }

    // Starts a fake suite window with this class and caption. It logs each message it receives to
    // log(), each line ending in tag. With echo set, it also sends each message back to that class
    // and logs the result.
    std::unique_ptr<test::FakeSuiteWindow> fake(const QString& cls, const QString& tag,
                                                const QString& caption = QStringLiteral("Zarvelo"),
                                                const QString& echo = QString()) {
        auto f = std::make_unique<test::FakeSuiteWindow>(
            test::FakeSuiteWindow::Options{cls, caption, log(), tag});
        if (!echo.isEmpty()) {
            f->setEcho(echo, 3000); // a failed echo shows within the test's time
        }
        EXPECT_TRUE(f->start()) << cls.toStdString();
        return f;
    }
};

// Each kind reaches exactly its receivers, in order: service, tools, viewer.
TEST_F(SuiteMessagingTest, NoticeKindsReachTheirReceiversInOrder) {
    const auto srv = fake(kSrv, QStringLiteral("srv"));
    const auto tools = fake(kTools, QStringLiteral("tools"));
    const auto viewer = fake(kList, QStringLiteral("viewer"));
    struct Case {
        int kind;
        QStringList lines;
    };
    // Each line is the message number, the two values given to NotifySuite and the receiver's tag.
    // Set-wallpaper reaches only the service, and kinds outside the known ones reach nobody.
    const Case cases[] = {
        {snWallpaperChanged,
         {"33268 42 1 sent srv", "33268 42 1 sent tools", "33268 42 1 sent viewer"}},
        {snHistoryChanged,
         {"33270 42 1 sent srv", "33270 42 1 sent tools", "33270 42 1 sent viewer"}},
        {snFavouriteChanged,
         {"33269 42 1 sent srv", "33269 42 1 sent tools", "33269 42 1 sent viewer"}},
        {snSettingsChanged,
         {"32868 42 1 sent srv", "32868 42 1 sent tools", "32868 42 1 sent viewer"}},
        {snSetWallpaper, {"33468 42 1 sent srv"}},
        {5, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        // The log is removed per case so each case sees only its own lines. WaitForSuiteSends lets
        // the queued sends finish before the log is read.
        QFile::remove(log());
        NotifySuite(c.kind, 42, 1);
        ASSERT_TRUE(test::WaitForSuiteSends());
        EXPECT_EQ(test::ReadLogLines(log()), c.lines) << "kind " << c.kind;
    }
}

TEST_F(SuiteMessagingTest, MissingReceiversAreSkipped) {
    const auto tools = fake(kTools, QStringLiteral("tools"));
    NotifySuite(snSettingsChanged, 0, 0);
    ASSERT_TRUE(test::WaitForSuiteSends());
    EXPECT_EQ(test::ReadLogLines(log()), QStringList{QStringLiteral("32868 0 0 sent tools")});
    // With no window of that class, the direct send returns false.
    EXPECT_FALSE(SendToSuiteWindow(kSrv, suite::MSG_SETTINGS_CHANGED, 0, 0));
}

// Both class and caption must match. A window captioned "Zarvelo Beta" is not restored, gets none
// of the notices or the close request, and keeps running.
TEST_F(SuiteMessagingTest, WindowWithOtherCaptionIsNeitherFoundNorSentAnything) {
    const auto other = fake(kList, QStringLiteral("other"), QStringLiteral("Zarvelo Beta"));
    EXPECT_FALSE(FindAndRestoreWindow(kList, kCaption, true));
    for (int kind = 0; kind <= 4; ++kind) {
        NotifySuite(kind, 1, 0);
    }
    EXPECT_FALSE(
        SendToSuiteWindow(kList, suite::MSG_CLOSE_APP, suite::CloseGuardW, suite::CloseGuardL));
    ASSERT_TRUE(test::WaitForSuiteSends());
    EXPECT_TRUE(test::ReadLogLines(log()).isEmpty());
    EXPECT_TRUE(other->running());
}

// With restore false the window is only found; with true it is also told to restore.
TEST_F(SuiteMessagingTest, FindAndRestoreWindow) {
    const auto viewer = fake(kList, QStringLiteral("viewer"));
    EXPECT_TRUE(FindAndRestoreWindow(kList, kCaption, false));
    EXPECT_TRUE(test::ReadLogLines(log()).isEmpty());
    EXPECT_TRUE(FindAndRestoreWindow(kList, kCaption, true));
    EXPECT_EQ(test::ReadLogLines(log()), QStringList{QStringLiteral("restore viewer")});
}

TEST_F(SuiteMessagingTest, ServiceStartedWhenItsWindowIsMissing) {
    ASSERT_TRUE(test::InstallFakeService(appDir()));
    // The log path is set only around the call, so that the service started by it inherits the
    // variable.
    qputenv("ZV_FAKE_SUITE_LOG", QFile::encodeName(log()));
    NotifySuite(snSettingsChanged, 0, 0);
    qunsetenv("ZV_FAKE_SUITE_LOG");
    // Just started: it has no window yet, so this notice does not reach it.
    ASSERT_TRUE(test::WaitForSuiteWindow(kSrv));
    const qint64 pid = test::SuiteWindowOwnerPid(kSrv);
    // Running: no second copy; the next notice reaches it.
    NotifySuite(snSetWallpaper, 9, 1);
    ASSERT_TRUE(test::WaitForSuiteSends());
    // The owner pid is unchanged, so the second notice did not start another copy.
    EXPECT_EQ(test::SuiteWindowOwnerPid(kSrv), pid);
    EXPECT_TRUE(test::ReadLogLines(log()).contains(QStringLiteral("33468 9 1 sent")));
}

// The viewer's own main window answers inside the call.
class ViewerAnswersTest : public SuiteMessagingTest {
protected:
    // Settings must exist before any hook runs, as the SettingsChanged hook reads AutoInterval
    // from them. The test stops at once if the window did not register, since every case relies on
    // it receiving messages.
    void SetUp() override {
        SuiteMessagingTest::SetUp();
        drives_ = std::make_shared<test::FakeDriveList>(
            QList<test::FakeDrive>{{QStringLiteral("/"), platform::DriveType::Fixed, 100}},
            QStringLiteral("/"), home_.cacheHome());
        InitSettings(drives_);
        window_ = std::make_unique<MainWindow>();
        ASSERT_TRUE(window_->registered());
        QObject::connect(window_.get(), &MainWindow::closed, [this] {
            ++closed_;
            loop_.quit();
        });
        TViewerHooks& hooks = ViewerHooks();
        hooks.FavouriteChanged = [this](qint64 id) {
            calls_.append(QStringLiteral("fav %1").arg(id));
        };
        // Only this hook and the closed signal end runLoop. A test therefore posts a history
        // notice last to know that the earlier messages were handled.
        hooks.HistoryChanged = [this](qint64 id) {
            calls_.append(QStringLiteral("his %1").arg(id));
            loop_.quit();
        };
        hooks.SettingsChanged = [this] {
            calls_.append(QStringLiteral("settings %1").arg(Settings().AutoInterval()));
        };
    }
    // ViewerHooks is global, so it is reset to keep lambdas that capture this from outliving the
    // fixture.
    void TearDown() override {
        window_.reset();
        ViewerHooks() = {};
        SuiteMessagingTest::TearDown();
    }
    // Runs the event loop until the window closed, a history notice arrived
    // or the time is up.
    void runLoop() {
        // The 20 s timer bounds the wait if neither event comes.
        QTimer::singleShot(20000, &loop_, &QEventLoop::quit);
        loop_.exec();
    }

    std::shared_ptr<test::FakeDriveList> drives_;
    std::unique_ptr<MainWindow> window_;
    QStringList calls_;
    int closed_ = 0;
    QEventLoop loop_;
};

// No event loop runs here: every answer happens during NotifySuite. The wallpaper and
// set-wallpaper notices have no hook, and "settings 30" shows the file is read again before the
// hook runs.
TEST_F(ViewerAnswersTest, NoticesAreAnsweredInsideTheCall) {
    NotifySuite(snWallpaperChanged, 1, 0);
    NotifySuite(snFavouriteChanged, 2, 0);
    NotifySuite(snHistoryChanged, 3, 0);
    ASSERT_TRUE(WriteIniValue(ConfigFile(), QStringLiteral("Main"), QStringLiteral("AutoInterval"),
                              QStringLiteral("30")));
    NotifySuite(snSettingsChanged, 0, 0);
    NotifySuite(snSetWallpaper, 4, 1);
    EXPECT_EQ(calls_, (QStringList{QStringLiteral("fav 2"), QStringLiteral("his 3"),
                                   QStringLiteral("settings 30")}));
}

// The worker's notice is answered through the GUI thread's event loop, so runLoop must run before
// join. The hook quitting the loop ends the wait.
TEST_F(ViewerAnswersTest, NoticeFromAWorkerIsAnsweredOnTheGuiThread) {
    QThread* answeredOn = nullptr;
    ViewerHooks().HistoryChanged = [&](qint64) {
        answeredOn = QThread::currentThread();
        loop_.quit();
    };
    std::thread worker([] { NotifySuite(snHistoryChanged, 7, 0); });
    runLoop();
    worker.join();
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
}

// The AutoChange and AutoInterval setters announce nothing. The ShowPendant setter announces after
// storing, so the hook already sees interval 20.
TEST_F(ViewerAnswersTest, OnlyShowPendantAnnouncesItsChange) {
    Settings().SetAutoChange(true);
    Settings().SetAutoInterval(20);
    EXPECT_TRUE(calls_.isEmpty());
    Settings().SetShowPendant(false);
    EXPECT_EQ(calls_, QStringList{QStringLiteral("settings 20")});
    EXPECT_FALSE(Settings().ShowPendant());
}

// Each wrong pair is ignored: guard L off by one, guard W off by one, or the two swapped. The
// window stays visible and closed is never emitted.
TEST_F(ViewerAnswersTest, CloseNeedsTheGuardPair) {
    auto& bus = platform::TheSuiteBus();
    bus.postMessage(kList, kCaption, suite::MSG_CLOSE_APP, suite::CloseGuardW,
                    suite::CloseGuardL + 1);
    bus.postMessage(kList, kCaption, suite::MSG_CLOSE_APP, suite::CloseGuardW + 1,
                    suite::CloseGuardL);
    bus.postMessage(kList, kCaption, suite::MSG_CLOSE_APP, suite::CloseGuardL, suite::CloseGuardW);
    // Posted after the close requests, so handled after them.
    bus.postMessage(kList, kCaption, suite::MSG_HISTORY_CHANGED, 1, 0);
    window_->show();
    runLoop();
    EXPECT_EQ(calls_, QStringList{QStringLiteral("his 1")});
    EXPECT_EQ(closed_, 0);
    EXPECT_TRUE(window_->isVisible());

    // SendCloseApp sends the right pair, so this time the window closes and runLoop ends on
    // closed.
    TSet_Info::SendCloseApp();
    runLoop();
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(window_->isVisible());
}

// A sibling that sends back to the viewer while it handles the viewer's
// message (as the service does): the viewer's window answers at once, so
// neither program waits for the other.
TEST_F(ViewerAnswersTest, SiblingSendingBackWhileHandlingOursIsAnswered) {
    // The fake service echoes every message back to the viewer's window class.
    const auto srv = fake(kSrv, QStringLiteral("srv"), kCaption, kList);
    for (const qint64 id : {5, 6}) {
        calls_.clear();
        QFile::remove(log());
        NotifySuite(snHistoryChanged, id, 0);
        EXPECT_EQ(calls_, QStringList{QStringLiteral("his %1").arg(id)})
            << "the viewer's own answer runs inside the call";
        ASSERT_TRUE(test::WaitForSuiteSends());
        EXPECT_EQ(test::ReadLogLines(log()).join(u'|').toStdString(),
                  QStringLiteral("33270 %1 0 sent srv|echo 33270 ok srv").arg(id).toStdString());
        // After the sends finish, the echoed history message has reached the hook too, which makes
        // two calls.
        EXPECT_EQ(calls_.size(), 2) << "the sibling's message reached the window";
    }
}

// A sibling that does not answer holds only the messages queued after it:
// the viewer's window answers and its event loop runs meanwhile.
TEST_F(ViewerAnswersTest, HungSiblingDelaysOnlyLaterNotices) {
    const auto srv = fake(kSrv, QStringLiteral("srv"));
    const auto tools = fake(kTools, QStringLiteral("tools"));
    platform::SuiteBus& bus = platform::TheSuiteBus();
    // A short send timeout means the stopped service holds the queue for only two seconds.
    bus.setSendTimeout(std::chrono::milliseconds(2000));
    ::kill(pid_t(srv->pid()), SIGSTOP);
    // On scope exit this resumes the stopped service and restores the 60 s timeout, even when an
    // assertion ends the test early.
    struct Resume {
        qint64 pid;
        ~Resume() {
            ::kill(pid_t(pid), SIGCONT);
            platform::TheSuiteBus().setSendTimeout(std::chrono::milliseconds(60000));
        }
    } resume{srv->pid()};

    NotifySuite(snHistoryChanged, 8, 0);
    EXPECT_EQ(calls_, QStringList{QStringLiteral("his 8")});
    bool timerRan = false;
    // A zero-delay timer that fires shows the event loop kept running while the send to the
    // stopped service waited.
    QTimer::singleShot(0, [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 20000));
    EXPECT_GT(bus.pendingSends(), 0) << "the event loop ran while the service held its answer";
    EXPECT_TRUE(test::ReadLogLines(log()).isEmpty()) << "tools is sent to after the service";

    // Once the send to the service times out, tools gets its message. The stopped service logged
    // nothing.
    ASSERT_TRUE(test::WaitForSuiteSends());
    EXPECT_EQ(test::ReadLogLines(log()).join(u'|').toStdString(), "33270 8 0 sent tools");
}

} // namespace
} // namespace zarvelo
