#pragma once

// The desktop-background service: shows a picture file as the desktop
// background, stretched, and tells what the desktop shows. One implementation
// per kind of desktop; CreateDesktopBackground picks it from the session.
//
// Thread contract: an instance is used by one thread at a time (the viewer
// uses it on the GUI thread only). Implementations keep no state between calls
// except what the desktop itself holds, so reading back always asks the
// desktop.

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

namespace zarvelo::platform {

// One monitor's own picture: the monitor's connector name as the desktop and
// the window system call it ("HDMI-1", "eDP-1"), the picture file made at
// that monitor's size, and the monitor's top-left corner on the desktop in
// logical coordinates (for desktops that tell screens apart by place only).
struct MonitorPicture {
    QString monitor;
    QString path;
    QPoint origin;
};

// How a desktop shows pictures on several monitors.
enum class MonitorLayout {
    OnePicture, // one picture stretched on every monitor
    PerMonitor, // each monitor its own picture (SetMonitorPictures)
    Spanned,    // one picture spanning all monitors (SetSpannedPicture)
};

class DesktopBackground {
public:
    virtual ~DesktopBackground() = default;

    // Short name for the log ("GNOME", "XFCE" ...).
    [[nodiscard]] virtual QString Name() const = 0;
    // Shows the picture file at path on every screen (and both the light and
    // the dark picture where the desktop has both), stretched. Reads the
    // desktop's value back afterwards: true only when the desktop now names
    // path. Every reason for false is logged.
    [[nodiscard]] virtual bool SetPicture(const QString& path) = 0;
    // The local path of the picture the desktop shows; empty when the desktop
    // shows none or cannot tell.
    [[nodiscard]] virtual QString CurrentPicture() = 0;

    // What the desktop can show on several monitors.
    [[nodiscard]] virtual MonitorLayout Layout() const { return MonitorLayout::OnePicture; }
    // PerMonitor desktops: shows each monitor its picture; a monitor of the
    // desktop that pictures does not name gets the first picture. Reads each
    // monitor back: true only when every one names its picture.
    [[nodiscard]] virtual bool SetMonitorPictures(const std::vector<MonitorPicture>& pictures) {
        return !pictures.empty() && SetPicture(pictures.front().path);
    }
    // Spanned desktops: shows path as one picture over all monitors.
    [[nodiscard]] virtual bool SetSpannedPicture(const QString& path) { return SetPicture(path); }
};

enum class DesktopKind {
    Gnome,
    Cinnamon,
    Mate,
    Xfce,
    Plasma,
    LXQt,
    Sway,
    Hyprland,
    BackgroundClient, // a Wayland compositor without a background of its own
    Deepin,
    Lxde,
    Cosmic,
    Portal,
    X11,
    Unknown
};

// What the factory looks at, taken from the process environment by
// CurrentDesktopEnv and given explicitly by tests.
struct DesktopEnv {
    QString currentDesktop; // XDG_CURRENT_DESKTOP, e.g. "ubuntu:GNOME"
    QString sessionType;    // XDG_SESSION_TYPE: "x11", "wayland", ...
    bool hasX11Display = false;
    bool sandboxed = false;     // running inside a Flatpak sandbox
    bool hasSwaySocket = false; // SWAYSOCK is set: a sway session
    bool desktopWindow = false; // a window paints the X display's desktop
    bool hyprland = false;      // HYPRLAND_INSTANCE_SIGNATURE is set
    // NIRI_SOCKET, WAYFIRE_SOCKET or LABWC_PID is set: niri, wayfire or labwc
    bool backgroundClientCompositor = false;
    // The wallpaper portal answers on the session bus (a portal backend
    // implements it). Asked only when nothing before it decides.
    bool portalWallpaper = false;
};

// The environment, and for an X display whether a desktop window covers its
// root window (asked of the X server).
[[nodiscard]] DesktopEnv CurrentDesktopEnv();
// A sandbox uses the portal. Otherwise the first entry of the colon-separated
// desktop list that is known decides (Pantheon uses GNOME's keys; river,
// labwc, wayfire, niri and a bare "wlroots" take a background client; LXDE,
// Deepin/DDE, COSMIC their own). With no known desktop, the compositor's own
// marker: Hyprland from HYPRLAND_INSTANCE_SIGNATURE, sway from SWAYSOCK (sway
// sets no XDG_CURRENT_DESKTOP), niri, wayfire and labwc from their socket or
// pid variables. Then the wallpaper portal when it answers; then the X11 root
// window when the session has an X display whose desktop no window covers
// and no desktop that paints its own background (Enlightenment, Trinity) was
// named; else nothing is supported.
[[nodiscard]] DesktopKind ChooseDesktopKind(const DesktopEnv& env);
// The backend for a kind; desktopName only goes into log lines.
[[nodiscard]] std::unique_ptr<DesktopBackground>
CreateDesktopBackground(DesktopKind kind, const QString& desktopName = QString());
// The backend for this session (logs the choice).
[[nodiscard]] std::unique_ptr<DesktopBackground> CreateDesktopBackground();

} // namespace zarvelo::platform
