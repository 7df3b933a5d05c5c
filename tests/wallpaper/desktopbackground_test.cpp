// The desktop-background backends: GNOME through the real gsettings (keyfile
// backend in the test's home), Plasma and the portal through fake services on
// the session bus, the others through stand-in executables on PATH.

#include "platform/cosmicbackground.h"
#include "platform/deepinbackground.h"
#include "platform/desktopbackground.h"
#include "platform/gsettings.h"
#include "platform/gsettingsbackground.h"
#include "platform/hyprlandbackground.h"
#include "platform/lxqtbackground.h"
#include "platform/plasmabackground.h"
#include "platform/portalbackground.h"
#include "platform/swaybackground.h"
#include "platform/swaybgbackground.h"
#include "platform/x11background.h"
#include "standins.h"
#include "tests/support/testenv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QJSEngine>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

using test::StandIns;
using test::TempHomeTest;

// The keyfile backend makes the real gsettings write under the test's config home. The first test
// checks that this file appears.
class GnomeTest : public TempHomeTest {
protected:
    void SetUp() override { qputenv("GSETTINGS_BACKEND", "keyfile"); }
    void TearDown() override { qunsetenv("GSETTINGS_BACKEND"); }
};

TEST_F(GnomeTest, SetsLightAndDarkPictureStretchedAndReadsBack) {
    const auto backend = CreateDesktopBackground(DesktopKind::Gnome);
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // The second name has quotes, a space and a non-ASCII letter. It exercises both GVariant
    // quoting and URI encoding.
    for (const QString& name :
         {QStringLiteral("wallpaper.jpg"), QStringLiteral("my 'pic' ü.jpg")}) {
        const QString path = home_.cacheHome() + name;
        ASSERT_TRUE(backend->SetPicture(path)) << path.toStdString();
        // Both URI keys must hold the fully encoded file URI, and CurrentPicture must turn it back
        // into the exact path.
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        EXPECT_EQ(GVariantUnquote(test::Gsettings({"get", schema, "picture-uri"})), uri);
        EXPECT_EQ(GVariantUnquote(test::Gsettings({"get", schema, "picture-uri-dark"})), uri);
        EXPECT_EQ(test::Gsettings({"get", schema, "picture-options"}),
                  QStringLiteral("'stretched'"));
        EXPECT_EQ(backend->CurrentPicture(), path);
    }
    EXPECT_TRUE(QFile::exists(home_.configHome() + "glib-2.0/settings/keyfile"));
}

TEST_F(GnomeTest, MissingSchemaIsNotSuccess) {
    // The schema does not exist, so the write fails and the read-back gives an empty path instead
    // of stale text.
    GSettingsBackground missing(GSettingsKeys{"test", "org.zarvelo.no.such.schema", "picture-uri",
                                              "", "picture-options", true});
    EXPECT_FALSE(missing.SetPicture(home_.cacheHome() + "a.jpg"));
    EXPECT_TRUE(missing.CurrentPicture().isEmpty());
}

TEST(GVariantText, QuoteAndUnquoteRoundTrip) {
    // The round-trip cases include an empty string, a single quote, a backslash and double quotes.
    // GVariantQuote must escape each so that unquoting returns the original.
    for (const QString& text : {QString(), QStringLiteral("a'b\\c"), QStringLiteral("ü \"x\"")}) {
        EXPECT_EQ(GVariantUnquote(GVariantQuote(text)), text);
    }
    // A double-quoted GVariant string is accepted as well; its single quote needs no escape.
    EXPECT_EQ(GVariantUnquote(QStringLiteral("\"it's\"")), QStringLiteral("it's"));
    // A typed empty array is not a string, so unquoting yields no value rather than an empty
    // string.
    EXPECT_FALSE(GVariantUnquote(QStringLiteral("@as []")).has_value());
}

// --- desktops through stand-in tools ---------------------------------------

const char* const kGsettingsStandIn = R"sh(case "$1" in
  get) if [ -f "$STATE/$2.$3" ]; then cat "$STATE/$2.$3"; else echo "''"; fi ;;
  set) printf '%s\n' "$4" > "$STATE/$2.$3" ;;
  list-keys) printf 'picture-uri\npicture-options\npicture-filename\n' ;;
esac)sh";

// As pcmanfm-qt 1.2 does with a desktop running on a fresh profile: it
// saves the picture (in QSettings' INI form) but not the mode it was given.
const char* const kPcmanfmQtStandIn = R"sh(mkdir -p "$XDG_CONFIG_HOME/pcmanfm-qt/lxqt"
q=$(printf '%s' "$3" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g')
printf '[Desktop]\nWallpaper=%s\nWallpaperMode=none\n' "$q" > "$XDG_CONFIG_HOME/pcmanfm-qt/lxqt/settings.conf")sh";

// As feh 3.9 writes ~/.fehbg: a quote in the path becomes '"'"'.
const char* const kFehStandIn =
    "q=$(printf '%s' \"$2\" | sed \"s/'/'\\\"'\\\"'/g\")\n"
    "printf \"#!/bin/sh\\nfeh --no-fehbg --bg-scale '%s' \\n\" \"$q\" > \"$HOME/.fehbg\"";

