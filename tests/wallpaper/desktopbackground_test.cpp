// The desktop-background backends: GNOME through the real gsettings (keyfile
// backend in the test's home), Plasma and the portal through fake services on
// the session bus, the others through stand-in executables on PATH.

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
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

using test::StandIns;
using test::TempHomeTest;

QString Gsettings(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("gsettings"), args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class GnomeTest : public TempHomeTest {
protected:
    void SetUp() override { qputenv("GSETTINGS_BACKEND", "keyfile"); }
    void TearDown() override { qunsetenv("GSETTINGS_BACKEND"); }
};

TEST_F(GnomeTest, SetsLightAndDarkPictureStretchedAndReadsBack) {
    const auto backend = CreateDesktopBackground(DesktopKind::Gnome);
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    for (const QString& name :
         {QStringLiteral("wallpaper.jpg"), QStringLiteral("my 'pic' ü.jpg")}) {
        const QString path = home_.cacheHome() + name;
        ASSERT_TRUE(backend->SetPicture(path)) << path.toStdString();
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        EXPECT_EQ(GVariantUnquote(Gsettings({"get", schema, "picture-uri"})), uri);
        EXPECT_EQ(GVariantUnquote(Gsettings({"get", schema, "picture-uri-dark"})), uri);
        EXPECT_EQ(Gsettings({"get", schema, "picture-options"}), QStringLiteral("'stretched'"));
        EXPECT_EQ(backend->CurrentPicture(), path);
    }
    EXPECT_TRUE(QFile::exists(home_.configHome() + "glib-2.0/settings/keyfile"));
}

TEST_F(GnomeTest, MissingSchemaIsNotSuccess) {
    GSettingsBackground missing(GSettingsKeys{"test", "org.zarvelo.no.such.schema", "picture-uri",
                                              "", "picture-options", true});
    EXPECT_FALSE(missing.SetPicture(home_.cacheHome() + "a.jpg"));
    EXPECT_TRUE(missing.CurrentPicture().isEmpty());
}

TEST(GVariantText, QuoteAndUnquoteRoundTrip) {
    for (const QString& text : {QString(), QStringLiteral("a'b\\c"), QStringLiteral("ü \"x\"")}) {
        EXPECT_EQ(GVariantUnquote(GVariantQuote(text)), text);
    }
    EXPECT_EQ(GVariantUnquote(QStringLiteral("\"it's\"")), QStringLiteral("it's"));
    EXPECT_FALSE(GVariantUnquote(QStringLiteral("@as []")).has_value());
}

// --- desktops through stand-in tools ---------------------------------------

const char* const kGsettingsStandIn = R"sh(case "$1" in
  get) if [ -f "$STATE/$2.$3" ]; then cat "$STATE/$2.$3"; else echo "''"; fi ;;
  set) printf '%s\n' "$4" > "$STATE/$2.$3" ;;
  list-keys) printf 'picture-uri\npicture-options\npicture-filename\n' ;;
esac)sh";

const char* const kXfconfStandIn = R"sh(key() { echo "$STATE/xf$(echo "$1" | tr / _)"; }
prop=""; val=""; set_=""; list=""
while [ $# -gt 0 ]; do
  case "$1" in -p) prop="$2"; shift ;; -s) val="$2"; set_=1; shift ;; -l) list=1 ;; esac
  shift
done
if [ -n "$list" ]; then cat "$STATE/props" 2>/dev/null; exit 0; fi
if [ -n "$set_" ]; then printf '%s\n' "$val" > "$(key "$prop")"; exit 0; fi
if [ -f "$(key "$prop")" ]; then cat "$(key "$prop")"; else exit 1; fi)sh";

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

#define HYPR "hyprctl [hyprpaper] "
#define HYPR_SET                                                                                   \
    HYPR "[preload] [%P]", "hyprctl [-j] [monitors]", HYPR "[wallpaper] [DP-1,%P]",                \
        HYPR "[wallpaper] [HDMI-A-1,%P]", HYPR "[wallpaper] [,%P]", HYPR "[unload] [all]"

