// The timed remote tasks with a manual clock: the ten-minute refresh, the
// skin retry that is never pending twice, and the GUI thread reading the
// values while the refresh worker writes them.

#include "net/webcache.h"
#include "platform/filetimes.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "remote/remotetasks.h"
#include "remote/serversettings.h"
#include "remote/toolbtn.h"
#include "settings/settings.h"
#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace zarvelo {
namespace {

using namespace std::chrono_literals;

// Pairs a local HTTP server, which serves the settings page and the skin description, with a
// manual clock, so tests decide when the timed tasks wake.
class RemoteTasksTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        // Points the Config server at the test server before the settings reset, so every settings
        // read goes there.
        ASSERT_TRUE(platform::IniFile(ConfigFile())
                        .writeString(QStringLiteral("Servers"), QStringLiteral("Config"),
                                     server_.url(QString())));
        ResetServerSettings();
        ToolBtnList().Clear();
        server_.Get("/set/wpsets.html", [this](const httplib::Request&, httplib::Response& res) {
            // Handlers run on the server's thread; lock_ keeps setPage and setDescription from
            // changing the text while it is being sent.
            const std::lock_guard guard(lock_);
            res.set_content(page_, "text/plain");
            res.set_header("Last-Modified", "Mon, 01 Jan 2035 00:00:00 GMT");
        });
        server_.Get("/srvsetting.html", [this](const httplib::Request&, httplib::Response& res) {
            const std::lock_guard guard(lock_);
            // While no description is set, the skin address answers 404, which the tests treat as
            // a failed skin pass that leaves a retry pending.
            if (description_.empty()) {
                res.status = 404;
            } else {
                res.set_content(description_, "text/plain");
            }
        });
    }
    void TearDown() override {
        ResetServerSettings();
        ToolBtnList().Clear();
    }
    void setPage(std::string text) {
        const std::lock_guard guard(lock_);
        page_ = std::move(text);
    }
    void setDescription(std::string text) {
        const std::lock_guard guard(lock_);
        description_ = std::move(text);
    }
    TRemoteTasks::Options options() {
        TRemoteTasks::Options o;
        // The tasks wait on this shared clock, so only Advance moves their timers.
        o.clock = clock_;
        o.skinUrl = server_.url(QStringLiteral("/srvsetting.html"));
        o.skinDir = ServerSkinDir();
        return o;
    }
    // Makes the cached page old enough to be checked again.
    void ageCachedPage() {
        const QString file =
            WebCacheDir() + GetCacheName(server_.url(QStringLiteral("/set/wpsets.html")));
        // Setting the file time 120 seconds back makes the web cache check the server again
        // instead of reusing its copy.
        ASSERT_TRUE(
            platform::SetFileLastWriteTime(file, QDateTime::currentDateTimeUtc().addSecs(-120)));
    }

    test::HttpTestServer server_;
    std::shared_ptr<TManualTaskClock> clock_ = std::make_shared<TManualTaskClock>();
    std::mutex lock_;
    std::string page_ = "[AList]\nactivityText=one\n";
    std::string description_;
};

TEST_F(RemoteTasksTest, RefreshReadsAgainEveryTenMinutesAndThenChecksTheSkin) {
    TRemoteTasks tasks(options());
    QSignalSpy changed(&ServerSettingsEvents(), &TServerSettingsEvents::changed);
    tasks.Start();
    ASSERT_TRUE(tasks.WaitForFirstRead(20s));
    EXPECT_EQ(WPSet().activityText, QStringLiteral("one"));
    // The signal may already have fired before wait starts, so a count above zero counts as well.
    ASSERT_TRUE(changed.wait(20000) || changed.count() > 0);
    ASSERT_TRUE(clock_->WaitForWaiters(1, 20s));
    EXPECT_EQ(server_.count("/srvsetting.html"), 0);

    setPage("[Main]\nTools_List_Name=Pendant\n[AList]\nactivityText=two\n");
    ageCachedPage();
    changed.clear();
    // 599999 ms is 1 ms short of ten minutes, so the refresh is still waiting and the page has
    // been fetched only once.
    clock_->Advance(599999ms);
    EXPECT_EQ(clock_->Waiters(), 1);
    EXPECT_EQ(server_.count("GET", "/set/wpsets.html"), 1);

    // The last millisecond reaches 600000 ms and wakes the refresh.
    clock_->Advance(1ms);
    // The GUI thread reads while the worker writes.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return WPSet().activityText == QLatin1String("two"); }, 20000));
    ASSERT_TRUE(changed.wait(20000) || changed.count() > 0);
    EXPECT_EQ(ToolBtnList().Count(), 1);
    // The skin pass found no description: one retry is pending beside the
    // next refresh.
    ASSERT_TRUE(clock_->WaitForWaiters(2, 20s));
    EXPECT_EQ(server_.count("/srvsetting.html"), 1);
    EXPECT_TRUE(tasks.RetryPending());
}

TEST_F(RemoteTasksTest, AtMostOneSkinRetryIsPending) {
    TRemoteTasks tasks(options());
    // Each call fetches the description (3 GETs), but the retries fold into one pending wait.
    tasks.DlSrvSkin();
    tasks.DlSrvSkin();
    tasks.DlSrvSkin();
    EXPECT_TRUE(tasks.RetryPending());
    ASSERT_TRUE(clock_->WaitForWaiters(1, 20s));
    EXPECT_EQ(clock_->Waiters(), 1);
    EXPECT_EQ(server_.count("/srvsetting.html"), 3);

    // 10000 ms wakes the retry, which fetches a fourth time, fails again and waits once more.
    clock_->Advance(10000ms);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server_.count("/srvsetting.html") == 4; }, 20000));
    ASSERT_TRUE(clock_->WaitForWaiters(1, 20s));
    EXPECT_EQ(clock_->Waiters(), 1);

    // Now the description exists, so the fifth fetch succeeds and no retry is left.
    setDescription("; no skin files\n");
    clock_->Advance(10000ms);
    ASSERT_TRUE(QTest::qWaitFor([&tasks] { return !tasks.RetryPending(); }, 20000));
    EXPECT_EQ(server_.count("/srvsetting.html"), 5);
    EXPECT_EQ(clock_->Waiters(), 0);
}

TEST_F(RemoteTasksTest, DestructionStopsTheWaitingTasks) {
    {
        // Leaving this scope destroys the tasks while both are waiting; the check below needs
        // every waiter gone.
        TRemoteTasks tasks(options());
        tasks.Start();
        tasks.DlSrvSkin();
        ASSERT_TRUE(clock_->WaitForWaiters(2, 20s));
    }
    EXPECT_EQ(clock_->Waiters(), 0);
}

} // namespace
} // namespace zarvelo