// As hyprctl with hyprpaper 0.7 running: two monitors; a picture must be
// preloaded (and exist) before it can be shown; listactive prints
// "<monitor> = <path>" for each monitor and the fallback. With $STATE/nopaper
// hyprpaper is not running and hyprctl cannot connect.
const char* const kHyprctlStandIn = R"sh(case "$1" in
  -j) [ "$2" = monitors ] && echo '[{"id":0,"name":"DP-1"},{"id":1,"name":"HDMI-A-1"}]' ;;
  hyprpaper)
    if [ -f "$STATE/nopaper" ]; then echo "Couldn't connect to .hyprpaper.sock. (3)"; exit 3; fi
    case "$2" in
      preload) if [ -f "$3" ]; then printf '%s\n' "$3" >> "$STATE/loaded"; echo ok
               else echo "wallpaper failed (not found)"; fi ;;
      wallpaper) mon="${3%%,*}"; pic="${3#*,}"
        if grep -qxF -- "$pic" "$STATE/loaded" 2>/dev/null; then
          { grep -v "^$mon = " "$STATE/active" 2>/dev/null; printf '%s = %s\n' "$mon" "$pic"; } > "$STATE/a2"
          mv "$STATE/a2" "$STATE/active"; echo ok
        else echo "wallpaper not preloaded"; fi ;;
      unload) echo ok ;;
      listactive) cat "$STATE/active" 2>/dev/null ;;
      *) echo "invalid hyprpaper request" ;;
    esac ;;
esac)sh";

// The fake scripts log each call as the program name followed by every argument in brackets. This
// is the prefix of a hyprctl hyprpaper call in that log.
#define HYPR "hyprctl [hyprpaper] "
// One picture set through hyprpaper: preload it, list the monitors, then show it on DP-1 and
// HDMI-A-1 (the two monitors the fake reports). After that it is set once with an empty monitor
// name as the fallback, and all unused pictures are unloaded.
#define HYPR_SET                                                                                   \
    HYPR "[preload] [%P]", "hyprctl [-j] [monitors]", HYPR "[wallpaper] [DP-1,%P]",                \
        HYPR "[wallpaper] [HDMI-A-1,%P]", HYPR "[wallpaper] [,%P]", HYPR "[unload] [all]"

// One parameterised case: which desktop kind to build, which tool to fake with which shell body,
// and whether SetPicture must succeed. It also gives the exact list of tool calls expected.
struct ToolCase {
    const char* name;
    DesktopKind kind;
    const char* tool;
    const char* body;
    const char* xfceProps; // written to $STATE/props for xfconf-query -l
    // The result SetPicture must return, which is false when the read-back does not match.
    bool took;
    // expected calls; %P is the picture path, %U its URI, %QP and %QU the
    // same in GVariant quotes, %S the sway command
    std::vector<const char*> calls;
};

// gtest prints a parameter with this, so each case shows its name in the output.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolBackendTest : public ::testing::TestWithParam<ToolCase> {
protected:
    test::TempHome home_;
    StandIns tools_;
};

TEST_P(ToolBackendTest, RunsTheDesktopsToolsAndReadsBack) {
    const ToolCase& c = GetParam();
    tools_.Add(QString::fromUtf8(c.tool), QString::fromUtf8(c.body));
    // Written even when empty, so the fake xfconf-query has a props file to list for every case.
    test::WriteFile(tools_.StateDir() + "/props", QByteArray(c.xfceProps));
    // The path has a single quote, double quotes, spaces and a backslash. Each tool's quoting must
    // carry it through unchanged, and the file exists because some fakes check for it.
    const QString path = home_.cacheHome() + "it's a \"wall\" paper \\1.jpg";
    ASSERT_TRUE(test::WriteFile(path, "picture"));

    const auto backend = CreateDesktopBackground(c.kind, QStringLiteral("Test"));
    EXPECT_EQ(backend->SetPicture(path), c.took);

    QStringList expected;
    for (const char* call : c.calls) {
        // The expected URI is fully encoded, as the GNOME-family backends pass it.
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        expected << QString::fromUtf8(call)
                        .replace("%QU", GVariantQuote(uri))
                        .replace("%QP", GVariantQuote(path))
                        .replace("%U", uri)
                        .replace("%S", SwayBackground::Command(path))
                        .replace("%P", path);
    }
    // The whole call list is compared, so extra, missing or reordered calls all fail.
    EXPECT_EQ(tools_.Calls(), expected);
    // The Sway fake only prints a success reply and keeps no state, so no read-back is checked for
    // it.
    if (c.took && c.kind != DesktopKind::Sway) {
        EXPECT_EQ(backend->CurrentPicture(), path);
    }
    // The pcmanfm-qt fake saves WallpaperMode=none. Finding stretch here means the backend wrote
    // the mode to the settings file itself, so it lasts when pcmanfm-qt starts again.
    if (c.took && c.kind == DesktopKind::LXQt) {
        // The mode lasts: pcmanfm-qt reads it when it starts again.
        QSettings settings(LxqtBackground::SettingsFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value("Desktop/WallpaperMode").toString(), QStringLiteral("stretch"));
        EXPECT_EQ(settings.value("Desktop/Wallpaper").toString(), path);
    }
}

// Four last-image properties over two monitors and two workspaces. Only one image-style property
// exists, yet each workspace is expected to get its style. single-workspace-mode must be left
// alone.
const char* const kTwoMonitorsTwoWorkspaces =
    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
    "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
    "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
    "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"
    "/backdrop/single-workspace-mode\n";

