#include "platform/desktopbackground.h"

#include "platform/cosmicbackground.h"
#include "platform/debuglog.h"
#include "platform/deepinbackground.h"
#include "platform/gsettingsbackground.h"
#include "platform/hyprlandbackground.h"
#include "platform/lxdebackground.h"
#include "platform/lxqtbackground.h"
#include "platform/plasmabackground.h"
#include "platform/portalbackground.h"
#include "platform/swaybackground.h"
#include "platform/swaybgbackground.h"
#include "platform/unsupportedbackground.h"
#include "platform/x11background.h"
#include "platform/x11desktopwindow.h"
#include "platform/xfcebackground.h"

#include <QFile>
#include <QStringList>

namespace zarvelo::platform {

namespace {
std::optional<DesktopKind> KindOfName(const QString& name) {
    const QString n = name.trimmed().toLower();
    // Pantheon's window manager draws the background from GNOME's keys.
    if (n == QLatin1String("gnome") || n == QLatin1String("gnome-classic") ||
        n == QLatin1String("gnome-flashback") || n == QLatin1String("unity") ||
        n == QLatin1String("budgie") || n == QLatin1String("budgie-desktop") ||
        n == QLatin1String("pantheon")) {
        return DesktopKind::Gnome;
    }
    if (n == QLatin1String("x-cinnamon") || n == QLatin1String("cinnamon")) {
        return DesktopKind::Cinnamon;
    }
    if (n == QLatin1String("mate")) {
        return DesktopKind::Mate;
    }
    if (n == QLatin1String("xfce")) {
        return DesktopKind::Xfce;
    }
    if (n == QLatin1String("kde")) {
        return DesktopKind::Plasma;
    }
    if (n == QLatin1String("lxqt")) {
        return DesktopKind::LXQt;
    }
    if (n == QLatin1String("sway")) {
        return DesktopKind::Sway;
    }
    if (n == QLatin1String("lxde")) {
        return DesktopKind::Lxde;
    }
    if (n == QLatin1String("deepin") || n == QLatin1String("dde")) {
        return DesktopKind::Deepin;
    }
    if (n == QLatin1String("cosmic")) {
        return DesktopKind::Cosmic;
    }
    if (n == QLatin1String("hyprland")) {
        return DesktopKind::Hyprland;
    }
    // Compositors that leave the background to a client on the layer shell;
    // wlroots gives every compositor built on it that shell.
    if (n == QLatin1String("river") || n == QLatin1String("labwc") ||
        n == QLatin1String("wayfire") || n == QLatin1String("niri") ||
        n == QLatin1String("wlroots")) {
        return DesktopKind::BackgroundClient;
    }
    return std::nullopt;
}

// Desktops whose own program paints the background over the root window,
// where a root-window picture is never seen, and that take no picture file
// from us: Enlightenment shows only its own .edj background files, Trinity's
// desktop has no command for it.
bool PaintsOwnDesktop(const QString& name) {
    static const QStringList painters{
        QStringLiteral("trinity"),
        QStringLiteral("tde"),
        QStringLiteral("enlightenment"),
    };
    return painters.contains(name.trimmed().toLower());
}

// What the names and markers decide; nullopt when they leave it to the
// fallbacks, with paintsOwn set when a desktop that paints its own
// background was named.
std::optional<DesktopKind> KindFromSession(const DesktopEnv& env, bool& paintsOwn) {
    paintsOwn = false;
    if (env.sandboxed) {
        return DesktopKind::Portal;
    }
    for (const QString& name : env.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto kind = KindOfName(name)) {
            return *kind;
        }
        if (PaintsOwnDesktop(name)) {
            paintsOwn = true;
            return std::nullopt;
        }
    }
    if (env.hyprland) {
        return DesktopKind::Hyprland;
    }
    if (env.hasSwaySocket) {
        return DesktopKind::Sway;
    }
    if (env.backgroundClientCompositor) {
        return DesktopKind::BackgroundClient;
    }
    return std::nullopt;
}
} // namespace

