// The viewer program as a whole: real processes on the session bus.
#include "platform/namedmutex.h"
#include "platform/paths.h"
#include "platform/suitebus.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "suite/suiteprotocol.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

const QString kSrv = QStringLiteral("TFrm_ZIR_Srv");
const QString kList = QStringLiteral("TFrm_ZIR_List");
const QString kCaption = QStringLiteral("Zarvelo");

// One started viewer; ended (if still running) when the object goes.
class Viewer {
public:
    explicit Viewer(const QString& program) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { stderr_ += process_.readAllStandardError(); });
        process_.start(program, {});
        started_ = process_.waitForStarted(10000);
    }
    ~Viewer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits for the end of the process; answers its exit code or -1.
    int waitForExit() {
        if (!process_.waitForFinished(30000) || process_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process_.exitCode();
    }
    // Runs the event loop until the viewer logged this text (or ended).
    bool waitForLog(const QString& text) {
        QEventLoop loop;
        QObject::connect(&process_, &QProcess::readyReadStandardError, &loop, [&] {
            if (QString::fromUtf8(stderr_).contains(text)) {
                loop.quit();
            }
        });
        QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!QString::fromUtf8(stderr_).contains(text) && running()) {
            loop.exec();
        }
        return QString::fromUtf8(stderr_).contains(text);
    }

private:
    QProcess process_;
    QByteArray stderr_;
    bool started_ = false;
};

class ViewerTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        qputenv("ZARVELO_LOG_STDERR", "1");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZV_FAKE_SUITE_LOG", QFile::encodeName(serviceLog()));
        program_ = test::InstallViewer(appDir());
        ASSERT_FALSE(program_.isEmpty());
        InitDataPaths(); // the same data folder as the viewer's
    }
    void TearDown() override {
        // The service that a viewer started must not outlive the test.
        test::EndSuiteWindowOwner(kSrv);
        qunsetenv("ZV_FAKE_SUITE_LOG");
    }
    QString appDir() const { return home_.root() + QStringLiteral("app/"); }
    QString serviceLog() const { return home_.root() + QStringLiteral("service.log"); }

    // Starts a viewer and waits until its main window exists.
    std::unique_ptr<Viewer> startFirst() {
        auto v = std::make_unique<Viewer>(program_);
        EXPECT_TRUE(v->started());
        EXPECT_TRUE(test::WaitForSuiteWindow(kList));
        return v;
    }

    QString program_;
};

TEST_F(ViewerTest, SecondStartRestoresTheFirstAndEnds) {
    const auto first = startFirst();
    const qint64 owner = test::SuiteWindowOwnerPid(kList);
    Viewer second(program_);
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_TRUE(first->waitForLog(QStringLiteral("main window restored")));
    EXPECT_TRUE(first->running());
    EXPECT_EQ(test::SuiteWindowOwnerPid(kList), owner);
    // Without kvex_srv in its folder the viewer runs normally, with no service.
    EXPECT_FALSE(platform::TheSuiteBus().windowExists(kSrv, kCaption));
}

TEST_F(ViewerTest, ServiceStartedByTheFirstAndByARefusedSecond) {
    ASSERT_TRUE(test::InstallFakeService(appDir()));
    const auto first = startFirst();
    EXPECT_TRUE(test::WaitForSuiteWindow(kSrv));
    test::EndSuiteWindowOwner(kSrv);
    ASSERT_FALSE(platform::TheSuiteBus().windowExists(kSrv, kCaption));

    Viewer second(program_);
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_TRUE(test::WaitForSuiteWindow(kSrv));
    EXPECT_TRUE(first->running());
}

TEST_F(ViewerTest, HeldMutexEndsTheNewViewerSilently) {
    // A viewer still preparing: the mutex is held, no main window yet.
    const auto mutex = platform::CreateNamedMutex(QStringLiteral("ZIR_List_Mutex"));
    ASSERT_FALSE(mutex->alreadyExisted());
    Viewer viewer(program_);
    EXPECT_EQ(viewer.waitForExit(), 0);
    EXPECT_FALSE(platform::TheSuiteBus().windowExists(kList, kCaption));
}

TEST_F(ViewerTest, WindowWithOtherCaptionDoesNotRefuseTheViewer) {
    test::FakeSuiteWindow other(
        {kList, QStringLiteral("Zarvelo Beta"), home_.root() + QStringLiteral("other.log"), {}});
    ASSERT_TRUE(other.start());
    const auto viewer = startFirst();
    EXPECT_TRUE(viewer->running());
    EXPECT_TRUE(other.lines().isEmpty());
}

TEST_F(ViewerTest, CloseRequestNeedsTheGuardPair) {
    const auto viewer = startFirst();
    auto& bus = platform::TheSuiteBus();
    bus.postMessage(kList, kCaption, suite::MSG_CLOSE_APP, suite::CloseGuardW,
                    suite::CloseGuardL + 1);
    // A sent message after the posted one is handled after it.
    EXPECT_TRUE(SendToSuiteWindow(kList, suite::MSG_WALLPAPER_CHANGED, 1, 0));
    EXPECT_TRUE(test::WaitForSuiteSends());
    EXPECT_TRUE(viewer->running());
    EXPECT_TRUE(bus.windowExists(kList, kCaption));

    TSet_Info::SendCloseApp();
    EXPECT_EQ(viewer->waitForExit(), 0);
    EXPECT_TRUE(test::WaitForSuiteWindowGone(kList));
}

TEST_F(ViewerTest, SettingsChangedMakesTheViewerReadAgain) {
    const auto viewer = startFirst();
    // An existing folder without its trailing '/': reading it writes it back
    // with the '/'.
    const QString pics = home_.root() + QStringLiteral("pics");
    ASSERT_TRUE(QDir().mkpath(pics));
    ASSERT_TRUE(
        WriteIniValue(ConfigFile(), QStringLiteral("Main"), QStringLiteral("TempPath"), pics));
    EXPECT_TRUE(SendToSuiteWindow(kList, suite::MSG_SETTINGS_CHANGED, 0, 0));
    EXPECT_TRUE(test::WaitForSuiteSends());
    EXPECT_EQ(ReadIniValue(ConfigFile(), QStringLiteral("Main"), QStringLiteral("TempPath"), ""),
              pics + QLatin1Char('/'));
}

} // namespace
} // namespace zarvelo