#define XF "xfconf-query [-c] [xfce4-desktop] "
// For one backdrop base: create or set image-style to 3 as an int, create or set last-image to the
// path, then read last-image back. The -n lets the property be created when it does not exist yet.
#define XF_SET(base)                                                                               \
    XF "[-p] [" base "/image-style] [-n] [-t] [int] [-s] [3]",                                     \
        XF "[-p] [" base "/last-image] [-n] [-t] [string] [-s] [%P]",                              \
        XF "[-p] [" base "/last-image]"

// The cases cover success and refusal per tool. A gsettings that ignores writes stops after the
// options read-back. Xfce without backdrop properties, or with a failing xfconf-query, only lists.
// A hyprpaper that cannot preload stops at once. One showing an old picture is detected by
// listactive. An unknown desktop runs nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Desktops, ToolBackendTest,
    ::testing::Values(
        ToolCase{
            "Cinnamon",
            DesktopKind::Cinnamon,
            "gsettings",
            kGsettingsStandIn,
            "",
            true,
            {"gsettings [set] [org.cinnamon.desktop.background] [picture-options] ['stretched']",
             "gsettings [get] [org.cinnamon.desktop.background] [picture-options]",
             "gsettings [set] [org.cinnamon.desktop.background] [picture-uri] [%QU]",
             "gsettings [get] [org.cinnamon.desktop.background] [picture-uri]"}},
        ToolCase{"MateTakesAPathNotAUri",
                 DesktopKind::Mate,
                 "gsettings",
                 kGsettingsStandIn,
                 "",
                 true,
                 {"gsettings [set] [org.mate.background] [picture-options] ['stretched']",
                  "gsettings [get] [org.mate.background] [picture-options]",
                  "gsettings [set] [org.mate.background] [picture-filename] [%QP]",
                  "gsettings [get] [org.mate.background] [picture-filename]"}},
        ToolCase{"GsettingsThatIgnoresTheWrite",
                 DesktopKind::Mate,
                 "gsettings",
                 "echo \"''\"",
                 "",
                 false,
                 {"gsettings [set] [org.mate.background] [picture-options] ['stretched']",
                  "gsettings [get] [org.mate.background] [picture-options]"}},
        ToolCase{"XfceEveryMonitorAndWorkspace",
                 DesktopKind::Xfce,
                 "xfconf-query",
                 test::kXfconfStandIn,
                 kTwoMonitorsTwoWorkspaces,
                 true,
                 {XF "[-l]", XF_SET("/backdrop/screen0/monitorHDMI-1/workspace0"),
                  XF_SET("/backdrop/screen0/monitorHDMI-1/workspace1"),
                  XF_SET("/backdrop/screen0/monitoreDP-1/workspace0"),
                  XF_SET("/backdrop/screen0/monitoreDP-1/workspace1")}},
        ToolCase{"XfceWithoutBackdropProperty",
                 DesktopKind::Xfce,
                 "xfconf-query",
                 test::kXfconfStandIn,
                 "/backdrop/single-workspace-mode\n",
                 false,
                 {XF "[-l]"}},
        // As xfconf-query without a settings daemon to reach. (A stand-in: the
        // real program, when installed, would start the user's own daemon.)
        ToolCase{"XfconfFails",
                 DesktopKind::Xfce,
                 "xfconf-query",
                 "echo 'Failed to init libxfconf' >&2; exit 1",
                 "",
                 false,
                 {XF "[-l]"}},
        ToolCase{"Sway",
                 DesktopKind::Sway,
                 "swaymsg",
                 "echo '[ { \"success\": true } ]'",
                 "",
                 true,
                 {"swaymsg [%S]"}},
        ToolCase{"SwayRefuses",
                 DesktopKind::Sway,
                 "swaymsg",
                 "echo '[ { \"success\": false, \"error\": \"no such file\" } ]'",
                 "",
                 false,
                 {"swaymsg [%S]"}},
        ToolCase{"LXQt",
                 DesktopKind::LXQt,
                 "pcmanfm-qt",
                 kPcmanfmQtStandIn,
                 "",
                 true,
                 {"pcmanfm-qt [--profile=lxqt] [--set-wallpaper] [%P] [--wallpaper-mode=stretch]"}},
        ToolCase{"LXQtThatDoesNothing",
                 DesktopKind::LXQt,
                 "pcmanfm-qt",
                 "",
                 "",
                 false,
                 {"pcmanfm-qt [--profile=lxqt] [--set-wallpaper] [%P] [--wallpaper-mode=stretch]"}},
        ToolCase{"HyprlandThroughHyprpaper",
                 DesktopKind::Hyprland,
                 "hyprctl",
                 kHyprctlStandIn,
                 "",
                 true,
                 {HYPR_SET, HYPR "[listactive]"}},
        ToolCase{"HyprpaperShowsAnotherPicture",
                 DesktopKind::Hyprland,
                 "hyprctl",
                 "case \"$1 $2\" in \"hyprpaper listactive\") echo 'DP-1 = /old.jpg' ;;"
                 " \"-j monitors\") echo '[{\"name\":\"DP-1\"}]' ;; *) echo ok ;; esac",
                 "",
                 false,
                 {HYPR "[preload] [%P]", "hyprctl [-j] [monitors]", HYPR "[wallpaper] [DP-1,%P]",
                  HYPR "[wallpaper] [,%P]", HYPR "[unload] [all]", HYPR "[listactive]"}},
        ToolCase{"HyprpaperCannotLoad",
                 DesktopKind::Hyprland,
                 "hyprctl",
                 "echo 'wallpaper failed (not found)'",
                 "",
                 false,
                 {HYPR "[preload] [%P]"}},
        ToolCase{
            "X11Feh", DesktopKind::X11, "feh", kFehStandIn, "", true, {"feh [--bg-scale] [%P]"}},
        ToolCase{"UnknownDesktopRunsNothing", DesktopKind::Unknown, "feh", "", "", false, {}}));