DesktopEnv CurrentDesktopEnv() {
    DesktopEnv env;
    env.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    env.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    env.hasX11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    env.sandboxed = QFile::exists(QStringLiteral("/.flatpak-info"));
    env.hasSwaySocket = !qEnvironmentVariableIsEmpty("SWAYSOCK");
    env.hyprland = !qEnvironmentVariableIsEmpty("HYPRLAND_INSTANCE_SIGNATURE");
    env.backgroundClientCompositor = !qEnvironmentVariableIsEmpty("NIRI_SOCKET") ||
                                     !qEnvironmentVariableIsEmpty("WAYFIRE_SOCKET") ||
                                     !qEnvironmentVariableIsEmpty("LABWC_PID");
    env.desktopWindow = env.hasX11Display && HasDesktopWindow();
    bool paintsOwn = false;
    if (!KindFromSession(env, paintsOwn)) {
        env.portalWallpaper = PortalOffersWallpaper();
    }
    return env;
}

DesktopKind ChooseDesktopKind(const DesktopEnv& env) {
    bool paintsOwn = false;
    if (const auto kind = KindFromSession(env, paintsOwn)) {
        return *kind;
    }
    if (env.portalWallpaper) {
        return DesktopKind::Portal;
    }
    if (!paintsOwn && env.hasX11Display && env.sessionType != QLatin1String("wayland") &&
        !env.desktopWindow) {
        return DesktopKind::X11;
    }
    return DesktopKind::Unknown;
}

std::unique_ptr<DesktopBackground> CreateDesktopBackground(DesktopKind kind,
                                                           const QString& desktopName) {
    switch (kind) {
    case DesktopKind::Gnome:
        return MakeGnomeBackground();
    case DesktopKind::Cinnamon:
        return MakeCinnamonBackground();
    case DesktopKind::Mate:
        return MakeMateBackground();
    case DesktopKind::Xfce:
        return std::make_unique<XfceBackground>();
    case DesktopKind::Plasma:
        return std::make_unique<PlasmaBackground>();
    case DesktopKind::LXQt:
        return std::make_unique<LxqtBackground>();
    case DesktopKind::Sway:
        return std::make_unique<SwayBackground>();
    case DesktopKind::Hyprland:
        return std::make_unique<HyprlandBackground>();
    case DesktopKind::BackgroundClient:
        return std::make_unique<SwaybgBackground>();
    case DesktopKind::Deepin:
        return std::make_unique<DeepinBackground>();
    case DesktopKind::Lxde:
        return std::make_unique<LxdeBackground>();
    case DesktopKind::Cosmic:
        return std::make_unique<CosmicBackground>();
    case DesktopKind::Portal:
        return std::make_unique<PortalBackground>();
    case DesktopKind::X11:
        return std::make_unique<X11Background>();
    case DesktopKind::Unknown:
        break;
    }
    return std::make_unique<UnsupportedBackground>(desktopName);
}

std::unique_ptr<DesktopBackground> CreateDesktopBackground() {
    const DesktopEnv env = CurrentDesktopEnv();
    const DesktopKind kind = ChooseDesktopKind(env);
    auto backend = CreateDesktopBackground(kind, env.currentDesktop);
    if (env.currentDesktop.contains(QLatin1String("enlightenment"), Qt::CaseInsensitive)) {
        DebugLog(QStringLiteral("Enlightenment shows only its own .edj background files (made "
                                "with edje_cc); a picture is not converted for it"));
    }
    if (kind == DesktopKind::X11 || kind == DesktopKind::Unknown) {
        DebugLog(QStringLiteral("desktop \"%1\" (session \"%2\") is not recognised%3")
                     .arg(env.currentDesktop, env.sessionType,
                          env.desktopWindow ? QStringLiteral("; a desktop window covers the "
                                                             "root window")
                                            : QString()));
    }
    DebugLog(QStringLiteral("desktop background: %1").arg(backend->Name()));
    return backend;
}

} // namespace zarvelo::platform
