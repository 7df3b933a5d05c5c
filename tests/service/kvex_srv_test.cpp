// The kvex_srv program end to end: a partner page's SetWP(id) through the real
// npkvex.so in the browser stand-in reaches the running service, which sets
// the wallpaper on the GNOME desktop (gsettings, keyfile backend), writes
// [Main] CurWP and tells a fake viewer once; a second kvex_srv ends at once.

#include "catalogue/wplist.h"
#include "platform/paths.h"
#include "platform/suitebus.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/service/servicehome.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/npapi-host/npapihost.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/catalogueserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

namespace zarvelo {
namespace {

// Runs the real service binary and plug-in, copied into a temporary program folder, against a
// catalogue server and a fake viewer window.
class KvexSrvTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // Set before anything starts, because QProcess children inherit this environment. The
        // service then draws offscreen, writes gsettings through GLib's keyfile backend, and takes
        // the desktop for GNOME.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        InitDataPaths();

        server_ = test::StartServiceHome(home_.root(), 24);
        ASSERT_NE(server_, nullptr);

        // The program folder: the service with the plug-in beside it.
        appDir_ = home_.root() + "app/";
        ASSERT_TRUE(QDir().mkpath(appDir_));
        ASSERT_TRUE(QFile::copy(ZV_KVEX_SRV_PATH, appDir_ + "kvex_srv"));
        ASSERT_TRUE(QFile::copy(ZV_NPKVEX_PATH, appDir_ + "npkvex.so"));
        // The origins file lists the catalogue server's base address; the page location set below
        // lies under it.
        ASSERT_TRUE(
            test::WriteFile(appDir_ + "npkvex-origins.conf", server_->baseUrl().toUtf8() + "\n"));

        // A fake viewer registered under the viewer's window name that logs every message it gets
        // to viewer.log, read back through lines().
        viewer_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_List", "Zarvelo", home_.root() + "viewer.log", ""});
        ASSERT_TRUE(viewer_->start());
    }

    void TearDown() override {
        // Kills any process still running, so a failed assertion leaves no service holding the
        // window name for the next test.
        for (QProcess* p : {&service_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
        viewer_.reset();
        for (const char* name : {"QT_QPA_PLATFORM", "GSETTINGS_BACKEND", "XDG_CURRENT_DESKTOP"}) {
            qunsetenv(name);
        }
    }

    std::unique_ptr<server::CatalogueServer> server_;
    std::unique_ptr<test::FakeSuiteWindow> viewer_;
    QString appDir_;
    QProcess service_;
    QProcess second_;
};

TEST_F(KvexSrvTest, PluginRequestSetsTheWallpaperAndASecondServiceEndsAtOnce) {
    service_.start(appDir_ + "kvex_srv", {});
    ASSERT_TRUE(test::WaitForSuiteWindow("TFrm_ZIR_Srv"));
    // The service window is owned by the first process started.
    EXPECT_EQ(test::SuiteWindowOwnerPid("TFrm_ZIR_Srv"), service_.processId());

    // A second start ends by itself, at once, and leaves the window alone.
    QElapsedTimer clock;
    clock.start();
    second_.start(appDir_ + "kvex_srv", {});
    // It may take up to 20 s to end, but it must end normally with code 0 in under 10 s.
    ASSERT_TRUE(second_.waitForFinished(20000));
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 10000);
    // The second start did not take the window over.
    EXPECT_EQ(test::SuiteWindowOwnerPid("TFrm_ZIR_Srv"), service_.processId());

    // The partner page asks through the plug-in.
    TWP_List recommended;
    recommended.SetListCID(cidRecommend);
    recommended.LoadList(0, 10);
    ASSERT_GT(recommended.Count(), 1);
    // Takes the second record, since the list is checked to hold more than one.
    const qint32 id = recommended.Items(1)->id;
    {
        // Host and plug-in live only in this block, so they are unloaded before the test waits for
        // the service's work.
        test::NpapiHost host((appDir_ + "npkvex.so").toStdString());
        ASSERT_EQ(host.Start(), NPERR_NO_ERROR);
        NPP instance = host.New("application/x-npkvex-WallpaperCtrl-plugin");
        test::HostObjectRef object = host.Scriptable(instance);
        ASSERT_NE(object.get(), nullptr);
        // A page under the origin listed in the conf file; SetWP gets the id and the partner name
        // as strings.
        host.SetLocation((server_->baseUrl() + "/oem/vexa77/index.html").toStdString());
        std::vector<test::HostVariant> args;
        args.push_back(test::HostVariant::Str(std::to_string(id)));
        args.push_back(test::HostVariant::Str("vexa77"));
        const test::ScriptCall call = host.Invoke(object.get(), "SetWP", std::move(args));
        EXPECT_TRUE(call.ok);
        EXPECT_TRUE(call.exceptions.empty());
    }

    // The fake viewer logs a message as number, two parameters and "sent"; here it is the
    // wallpaper notice with the id and 0.
    const QString notice = QStringLiteral("%1 %2 0 sent").arg(suite::MSG_WALLPAPER_CHANGED).arg(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer_->lines().contains(notice); }, 60000))
        << viewer_->lines().join('\n').toStdString();
    EXPECT_EQ(ReadIniValue(ConfigFile(), "Main", "CurWP", ""), QString::number(id));
    const QString uri =
        test::Gsettings({"get", "org.gnome.desktop.background", "picture-uri"}).remove('\'');
    const QString shown = QUrl(uri).toLocalFile();
    EXPECT_TRUE(QFileInfo(shown).fileName().startsWith("wallpaper")) << uri.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shown)) << shown.toStdString();
    EXPECT_EQ(test::Gsettings({"get", "org.gnome.desktop.background", "picture-options"}),
              "'stretched'");
    // The history took the wallpaper and said so.
    EXPECT_TRUE(viewer_->lines().contains(
        QStringLiteral("%1 %2 0 sent").arg(suite::MSG_HISTORY_CHANGED).arg(id)));

    // Ended with the guard pair; the notice came exactly once.
    ASSERT_TRUE(platform::TheSuiteBus().postMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_CLOSE_APP,
                                                    suite::CloseGuardW, suite::CloseGuardL));
    ASSERT_TRUE(service_.waitForFinished(20000));
    EXPECT_EQ(service_.exitCode(), 0);
    EXPECT_EQ(viewer_->lines().count(notice), 1);
}

TEST_F(KvexSrvTest, WrongGuardPairAndUnknownIdLeaveTheServiceRunning) {
    service_.start(appDir_ + "kvex_srv", {});
    ASSERT_TRUE(test::WaitForSuiteWindow("TFrm_ZIR_Srv"));
    auto& bus = platform::TheSuiteBus();
    EXPECT_TRUE(bus.sendMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_CLOSE_APP, suite::CloseGuardW,
                                suite::CloseGuardL + 1));
    // An unknown id, the largest qint64 id and an unknown message number are each ignored without
    // harm.
    EXPECT_TRUE(bus.sendMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_SET_WALLPAPER, 424242, 1));
    EXPECT_TRUE(bus.sendMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_SET_WALLPAPER,
                                std::numeric_limits<qint64>::max(), 1));
    EXPECT_TRUE(bus.sendMessage("TFrm_ZIR_Srv", "Zarvelo", 0x7FFFFFFF, -1, -1));
    // Still answering, still running, nothing changed.
    EXPECT_TRUE(bus.sendMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_WALLPAPER_CHANGED, 1, 0));
    EXPECT_EQ(service_.state(), QProcess::Running);
}

} // namespace
} // namespace zarvelo