// hyprpaper with two monitors: each its own picture, the first picture as the
// fallback; read back per monitor; a monitor that shows another picture is
// no success.
TEST(Hyprpaper, EachMonitorGetsItsOwnPicture) {
    test::TempHome home;
    StandIns tools;
    tools.Add("hyprctl", kHyprctlStandIn);
    // Both files must exist, since the fake preloads only existing files.
    const QString first = home.cacheHome() + "wallpaper.bmp";
    const QString second = home.cacheHome() + "wallpaper-m1.bmp";
    ASSERT_TRUE(test::WriteFile(first, "a"));
    ASSERT_TRUE(test::WriteFile(second, "b"));
    HyprlandBackground hyprland;
    EXPECT_EQ(hyprland.Layout(), MonitorLayout::PerMonitor);
    // Both pictures are preloaded before the monitors are listed. Each named monitor then gets its
    // own picture, and the fallback takes the first entry's picture.
    ASSERT_TRUE(hyprland.SetMonitorPictures({{"DP-1", first, {}}, {"HDMI-A-1", second, {}}}));
    EXPECT_EQ(tools.Calls(),
              (QStringList{HYPR "[preload] [" + first + "]", HYPR "[preload] [" + second + "]",
                           "hyprctl [-j] [monitors]", HYPR "[wallpaper] [DP-1," + first + "]",
                           HYPR "[wallpaper] [HDMI-A-1," + second + "]",
                           HYPR "[wallpaper] [," + first + "]", HYPR "[unload] [all]",
                           HYPR "[listactive]"}));
    // Read back per monitor through listactive, CurrentPicture reports the first entry's picture.
    EXPECT_EQ(hyprland.CurrentPicture(), first);
    // A monitor the pictures do not name (HDMI-A-1 here) shows the first.
    ASSERT_TRUE(hyprland.SetMonitorPictures({{"DP-1", second, {}}, {"DP-9", first, {}}}));
    // The next call names a file that does not exist, which the fake's preload refuses, so nothing
    // is set.
    EXPECT_TRUE(
        test::ReadFile(tools.StateDir() + "/active").contains(("HDMI-A-1 = " + second).toUtf8()));
    // A picture hyprpaper cannot load: nothing is set.
    EXPECT_FALSE(hyprland.SetMonitorPictures(
        {{"DP-1", first, {}}, {"HDMI-A-1", home.cacheHome() + "gone.bmp", {}}}));
}

TEST(SwayCommand, QuotesThePath) {
    EXPECT_EQ(SwayBackground::Command(QStringLiteral("/a b/\"x\"\\;y.jpg")),
              QStringLiteral("output * bg \"/a b/\\\"x\\\"\\\\;y.jpg\" stretch"));
}

TEST(Fehbg, ReadsThePictureBackAsTheShellWould) {
    // Each case is a .fehbg script and the path a shell would pass as the first argument after
    // --bg-scale.
    const struct {
        const char* script;
        const char* picture;
    } cases[] = {
        // feh 3.9 (Debian 12)
        {"#!/bin/sh\nfeh --no-fehbg --bg-scale '/p/it'\"'\"'s x.jpg' \n", "/p/it's x.jpg"},
        {"#!/bin/sh\nfeh --no-fehbg --bg-scale '/p/a \"b\" $x \\y.ppm' \n",
         "/p/a \"b\" $x \\y.ppm"},
        // other quoting a shell reads alike
        {"feh --bg-scale '/p/it'\\''s.jpg'\n", "/p/it's.jpg"},
        {"feh --bg-scale \"/p/a \\\"q\\\" \\$ \\x.jpg\"\n", "/p/a \"q\" $ \\x.jpg"},
        {"feh --bg-scale /p/a\\ b.jpg /p/second.jpg\n", "/p/a b.jpg"},
        {"feh --no-fehbg --bg-scale '/p/--bg-fill x.jpg'\n", "/p/--bg-fill x.jpg"},
        {"#!/bin/sh\n", ""},
        {"feh --bg-scale", ""},
    };
    // Only the first word after --bg-scale counts: a second path is ignored, and a quoted
    // --bg-fill is part of the path. A script with no picture gives an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(X11Background::PictureInFehbg(QString::fromUtf8(c.script)),
                  QString::fromUtf8(c.picture))
            << c.script;
    }
}

// --- the kind of desktop from the session -----------------------------------

