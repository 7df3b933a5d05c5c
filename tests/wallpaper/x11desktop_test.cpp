// The X11 fallback against a real X server (Xvfb) and the real feh; the
// check for a desktop window through the X protocol.

#include "platform/desktopbackground.h"
#include "platform/lxdebackground.h"
#include "platform/x11background.h"
#include "platform/x11desktopwindow.h"
#include "standins.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

using test::TempHomeTest;

class XvfbTest : public TempHomeTest {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        // A display number no other server holds; a server that loses the
        // race for it ends at once and the next number is tried.
        int n = 300 + static_cast<int>(QCoreApplication::applicationPid() % 500);
        for (int attempt = 0; attempt < 10 && !x_; ++attempt, ++n) {
            while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
                ++n;
            }
            display_ = QStringLiteral(":%1").arg(n);
            xvfb_.start("Xvfb", {display_, "-screen", "0", "320x240x24", "-nolisten", "tcp"});
            ASSERT_TRUE(xvfb_.waitForStarted());
            (void)QTest::qWaitFor(
                [&] {
                    if (xvfb_.state() != QProcess::Running) {
                        return true;
                    }
                    x_.reset(xcb_connect(display_.toUtf8().constData(), nullptr));
                    if (xcb_connection_has_error(x_.get()) != 0) {
                        x_.reset();
                    }
                    return x_ != nullptr;
                },
                20000);
            if (!x_ && xvfb_.state() == QProcess::Running) {
                xvfb_.kill();
                xvfb_.waitForFinished();
            }
        }
        ASSERT_TRUE(x_) << "no Xvfb could be started";
        oldDisplay_ = qgetenv("DISPLAY");
        qputenv("DISPLAY", display_.toUtf8());
        displaySet_ = true;
    }
    void TearDown() override {
        if (displaySet_) {
            qputenv("DISPLAY", oldDisplay_);
        }
        x_.reset();
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            xvfb_.waitForFinished();
        }
    }
    xcb_atom_t Atom(const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(x_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x_.get(), cookie, nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }
    // A mapped top-level window of the given _NET_WM_WINDOW_TYPE.
    void MapWindowOfType(const char* type) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_.get())).data;
        const xcb_window_t w = xcb_generate_id(x_.get());
        xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t value = Atom(type);
        xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &value);
        xcb_map_window(x_.get(), w);
        Sync();
    }
    // Waits until the server has handled every request sent so far.
    void Sync() {
        std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
    }

    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    QProcess xvfb_;
    QString display_;
    QByteArray oldDisplay_;
    bool displaySet_ = false;
    std::unique_ptr<xcb_connection_t, Disconnect> x_;
};

// feh paints the root window and writes ~/.fehbg as feh 3.9 does; a path
// with quotes, spaces, '$' and '\\' reads back.
TEST_F(XvfbTest, RealFehSetsAndReadsBackAnyPath) {
    if (QStandardPaths::findExecutable("feh").isEmpty()) {
        GTEST_SKIP() << "feh is not installed";
    }
    const QString path = home_.cacheHome() + "it's a \"pic\" $x \\y.ppm";
    ASSERT_TRUE(test::WriteFile(path, "P3\n2 2\n255\n255 0 0 0 255 0 0 0 255 255 255 255\n"));
    X11Background x11;
    EXPECT_TRUE(x11.SetPicture(path));
    EXPECT_EQ(x11.CurrentPicture(), path);
    EXPECT_TRUE(test::ReadFile(QDir::homePath() + "/.fehbg").contains("'\"'\"'"));
}

// The root window is the desktop only while no window paints over it: an
// unknown X11 desktop gets feh until a desktop window (a file manager's
// desktop, as LXDE's) appears; then nothing is claimed as set.
TEST_F(XvfbTest, DesktopWindowRulesOutTheRootWindow) {
    qputenv("XDG_CURRENT_DESKTOP", "");
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("SWAYSOCK");
    EXPECT_FALSE(HasDesktopWindow(display_));
    EXPECT_EQ(ChooseDesktopKind(CurrentDesktopEnv()), DesktopKind::X11);

    MapWindowOfType("_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_FALSE(HasDesktopWindow(display_));

    MapWindowOfType("_NET_WM_WINDOW_TYPE_DESKTOP");
    EXPECT_TRUE(HasDesktopWindow(display_));
    EXPECT_TRUE(CurrentDesktopEnv().desktopWindow);
    EXPECT_EQ(ChooseDesktopKind(CurrentDesktopEnv()), DesktopKind::Unknown);
    EXPECT_FALSE(CreateDesktopBackground()->SetPicture(home_.cacheHome() + "a.jpg"));
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_SESSION_TYPE");
}

// LXDE through the real pcmanfm: its desktop (as the LXDE session starts it)
// takes the picture and the stretched mode and saves them; with no desktop
// of it running nothing is asked (pcmanfm would stay running instead).
TEST_F(XvfbTest, LxdeThroughTheRealPcmanfm) {
    if (QStandardPaths::findExecutable("pcmanfm").isEmpty()) {
        GTEST_SKIP() << "pcmanfm is not installed";
    }
    const QString first = home_.cacheHome() + "it's a \"pic\" \\1.ppm";
    const QString second = home_.cacheHome() + "second picture.ppm";
    for (const QString& path : {first, second}) {
        ASSERT_TRUE(test::WriteFile(path, "P3\n1 1\n255\n255 0 0\n"));
    }
    LxdeBackground lxde;
    EXPECT_FALSE(lxde.SetPicture(first));

    QProcess desktop;
    desktop.setStandardOutputFile(QProcess::nullDevice());
    desktop.setStandardErrorFile(QProcess::nullDevice());
    desktop.start("pcmanfm", {"--desktop", "--profile", "LXDE"});
    ASSERT_TRUE(desktop.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasDesktopWindow(display_); }, 20000));
    for (const QString& path : {first, second}) {
        EXPECT_TRUE(lxde.SetPicture(path));
        EXPECT_EQ(lxde.CurrentPicture(), path);
    }
    const QString saved = QString::fromUtf8(test::ReadFile(LxdeBackground::SettingsFile()));
    EXPECT_EQ(LxdeBackground::SettingsValue(saved, "*", "wallpaper_mode"),
              QStringLiteral("stretch"));
    desktop.terminate();
    if (!desktop.waitForFinished(5000)) {
        desktop.kill();
        desktop.waitForFinished();
    }
}

TEST(LxdeSettings, ValuesReadAsPcmanfmWritesThem) {
    const QString text = "[other]\nwallpaper=/no.jpg\n[*]\nwallpaper_mode = crop\n"
                         "wallpaper=/a\\1 \"b\" c=d.jpg\n";
    EXPECT_EQ(LxdeBackground::SettingsValue(text, "*", "wallpaper"),
              QStringLiteral("/a\\1 \"b\" c=d.jpg"));
    EXPECT_EQ(LxdeBackground::SettingsValue(text, "*", "wallpaper_mode"), QStringLiteral("crop"));
    EXPECT_FALSE(LxdeBackground::SettingsValue(text, "*", "desktop_bg"));
}

TEST(X11NoDisplay, ClosedDisplayHasNoDesktopWindow) {
    EXPECT_FALSE(HasDesktopWindow(QStringLiteral(":4711")));
}

} // namespace
} // namespace zarvelo::platform
