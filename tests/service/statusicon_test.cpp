// The kvex_srv program's status icon as a desktop's status area sees it: the
// program runs on a private X server with a status notifier watcher of the
// test's own on the session bus; its menu is read and clicked through the
// menu's D-Bus interface. Real parts: the program, the reference catalogue
// server, gsettings with the keyfile backend as the GNOME desktop.

#include "platform/paths.h"
#include "service/autostate.h"
#include "settings/settings.h"
#include "tests/service/servicehome.h"
#include "tests/support/desktoppeers.h"
#include "tests/support/testenv.h"
#include "tests/support/xvfb.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/catalogueserver.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

class StatusIconTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(x_.Display().isEmpty()) << "no Xvfb";
        InitDataPaths();
        server_ = test::StartServiceHome(home_.root(), 24);
        ASSERT_NE(server_, nullptr);
        // The change is on, drawing from "推荐" every hour.
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Main", "AutoChange", "1"));
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Main", "AutoInterval", "60"));
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "AutoList", "id0", "-1"));
        ASSERT_TRUE(watcher_.Start());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x_.Display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("GSETTINGS_BACKEND", "keyfile");
        env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        service_.setProcessEnvironment(env);
        qputenv("GSETTINGS_BACKEND", "keyfile");
        initial_ = Desktop();
        service_.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override {
        qunsetenv("GSETTINGS_BACKEND");
        if (service_.state() != QProcess::NotRunning) {
            service_.kill();
            service_.waitForFinished();
        }
    }

    QString Desktop() {
        return test::Gsettings({"get", "org.gnome.desktop.background", "picture-uri"});
    }

    int EntryId(const std::vector<test::MenuEntry>& menu, const QString& label) {
        for (const auto& e : menu) {
            if (e.label == label) {
                return e.id;
            }
        }
        return -1;
    }

    test::Xvfb x_;
    test::StatusNotifierWatcher watcher_;
    std::unique_ptr<server::CatalogueServer> server_;
    QProcess service_;
    QString initial_;
};

TEST_F(StatusIconTest, MenuNextChangesTheDesktopAndPauseStopsTheChange) {
    QSignalSpy registered(&watcher_, &test::StatusNotifierWatcher::StatusNotifierItemRegistered);
    service_.start(ZV_KVEX_SRV_PATH, {});
    ASSERT_TRUE(registered.wait(30000)) << "the icon never registered";

    // The change on start sets a first wallpaper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Desktop() != initial_; }, 60000));

    const QString menuPath = test::ReadItemProperty(watcher_.Bus(), watcher_.ItemService(),
                                                    watcher_.ItemPath(), QStringLiteral("Menu"))
                                 .value<QDBusObjectPath>()
                                 .path();
    ASSERT_FALSE(menuPath.isEmpty());
    std::vector<test::MenuEntry> menu =
        test::ReadMenu(watcher_.Bus(), watcher_.ItemService(), menuPath);
    QStringList labels;
    for (const auto& e : menu) {
        labels << e.label;
    }
    EXPECT_EQ(labels, QStringList({"下一张", "暂停自动更换", "打开壁纸库", "设置", "退出"}));

    // The tooltip names the list.
    EXPECT_TRUE(test::ReadToolTip(watcher_.Bus(), watcher_.ItemService(), watcher_.ItemPath())
                    .contains("推荐"));

    // "下一张" puts the next wallpaper of the list on the desktop.
    const QString first = Desktop();
    ASSERT_TRUE(test::ClickMenuEntry(watcher_.Bus(), watcher_.ItemService(), menuPath,
                                     EntryId(menu, "下一张")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Desktop() != first; }, 60000)) << first.toStdString();

    // Pause: the change is off in the settings and nothing is planned any more.
    ASSERT_TRUE(test::ClickMenuEntry(watcher_.Bus(), watcher_.ItemService(), menuPath,
                                     EntryId(menu, "暂停自动更换")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ReadIniValue(ConfigFile(), "Main", "AutoChange", "") == "0"; }, 20000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return LoadAutoState(AutoStateFile()).nextChange == 0; }, 20000));
    menu = test::ReadMenu(watcher_.Bus(), watcher_.ItemService(), menuPath);
    EXPECT_GE(EntryId(menu, "继续自动更换"), 0);

    // "退出" ends the program.
    ASSERT_TRUE(test::ClickMenuEntry(watcher_.Bus(), watcher_.ItemService(), menuPath,
                                     EntryId(menu, "退出")));
    EXPECT_TRUE(service_.waitForFinished(20000));
}

TEST_F(StatusIconTest, HiddenBySettingAndNothingBreaksWithoutAStatusArea) {
    ASSERT_TRUE(WriteIniValue(AutoStateFile(), "Service", "StatusIcon", "0"));
    QSignalSpy registered(&watcher_, &test::StatusNotifierWatcher::StatusNotifierItemRegistered);
    service_.start(ZV_KVEX_SRV_PATH, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Desktop() != initial_; }, 60000));
    EXPECT_TRUE(registered.isEmpty());
    EXPECT_EQ(service_.state(), QProcess::Running);
}

} // namespace
} // namespace zarvelo