TEST(ChooseDesktopKind, FromTheSession) {
    // The fields are the session facts ChooseDesktopKind gets, in the order of its brace
    // initialiser, plus the kind expected.
    struct Case {
        const char* desktop;
        const char* session;
        bool x11;
        bool sandboxed;
        bool swaySocket;
        bool desktopWindow;
        bool hyprland;
        bool backgroundClient; // NIRI_SOCKET, WAYFIRE_SOCKET or LABWC_PID
        bool portal;           // the wallpaper portal answers
        DesktopKind kind;
    };
    // Precedence the cases pin down: a named desktop wins over sway, Hyprland and layer-shell
    // markers. A sandbox turns GNOME into the portal. The portal wins over the X11 root window and
    // unknown desktops, but not over Plasma. A desktop window with no known desktop gives Unknown,
    // because a picture on the root window would stay hidden.
    const Case cases[] = {
        {"GNOME", "wayland", false, false, false, false, false, false, false, DesktopKind::Gnome},
        {"ubuntu:GNOME", "x11", true, false, false, false, false, false, false, DesktopKind::Gnome},
        {"Budgie:GNOME", "x11", true, false, false, false, false, false, false, DesktopKind::Gnome},
        {"Unity", "x11", true, false, false, false, false, false, false, DesktopKind::Gnome},
        // Pantheon's window manager reads GNOME's keys
        {"Pantheon", "x11", true, false, false, true, false, false, false, DesktopKind::Gnome},
        {"X-Cinnamon", "x11", true, false, false, false, false, false, false,
         DesktopKind::Cinnamon},
        {"MATE", "x11", true, false, false, false, false, false, false, DesktopKind::Mate},
        {"XFCE", "x11", true, false, false, true, false, false, false, DesktopKind::Xfce},
        {"KDE", "wayland", false, false, false, false, false, false, false, DesktopKind::Plasma},
        {"LXQt", "x11", true, false, false, true, false, false, false, DesktopKind::LXQt},
        {"sway", "wayland", false, false, false, false, false, false, false, DesktopKind::Sway},
        {"GNOME", "wayland", false, true, false, false, false, false, false, DesktopKind::Portal},
        {"", "x11", true, false, false, false, false, false, false, DesktopKind::X11},
        {"i3", "x11", true, false, false, false, false, false, false, DesktopKind::X11},
        // the wlroots family beyond sway, from XDG_CURRENT_DESKTOP or a marker
        {"Hyprland", "wayland", true, false, false, false, false, false, false,
         DesktopKind::Hyprland},
        {"", "wayland", false, false, false, false, true, false, false, DesktopKind::Hyprland},
        {"river", "wayland", false, false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"niri", "wayland", false, false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"Wayfire", "wayland", true, false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"", "wayland", false, false, false, false, false, true, false,
         DesktopKind::BackgroundClient},
        {"", "x11", true, false, false, false, false, true, false, DesktopKind::BackgroundClient},
        {"GNOME", "wayland", false, false, false, false, true, true, false, DesktopKind::Gnome},
        {"", "tty", false, false, false, false, false, false, false, DesktopKind::Unknown},
        // sway 1.7 names no desktop; its children get SWAYSOCK
        {"", "wayland", false, false, true, false, false, false, false, DesktopKind::Sway},
        {"", "", true, false, true, false, false, false, false, DesktopKind::Sway},
        {"GNOME", "wayland", false, false, true, false, false, false, false, DesktopKind::Gnome},
        // labwc names itself and wlroots; wlroots alone still means a layer shell
        {"labwc:wlroots", "wayland", false, false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"wlroots", "wayland", true, false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"LXDE", "x11", true, false, false, true, false, false, false, DesktopKind::Lxde},
        {"Deepin", "x11", true, false, false, true, false, false, false, DesktopKind::Deepin},
        {"DDE", "wayland", false, false, false, false, false, false, false, DesktopKind::Deepin},
        {"COSMIC", "wayland", false, false, false, false, false, false, true, DesktopKind::Cosmic},
        // desktops that paint their background with no way in for a picture
        {"Enlightenment", "x11", true, false, false, false, false, false, false,
         DesktopKind::Unknown},
        {"TDE", "x11", true, false, false, false, false, false, false, DesktopKind::Unknown},
        {"Trinity", "x11", true, false, false, false, false, false, false, DesktopKind::Unknown},
        // no known desktop, but a desktop window covers the root window
        {"", "x11", true, false, false, true, false, false, false, DesktopKind::Unknown},
        {"openbox", "x11", true, false, false, true, false, false, false, DesktopKind::Unknown},
        // the wallpaper portal where it answers, before the root window
        {"openbox", "x11", true, false, false, true, false, false, true, DesktopKind::Portal},
        {"i3", "x11", true, false, false, false, false, false, true, DesktopKind::Portal},
        {"Enlightenment", "x11", true, false, false, false, false, false, true,
         DesktopKind::Portal},
        {"", "wayland", false, false, false, false, false, false, true, DesktopKind::Portal},
        {"KDE", "wayland", false, false, false, false, false, false, true, DesktopKind::Plasma},
    };
    for (const Case& c : cases) {
        // The message names the fields that most often tell cases apart, so a failing row can be
        // found.
        EXPECT_EQ(ChooseDesktopKind({c.desktop, c.session, c.x11, c.sandboxed, c.swaySocket,
                                     c.desktopWindow, c.hyprland, c.backgroundClient, c.portal}),
                  c.kind)
            << c.desktop << " " << c.session << " sway " << c.swaySocket << " window "
            << c.desktopWindow;
    }
}

// --- Plasma through a fake plasmashell on the bus ---------------------------

class FakePlasmaShell : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    // Every script received, in order, in both modes.
    QStringList scripts;
    // The reply returned as is when no screens are set.
    QString output;
    // When set, scripts run in a JavaScript engine against desktops on these
    // screens (as plasmashell's scripting gives them: containments with a
    // screen number and their config, screenGeometry by number); the output
    // is what they print.
    QList<QRect> screens;

