#pragma once

// The wallpaper portal (org.freedesktop.portal.Wallpaper.SetWallpaperFile),
// for sandboxed runs. The file goes to the portal as an open descriptor with
// "set-on" = "background" and no preview; the portal's Response on the
// request object tells whether the desktop took it (code 0). The portal cannot
// say which picture the desktop shows, so CurrentPicture is always empty.
//
// SetPicture blocks the calling thread (a wallpaper worker) until the
// Response arrives or the time-out passes, up to twice timeoutMs: the request
// goes out on a private bus connection, the Response is taken on a helper
// thread and handed over through a condition variable, so the caller runs no
// event loop of its own. Any thread but the one that serves the portal.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

// Whether the wallpaper portal answers on the session bus: its interface is
// there only when a portal backend of the desktop implements it. Asks the
// interface's version, starting the portal when the bus can; waits up to
// timeoutMs. Any thread but the one that serves the portal.
[[nodiscard]] bool PortalOffersWallpaper(int timeoutMs = 5000);

class PortalBackground final : public DesktopBackground {
public:
    explicit PortalBackground(int timeoutMs = 20000) : timeoutMs_(timeoutMs) {}

    [[nodiscard]] QString Name() const override { return QStringLiteral("wallpaper portal"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override { return QString(); }

private:
    int timeoutMs_;
};

} // namespace zarvelo::platform
