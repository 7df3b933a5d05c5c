#pragma once

// sway (and compositors that speak its IPC): "output * bg <path> stretch"
// through swaymsg. sway answers whether the command succeeded but cannot tell
// which picture an output shows, so CurrentPicture is always empty and every
// apply is made afresh.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class SwayBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("sway"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override { return QString(); }

    // The sway command for path, the path quoted so that spaces, quotes,
    // ';' and ',' stay inside it.
    [[nodiscard]] static QString Command(const QString& path);
};

} // namespace zarvelo::platform