public Q_SLOTS:
    // With no screens it only records the script and returns the canned output. Otherwise it runs
    // the script in one JavaScript engine and returns what the script printed, or "error" and the
    // message when it throws.
    QString evaluateScript(const QString& script) {
        scripts << script;
        if (screens.isEmpty()) {
            return output;
        }
        // The engine is built once, so the config one script writes is still there when a later
        // read script runs.
        if (!engine_) {
            engine_ = std::make_unique<QJSEngine>();
            QString setup = QStringLiteral(R"(
var out = "";
function print(text) { out += text; }
var geometries = [];
var shell = [];
function desktops() { return shell; }
function screenGeometry(n) { return geometries[n]; }
function desktop(id, screen) {
    return { id: id, screen: screen, wallpaperPlugin: "org.kde.image", config: {},
             currentConfigGroup: [],
             writeConfig: function(k, v) { this.config[k] = v; },
             readConfig: function(k) { return this.config[k] === undefined ? "" : this.config[k]; },
             reloadConfig: function() {} };
})");
            for (int i = 0; i < screens.size(); ++i) {
                const QRect& r = screens[i];
                // Screen i gets containment id i+1 on screen number i. For example, two screens
                // give containments 1 and 2, with geometries looked up by number.
                setup += QStringLiteral("geometries.push({x:%1,y:%2,width:%3,height:%4});"
                                        "shell.push(desktop(%5, %6));")
                             .arg(r.x())
                             .arg(r.y())
                             .arg(r.width())
                             .arg(r.height())
                             .arg(i + 1)
                             .arg(i);
            }
            // A containment on no screen (a removed monitor's).
            setup += QStringLiteral("shell.push(desktop(9, -1));");
            // Containment 9 on screen -1 stands for a removed monitor's desktop. The backend must
            // still give it a picture.
            engine_->evaluate(setup);
        }
        // out is cleared before each script, so the reply holds only that script's prints.
        engine_->evaluate(QStringLiteral("out = \"\";"));
        const QJSValue result = engine_->evaluate(script);
        if (result.isError()) {
            return QStringLiteral("error ") + result.toString();
        }
        return engine_->globalObject().property(QStringLiteral("out")).toString();
    }

private:
    std::unique_ptr<QJSEngine> engine_;
};

class PlasmaTest : public TempHomeTest {
protected:
    void SetUp() override {
        auto bus = QDBusConnection::sessionBus();
        // Owning the name and exporting every slot at /PlasmaShell lets the backend call
        // evaluateScript over the session bus. TearDown releases both for the next test.
        ASSERT_TRUE(bus.registerService("org.kde.plasmashell"));
        ASSERT_TRUE(bus.registerObject("/PlasmaShell", &shell_, QDBusConnection::ExportAllSlots));
    }
    void TearDown() override {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/PlasmaShell");
        bus.unregisterService("org.kde.plasmashell");
    }
    FakePlasmaShell shell_;
};

TEST_F(PlasmaTest, WritesImageAndFillModeThroughAScriptAndReadsBack) {
    const QString path = home_.cacheHome() + "a \"b\"\n.jpg";
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // The read-back reply lists each containment as "image <id> <url>". Both containments show the
    // new URL here, so the set counts as success.
    shell_.output = "image 1 " + url + "\nimage 7 " + url + "\n";
    PlasmaBackground plasma;
    EXPECT_TRUE(plasma.SetPicture(path));
    ASSERT_EQ(shell_.scripts.size(), 1);
    // One entry with an empty monitor name: the same picture for every containment.
    EXPECT_EQ(shell_.scripts[0], PlasmaBackground::SetScript({{"", path, {}}}));
    EXPECT_TRUE(shell_.scripts[0].startsWith("var pictures = [{\"url\":\"" + url + "\""));
    // The script is checked to write FillMode 0 into each desktop's config.
    EXPECT_TRUE(shell_.scripts[0].contains("d.writeConfig(\"FillMode\", 0)"));
    EXPECT_EQ(plasma.CurrentPicture(), path);
}

// Each screen's containment gets the picture made for the screen at its
// place; a containment on no screen gets the first. The script runs in a
// JavaScript engine as plasmashell would run it.
TEST_F(PlasmaTest, EachScreenContainmentGetsItsOwnPicture) {
    // Two screens side by side: containment 1 at (0,0) and containment 2 at (1920,0).
    shell_.screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QString first = home_.cacheHome() + "wallpaper.bmp";
    const QString second = home_.cacheHome() + "wallpaper-m1 'x\".bmp";
    PlasmaBackground plasma;
    EXPECT_EQ(plasma.Layout(), MonitorLayout::PerMonitor);
    // Pictures are matched to containments by the position of each screen's geometry, not by
    // output name. The second name holds both quote kinds to test quoting inside the script.
    ASSERT_TRUE(plasma.SetMonitorPictures(
        {{"eDP-1", first, QPoint(0, 0)}, {"HDMI-1", second, QPoint(1920, 0)}}));
    const QString shown = shell_.evaluateScript(PlasmaBackground::ReadScript());
    const auto url = [](const QString& path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    };
    // Containment 1 (at 0,0) gets first, containment 2 (at 1920,0) gets second, and containment 9
    // on no screen falls back to first.
    EXPECT_EQ(shown, "image 1 " + url(first) + "\nimage 2 " + url(second) + "\nimage 9 " +
                         url(first) + "\n");
    EXPECT_EQ(plasma.CurrentPicture(), first);
    // The screens swapped places since: the read-back finds each containment
    // holding the picture of the screen now at its place.
    ASSERT_TRUE(plasma.SetMonitorPictures(
        {{"HDMI-1", second, QPoint(0, 0)}, {"eDP-1", first, QPoint(1920, 0)}}));
    EXPECT_TRUE(shell_.evaluateScript(PlasmaBackground::ReadScript())
                    .startsWith("image 1 " + url(second) + "\nimage 2 " + url(first)));
}

