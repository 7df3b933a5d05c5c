// The real main window's "设为壁纸" on an X server with two RandR monitors of
// different sizes (main_xscreens.cpp), through the desktops that run here:
// GNOME (gsettings, keyfile back end) shows one picture spanning the screens;
// XFCE's per-monitor backdrops (the real xfconfd and xfconf-query) and a
// headless sway's outputs (the real swaybg) show each monitor its own copy at
// its size. A monitor added or removed with xrandr between two applies is
// followed at the next one.

#include "platform/gsettings.h"
#include "platform/paths.h"
#include "platform/swaybgbackground.h"
#include "platform/xfcebackground.h"
#include "tests/e2e/windowe2e.h"
#include "tests/support/testenv.h"
#include "tests/ui/uievents.h"
#include "tests/wallpaper/headlesssway.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/screenlayout.h"
#include "wallpaper/wallpaperevents.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <signal.h>

namespace zarvelo::test {
namespace {

enum class Desk { Gnome, Xfce, Sway };

const QString kXfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

struct ScreensCase {
    const char* name;
    Desk desk;
};

void PrintTo(const ScreensCase& c, std::ostream* os) {
    *os << c.name;
}

// The X server's monitors: the first two from the start, the third added by
// the test; named as the headless sway's outputs.
const std::vector<ScreenArea> kScreens{
    {"HEADLESS-1", QRect(0, 0, 1920, 1080), QPoint(0, 0)},
    {"HEADLESS-2", QRect(1920, 0, 1280, 1024), QPoint(1920, 0)},
    {"HEADLESS-3", QRect(3200, 0, 800, 600), QPoint(3200, 0)},
};

// Gives the X server the first `count` monitors of kScreens (xrandr, as a
// user's display settings would) and waits until the application sees them.
bool UseMonitors(size_t count) {
    const QString display = qEnvironmentVariable("DISPLAY");
    for (size_t i = 1; i < kScreens.size(); ++i) {
        const ScreenArea& s = kScreens[i];
        const QStringList args = i < count ? QStringList{"--setmonitor", s.name,
                                                         QStringLiteral("%1/300x%2/200+%3+%4")
                                                             .arg(s.pixels.width())
                                                             .arg(s.pixels.height())
                                                             .arg(s.pixels.x())
                                                             .arg(s.pixels.y()),
                                                         "none"}
                                           : QStringList{"--delmonitor", s.name};
        QProcess xrandr;
        xrandr.setProcessChannelMode(QProcess::ForwardedOutputChannel); // a missing one is fine
        xrandr.start("xrandr", QStringList{"-d", display} + args);
        xrandr.waitForFinished();
    }
    return QTest::qWaitFor([&] { return ReadScreenAreas().size() == count; }, 10000);
}

class ScreensTest : public WindowE2ETest, public ::testing::WithParamInterface<ScreensCase> {
protected:
    void SetUp() override {
        WindowE2ETest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(UseMonitors(2));
        switch (GetParam().desk) {
        case Desk::Gnome:
            break; // the fixture's desktop
        case Desk::Xfce: {
            // The real settings daemon, in the test's home, owning its name on
            // the bus before any xfconf-query runs (which would otherwise
            // start one with the bus's own environment).
            if (!QFileInfo::exists(kXfconfd)) {
                GTEST_SKIP() << "needs xfconf (scripts/install-deps.sh)";
            }
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home_.root());
            env.insert("XDG_CONFIG_HOME", home_.configHome());
            xfconfd_.setProcessEnvironment(env);
            xfconfd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            xfconfd_.start(kXfconfd, QStringList{});
            ASSERT_TRUE(QTest::qWaitFor(
                [] {
                    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                        "org.xfce.Xfconf");
                },
                10000));
            // The backdrops of the monitors, as xfdesktop makes them.
            for (const ScreenArea& screen : kScreens) {
                ASSERT_EQ(QProcess::execute(
                              "xfconf-query",
                              {"-c", "xfce4-desktop", "-p",
                               "/backdrop/screen0/monitor" + screen.name + "/workspace0/last-image",
                               "-n", "-t", "string", "-s", "none"}),
                          0);
            }
            SetDesktopBackgroundService(std::make_unique<platform::XfceBackground>());
            break;
        }
        case Desk::Sway: {
            sway_ = std::make_unique<HeadlessSway>(int(kScreens.size()));
            if (QStandardPaths::findExecutable("swaybg").isEmpty() || sway_->socket().isEmpty()) {
                GTEST_SKIP() << "needs sway and swaybg (scripts/install-deps.sh)";
            }
            oldDisplay_ = qgetenv("WAYLAND_DISPLAY");
            qputenv("WAYLAND_DISPLAY", sway_->socket().toUtf8());
            auto swaybg = std::make_unique<platform::SwaybgBackground>();
            swaybg_ = swaybg.get();
            SetDesktopBackgroundService(std::move(swaybg));
            break;
        }
        }
        StartServer();
        Open();
        record_ = PlainRecord();
        ASSERT_NE(record_, nullptr);
        OpenViewer(record_);
        ASSERT_TRUE(WaitPicture(record_->Index(), wfView880));
    }
    void TearDown() override {
        if (swaybg_ != nullptr) {
            if (const auto client = swaybg_->RecordedClient()) {
                ::kill(static_cast<pid_t>(client->pid), SIGTERM);
            }
            qputenv("WAYLAND_DISPLAY", oldDisplay_);
        }
        WindowE2ETest::TearDown(); // drops the desktop service (and swaybg_)
        swaybg_ = nullptr;
        sway_.reset();
        if (xfconfd_.state() != QProcess::NotRunning) {
            xfconfd_.terminate();
            xfconfd_.waitForFinished(10000);
        }
    }