struct ToolCase {
    const char* name;
    DesktopKind kind;
    const char* tool;
    const char* body;
    const char* xfceProps; // written to $STATE/props for xfconf-query -l
    bool took;
    // expected calls; %P is the picture path, %U its URI, %QP and %QU the
    // same in GVariant quotes, %S the sway command
    std::vector<const char*> calls;
};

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
    test::WriteFile(tools_.StateDir() + "/props", QByteArray(c.xfceProps));
    const QString path = home_.cacheHome() + "it's a \"wall\" paper \\1.jpg";
    ASSERT_TRUE(test::WriteFile(path, "picture"));

    const auto backend = CreateDesktopBackground(c.kind, QStringLiteral("Test"));
    EXPECT_EQ(backend->SetPicture(path), c.took);

    QStringList expected;
    for (const char* call : c.calls) {
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        expected << QString::fromUtf8(call)
                        .replace("%QU", GVariantQuote(uri))
                        .replace("%QP", GVariantQuote(path))
                        .replace("%U", uri)
                        .replace("%S", SwayBackground::Command(path))
                        .replace("%P", path);
    }
    EXPECT_EQ(tools_.Calls(), expected);
    if (c.took && c.kind != DesktopKind::Sway) {
        EXPECT_EQ(backend->CurrentPicture(), path);
    }
    if (c.took && c.kind == DesktopKind::LXQt) {
        // The mode lasts: pcmanfm-qt reads it when it starts again.
        QSettings settings(LxqtBackground::SettingsFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value("Desktop/WallpaperMode").toString(), QStringLiteral("stretch"));
        EXPECT_EQ(settings.value("Desktop/Wallpaper").toString(), path);
    }
}

const char* const kTwoMonitorsTwoWorkspaces =
    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
    "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
    "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
    "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"
    "/backdrop/single-workspace-mode\n";

#define XF "xfconf-query [-c] [xfce4-desktop] "
#define XF_SET(base)                                                                               \
    XF "[-p] [" base "/image-style] [-n] [-t] [int] [-s] [3]",                                     \
        XF "[-p] [" base "/last-image] [-n] [-t] [string] [-s] [%P]",                              \
        XF "[-p] [" base "/last-image]"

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
                 kXfconfStandIn,
                 kTwoMonitorsTwoWorkspaces,
                 true,
                 {XF "[-l]", XF_SET("/backdrop/screen0/monitorHDMI-1/workspace0"),
                  XF_SET("/backdrop/screen0/monitorHDMI-1/workspace1"),
                  XF_SET("/backdrop/screen0/monitoreDP-1/workspace0"),
                  XF_SET("/backdrop/screen0/monitoreDP-1/workspace1")}},
        ToolCase{"XfceWithoutBackdropProperty",
                 DesktopKind::Xfce,
                 "xfconf-query",
                 kXfconfStandIn,
                 "/backdrop/single-workspace-mode\n",
                 false,
                 {XF "[-l]"}},
        ToolCase{"XfconfMissing", DesktopKind::Xfce, "other", "", "", false, {}},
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

TEST(SwayCommand, QuotesThePath) {
    EXPECT_EQ(SwayBackground::Command(QStringLiteral("/a b/\"x\"\\;y.jpg")),
              QStringLiteral("output * bg \"/a b/\\\"x\\\"\\\\;y.jpg\" stretch"));
}

TEST(Fehbg, ReadsThePictureBackAsTheShellWould) {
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
    for (const auto& c : cases) {
        EXPECT_EQ(X11Background::PictureInFehbg(QString::fromUtf8(c.script)),
                  QString::fromUtf8(c.picture))
            << c.script;
    }
}

// --- the kind of desktop from the session -----------------------------------