TEST_F(PlasmaTest, DesktopThatCannotShowItIsNotSuccess) {
    const QString path = home_.cacheHome() + "a.jpg";
    const QString url = QUrl::fromLocalFile(path).toString();
    for (const QString& output :
         {QString("image 1 " + url + "\nplugin 2 org.kde.slideshow\n"), QString("locked\n"),
          QString("image 1 file:///old.jpg\n"), QString()}) {
        shell_.output = output;
        EXPECT_FALSE(PlasmaBackground().SetPicture(path)) << output.toStdString();
    }
}

TEST(PlasmaNoShell, NoPlasmaShellOnTheBusIsNotSuccess) {
    test::TempHome home;
    // No service owns the plasmashell name here, so the call fails and SetPicture returns false.
    EXPECT_FALSE(PlasmaBackground().SetPicture(home.cacheHome() + "a.jpg"));
}

// --- Deepin through a fake dde-daemon on the bus ----------------------------

class FakeDdeDisplay : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.deepin.daemon.Display")
public:
    // The outputs the backend iterates; an empty list means there are no monitors to set.
    QStringList outputs{"eDP-1", "HDMI-1"};

public Q_SLOTS:
    QStringList ListOutputNames() { return outputs; }
};

class FakeDdeAppearance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.deepin.daemon.Appearance")
public:
    // Filled by SetMonitorBackground as a file URI, so the backend's read-back must turn the URI
    // back into a path.
    QMap<QString, QString> shown; // monitor -> file URI, as the daemon answers
    QStringList calls;
    bool keepOld = false; // the daemon ignores the picture

public Q_SLOTS:
    // Records each call as "<monitor> <path>". With keepOld set, the picture is left unchanged, as
    // a daemon that ignores it would.
    void SetMonitorBackground(const QString& monitor, const QString& file) {
        calls << monitor + " " + file;
        if (!keepOld) {
            shown[monitor] = QUrl::fromLocalFile(file).toString();
        }
    }
    // Returns an empty string for a monitor never set.
    QString GetCurrentWorkspaceBackgroundForMonitor(const QString& monitor) {
        return shown.value(monitor);
    }
};