    // Clicks "设为壁纸" with these monitors on the X server; answers how the
    // change ended.
    ChangeResult SetWallpaperOn(const std::vector<ScreenArea>& screens) {
        if (!UseMonitors(screens.size())) {
            ADD_FAILURE() << "the application does not see " << screens.size() << " screens";
            return ChangeResult::NotObtained;
        }
        EXPECT_EQ(ReadScreenAreas(), screens);
        QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
        Click(page_->DDBtn_SetWP);
        if (!changed.wait(60000)) {
            ADD_FAILURE() << "the wallpaper change did not end";
            return ChangeResult::NotObtained;
        }
        return changed.at(0).at(1).value<ChangeResult>();
    }

    // The picture each monitor shows, by monitor name (the per-monitor
    // desktops); "*" is swaybg's picture for outputs it does not name.
    std::map<QString, QString> MonitorPictures() const {
        std::map<QString, QString> shown;
        if (GetParam().desk == Desk::Xfce) {
            for (const ScreenArea& screen : kScreens) {
                QProcess query;
                query.start("xfconf-query",
                            {"-c", "xfce4-desktop", "-p",
                             "/backdrop/screen0/monitor" + screen.name + "/workspace0/last-image"});
                query.waitForFinished();
                shown[screen.name] = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
            }
        } else if (const auto client = swaybg_->RecordedClient()) {
            // swaybg -o * -i <first> -m stretch -o <output> -i <picture> ...
            const QStringList args = ProcessArguments(client->pid);
            for (qsizetype i = 1; i + 3 < args.size(); ++i) {
                if (args[i] == "-o" && args[i + 2] == "-i") {
                    shown[args[i + 1]] = args[i + 3];
                }
            }
        }
        return shown;
    }

    // What the desktop shows on these screens after an apply: one picture
    // spanning them (GNOME) or each monitor its copy at its size.
    void ExpectShownOn(const std::vector<ScreenArea>& screens) {
        const QString options =
            Gsettings({"get", "org.gnome.desktop.background", "picture-options"});
        if (GetParam().desk == Desk::Gnome) {
            EXPECT_EQ(platform::GVariantUnquote(DesktopPicture()),
                      QUrl::fromLocalFile(WallpaperFile()).toString());
            if (screens.size() > 1) {
                EXPECT_EQ(options, QStringLiteral("'spanned'"));
                EXPECT_EQ(QImage(WallpaperFile()).size(), SpanRect(screens).size());
            } else {
                EXPECT_EQ(options, QStringLiteral("'stretched'"));
            }
            return;
        }
        const auto shown = MonitorPictures();
        QStringList files;
        for (const ScreenArea& screen : screens) {
            auto it = shown.find(screen.name);
            if (it == shown.end()) {
                it = shown.find("*"); // swaybg's entry for every output
            }
            ASSERT_NE(it, shown.end()) << screen.name.toStdString();
            files << it->second;
            if (screens.size() > 1) {
                EXPECT_EQ(QImage(it->second).size(), screen.pixels.size())
                    << screen.name.toStdString();
            }
        }
        EXPECT_EQ(files.front(), WallpaperFile());
        files.removeDuplicates();
        EXPECT_EQ(files.size(), qsizetype(screens.size()));
        // Only the copies shown are kept.
        EXPECT_EQ(QDir(PicCacheDir()).entryList({"wallpaper*"}, QDir::Files).size(),
                  qsizetype(screens.size()));
    }

    QProcess xfconfd_;
    std::unique_ptr<HeadlessSway> sway_;
    platform::SwaybgBackground* swaybg_ = nullptr;
    QByteArray oldDisplay_;
    TWP_UnitPtr record_;
};

TEST_P(ScreensTest, EachScreenAtItsSizeAndScreensFollowedAtTheNextApply) {
    const std::vector<ScreenArea> two(kScreens.begin(), kScreens.begin() + 2);
    ASSERT_EQ(SetWallpaperOn(two), ChangeResult::Applied);
    ExpectShownOn(two);
    // A third screen plugged in: the same record again is applied anew, so
    // the new screen gets its own copy too.
    ASSERT_EQ(SetWallpaperOn(kScreens), ChangeResult::Applied);
    ExpectShownOn(kScreens);
    ASSERT_EQ(SetWallpaperOn(kScreens), ChangeResult::AlreadyShown);
    // Back to one screen.
    ASSERT_EQ(SetWallpaperOn({kScreens.front()}), ChangeResult::Applied);
    ExpectShownOn({kScreens.front()});
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScreensTest,
                         ::testing::Values(ScreensCase{"GnomeSpanned", Desk::Gnome},
                                           ScreensCase{"XfcePerMonitor", Desk::Xfce},
                                           ScreensCase{"SwayPerOutput", Desk::Sway}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zarvelo::test