TEST(ChooseDesktopKind, FromTheSession) {
    struct Case {
        const char* desktop;
        const char* session;
        bool x11;
        bool sandboxed;
        bool swaySocket;
        bool desktopWindow;
        bool hyprland;
        bool backgroundClient; // NIRI_SOCKET, WAYFIRE_SOCKET or LABWC_PID
        DesktopKind kind;
    };
    const Case cases[] = {
        {"GNOME", "wayland", false, false, false, false, false, false, DesktopKind::Gnome},
        {"ubuntu:GNOME", "x11", true, false, false, false, false, false, DesktopKind::Gnome},
        {"Budgie:GNOME", "x11", true, false, false, false, false, false, DesktopKind::Gnome},
        {"Unity", "x11", true, false, false, false, false, false, DesktopKind::Gnome},
        // Pantheon's window manager reads GNOME's keys
        {"Pantheon", "x11", true, false, false, true, false, false, DesktopKind::Gnome},
        {"X-Cinnamon", "x11", true, false, false, false, false, false, DesktopKind::Cinnamon},
        {"MATE", "x11", true, false, false, false, false, false, DesktopKind::Mate},
        {"XFCE", "x11", true, false, false, true, false, false, DesktopKind::Xfce},
        {"KDE", "wayland", false, false, false, false, false, false, DesktopKind::Plasma},
        {"LXQt", "x11", true, false, false, true, false, false, DesktopKind::LXQt},
        {"sway", "wayland", false, false, false, false, false, false, DesktopKind::Sway},
        {"GNOME", "wayland", false, true, false, false, false, false, DesktopKind::Portal},
        {"", "x11", true, false, false, false, false, false, DesktopKind::X11},
        {"i3", "x11", true, false, false, false, false, false, DesktopKind::X11},
        // the wlroots family beyond sway, from XDG_CURRENT_DESKTOP or a marker
        {"Hyprland", "wayland", true, false, false, false, false, false, DesktopKind::Hyprland},
        {"", "wayland", false, false, false, false, true, false, DesktopKind::Hyprland},
        {"river", "wayland", false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"niri", "wayland", false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"Wayfire", "wayland", true, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"", "wayland", false, false, false, false, false, true, DesktopKind::BackgroundClient},
        {"", "x11", true, false, false, false, false, true, DesktopKind::BackgroundClient},
        {"GNOME", "wayland", false, false, false, false, true, true, DesktopKind::Gnome},
        {"", "tty", false, false, false, false, false, false, DesktopKind::Unknown},
        // sway 1.7 names no desktop; its children get SWAYSOCK
        {"", "wayland", false, false, true, false, false, false, DesktopKind::Sway},
        {"", "", true, false, true, false, false, false, DesktopKind::Sway},
        {"GNOME", "wayland", false, false, true, false, false, false, DesktopKind::Gnome},
        // labwc names itself and wlroots; wlroots alone still means a layer shell
        {"labwc:wlroots", "wayland", false, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        {"wlroots", "wayland", true, false, false, false, false, false,
         DesktopKind::BackgroundClient},
        // desktops that paint their background in a window of their own
        {"LXDE", "x11", true, false, false, false, false, false, DesktopKind::Unknown},
        {"Deepin", "x11", true, false, false, false, false, false, DesktopKind::Unknown},
        {"Enlightenment", "x11", true, false, false, false, false, false, DesktopKind::Unknown},
        {"TDE", "x11", true, false, false, false, false, false, DesktopKind::Unknown},
        {"Trinity", "x11", true, false, false, false, false, false, DesktopKind::Unknown},
        // no known desktop, but a desktop window covers the root window
        {"", "x11", true, false, false, true, false, false, DesktopKind::Unknown},
        {"openbox", "x11", true, false, false, true, false, false, DesktopKind::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDesktopKind({c.desktop, c.session, c.x11, c.sandboxed, c.swaySocket,
                                     c.desktopWindow, c.hyprland, c.backgroundClient}),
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
    QStringList scripts;
    QString output;

public Q_SLOTS:
    QString evaluateScript(const QString& script) {
        scripts << script;
        return output;
    }
};

class PlasmaTest : public TempHomeTest {
protected:
    void SetUp() override {
        auto bus = QDBusConnection::sessionBus();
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
    shell_.output = "image 1 " + url + "\nimage 7 " + url + "\n";
    PlasmaBackground plasma;
    EXPECT_TRUE(plasma.SetPicture(path));
    ASSERT_EQ(shell_.scripts.size(), 1);
    EXPECT_EQ(shell_.scripts[0], PlasmaBackground::SetScript(url));
    EXPECT_TRUE(shell_.scripts[0].startsWith("var url = \"" + url + "\";"));
    EXPECT_TRUE(shell_.scripts[0].contains("d.writeConfig(\"FillMode\", 0)"));
    EXPECT_EQ(plasma.CurrentPicture(), path);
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
    EXPECT_FALSE(PlasmaBackground().SetPicture(home.cacheHome() + "a.jpg"));
}

// --- the wallpaper portal through a fake portal on the bus ------------------

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")
public:
    uint response = 0;
    bool answer = true; // false: the request never ends
    QByteArray received;
    QVariantMap options;

public Q_SLOTS:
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
        ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/portal/desktop", &portal_,
                                       QDBusConnection::ExportAllSlots));
    }
    void TearDown() override {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/org/freedesktop/portal/desktop");
        bus.unregisterService("org.freedesktop.portal.Desktop");
    }
    // SetPicture on another thread while this one serves the fake portal.
    bool SetOnWorker(const QString& path, int timeoutMs = 5000) {
        bool took = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { took = PortalBackground(timeoutMs).SetPicture(path); }));
        QSignalSpy finished(worker.get(), &QThread::finished);
        worker->start();
        EXPECT_TRUE(finished.wait(15000));
        worker->wait();
        return took;
    }
    FakePortal portal_;
};

TEST_F(PortalTest, HandsTheFileOverAndWaitsForTheResponse) {
    const QString path = home_.cacheHome() + "w.jpg";
    ASSERT_TRUE(test::WriteFile(path, "picture bytes"));
    EXPECT_TRUE(SetOnWorker(path));
    EXPECT_EQ(portal_.received, QByteArray("picture bytes"));
    EXPECT_EQ(portal_.options.value("set-on").toString(), QStringLiteral("background"));
    EXPECT_FALSE(portal_.options.value("show-preview").toBool());

    portal_.response = 1; // the user or the desktop refused
    EXPECT_FALSE(SetOnWorker(path));

    portal_.answer = false; // no Response: the wait ends at the time-out
    EXPECT_FALSE(SetOnWorker(path, 300));
}

} // namespace
} // namespace zarvelo::platform

#include "desktopbackground_test.moc"