class DeepinTest : public TempHomeTest {
protected:
    void SetUp() override {
        auto bus = QDBusConnection::sessionBus();
        // Two services and objects are registered: Display for listing outputs, Appearance for
        // setting and reading backgrounds.
        ASSERT_TRUE(bus.registerService("com.deepin.daemon.Appearance"));
        ASSERT_TRUE(bus.registerService("com.deepin.daemon.Display"));
        ASSERT_TRUE(bus.registerObject("/com/deepin/daemon/Appearance", &appearance_,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerObject("/com/deepin/daemon/Display", &display_,
                                       QDBusConnection::ExportAllSlots));
    }
    void TearDown() override {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/com/deepin/daemon/Appearance");
        bus.unregisterObject("/com/deepin/daemon/Display");
        bus.unregisterService("com.deepin.daemon.Appearance");
        bus.unregisterService("com.deepin.daemon.Display");
    }
    FakeDdeAppearance appearance_;
    FakeDdeDisplay display_;
};

TEST_F(DeepinTest, EveryMonitorTakesThePictureAndReadsBack) {
    const QString path = home_.cacheHome() + "it's a \"w\" ü.jpg";
    DeepinBackground deepin;
    EXPECT_TRUE(deepin.SetPicture(path));
    // One call per output in the order the daemon lists them, each passing the plain path, not a
    // URI.
    EXPECT_EQ(appearance_.calls, (QStringList{"eDP-1 " + path, "HDMI-1 " + path}));
    EXPECT_EQ(deepin.CurrentPicture(), path);

    // One monitor now shows another picture, so there is no single picture to report.
    appearance_.shown["HDMI-1"] = "file:///other.jpg";
    EXPECT_TRUE(deepin.CurrentPicture().isEmpty()); // no one picture on every monitor

    // The daemon keeps the old picture, so the read-back does not match and SetPicture fails.
    appearance_.keepOld = true;
    EXPECT_FALSE(deepin.SetPicture(home_.cacheHome() + "b.jpg"));
    // With no outputs nothing can be set, which counts as failure.
    display_.outputs.clear();
    EXPECT_FALSE(deepin.SetPicture(path));
}

TEST(DeepinNoDaemon, NoDaemonOnTheBusIsNotSuccess) {
    test::TempHome home;
    EXPECT_FALSE(DeepinBackground().SetPicture(home.cacheHome() + "a.jpg"));
}

// --- COSMIC through cosmic-bg's settings files -------------------------------

TEST_F(TempHomeTest, CosmicWritesTheAllEntryAndReadsItBack) {
    CosmicBackground cosmic;
    // The second path has a quote, double quotes, a backslash, a non-ASCII letter and a newline,
    // to test the RON string escaping.
    for (const QString& path :
         {home_.cacheHome() + "a.jpg", home_.cacheHome() + "it's \"q\" \\ ü\n.jpg"}) {
        ASSERT_TRUE(cosmic.SetPicture(path));
        EXPECT_EQ(cosmic.CurrentPicture(), path);
    }
    // cosmic-bg's settings live as one file per key under this folder in the config home.
    const QString folder = home_.configHome() + "cosmic/com.system76.CosmicBackground/v1/";
    EXPECT_EQ(test::ReadFile(folder + "same-on-all"), QByteArray("true"));
    const QString all = QString::fromUtf8(test::ReadFile(folder + "all"));
    EXPECT_TRUE(all.contains("output: \"all\","));
    EXPECT_TRUE(all.contains("scaling_mode: Stretch,"));
    const QString ron = "Path(\"" + home_.cacheHome() + "it's \\\"q\\\" \\\\ ü\\n.jpg\")";
    EXPECT_TRUE(all.contains(ron)) << all.toStdString();
    // Per-output backgrounds leave "all" unshown.
    test::WriteFile(folder + "same-on-all", "false");
    EXPECT_TRUE(cosmic.CurrentPicture().isEmpty());
}

// --- the wallpaper portal through a fake portal on the bus ------------------

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")
    Q_PROPERTY(uint version READ version)
public:
    // The interface version the backend can read through the exported property.
    [[nodiscard]] uint version() const { return 1; }
    // The code sent in the Response signal: 0 for success, any other value for a refusal.
    uint response = 0;
    bool answer = true; // false: the request never ends
    QByteArray received;
    QVariantMap options;

public Q_SLOTS:
    // Reads the picture through the passed file descriptor and keeps the options. It then derives
    // the request path from the caller's unique name and handle_token. For example, sender :1.42
    // with token t1 gives /org/freedesktop/portal/desktop/request/1_42/t1.
    QDBusObjectPath SetWallpaperFile(const QString&, const QDBusUnixFileDescriptor& fd,
                                     const QVariantMap& opts, const QDBusMessage& msg) {
        QFile file;
        if (file.open(fd.fileDescriptor(), QIODevice::ReadOnly)) {
            received = file.readAll();
        }
        options = opts;
        QString sender = msg.service().mid(1);
        sender.replace('.', '_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                             opts.value("handle_token").toString();
        // The Response goes out before the method's reply. A caller only sees it if it subscribed
        // to that predicted path before calling.
        if (answer) {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            signal << response << QVariantMap();
            QDBusConnection::sessionBus().send(signal);
        }
        return QDBusObjectPath(path);
    }
};

class PortalTest : public TempHomeTest {
protected:
    void SetUp() override {
        auto bus = QDBusConnection::sessionBus();
        // The portal's well-known name and object path, with slots and the version property
        // exported. TearDown removes both for the next test.
        ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/portal/desktop", &portal_,
                                       QDBusConnection::ExportAllSlots |
                                           QDBusConnection::ExportAllProperties));
    }
    void TearDown() override {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/org/freedesktop/portal/desktop");
        bus.unregisterService("org.freedesktop.portal.Desktop");
    }
    // SetPicture on another thread while this one serves the fake portal.
    bool SetOnWorker(const QString& path, int timeoutMs = 5000) {
        bool took = false;
        // SetPicture blocks its own thread. The fake portal is served by this thread's event loop,
        // which finished.wait keeps running, so the calls are answered.
        std::unique_ptr<QThread> worker(
            QThread::create([&] { took = PortalBackground(timeoutMs).SetPicture(path); }));
        QSignalSpy finished(worker.get(), &QThread::finished);
        worker->start();
        EXPECT_TRUE(finished.wait(15000));
        // Joins the thread before the unique_ptr destroys it and before took is read.
        worker->wait();
        return took;
    }
    FakePortal portal_;
};

TEST_F(PortalTest, HandsTheFileOverAndWaitsForTheResponse) {
    const QString path = home_.cacheHome() + "w.jpg";
    ASSERT_TRUE(test::WriteFile(path, "picture bytes"));
    // The portal receives the file's bytes through the descriptor, asked to set the background
    // without a preview.
    EXPECT_TRUE(SetOnWorker(path));
    EXPECT_EQ(portal_.received, QByteArray("picture bytes"));
    EXPECT_EQ(portal_.options.value("set-on").toString(), QStringLiteral("background"));
    EXPECT_FALSE(portal_.options.value("show-preview").toBool());

    portal_.response = 1; // the user or the desktop refused
    EXPECT_FALSE(SetOnWorker(path));

    // No Response ever comes, so the 300 ms time-out ends the wait and the result is failure.
    portal_.answer = false; // no Response: the wait ends at the time-out
    EXPECT_FALSE(SetOnWorker(path, 300));
}

// The portal is offered only while its Wallpaper interface answers; asked on
// a worker, as the wallpaper workers ask it.
TEST_F(PortalTest, OfferedWhileItsInterfaceAnswers) {
    // Asked on a worker thread so this thread's event loop can answer the bus call from the fake
    // portal.
    const auto offered = [] {
        bool answer = false;
        std::unique_ptr<QThread> worker(QThread::create([&] { answer = PortalOffersWallpaper(); }));
        QSignalSpy finished(worker.get(), &QThread::finished);
        worker->start();
        EXPECT_TRUE(finished.wait(15000));
        worker->wait();
        return answer;
    };
    EXPECT_TRUE(offered());
    // The name is still owned but no object answers at the path, which must already count as not
    // offered.
    QDBusConnection::sessionBus().unregisterObject("/org/freedesktop/portal/desktop");
    EXPECT_FALSE(offered());
    // With the name released as well, there is no portal service at all.
    QDBusConnection::sessionBus().unregisterService("org.freedesktop.portal.Desktop");
    EXPECT_FALSE(offered());
}

} // namespace
} // namespace zarvelo::platform

#include "desktopbackground_test.moc"
