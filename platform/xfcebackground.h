#pragma once

// XFCE: the xfce4-desktop channel of xfconf, through xfconf-query. Every
// backdrop of every monitor and workspace gets the picture (last-image, or
// image-path on old versions) and image-style 3 (stretched).

#include "platform/desktopbackground.h"

#include <QStringList>

namespace zarvelo::platform {

class XfceBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("XFCE"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
    [[nodiscard]] MonitorLayout Layout() const override { return MonitorLayout::PerMonitor; }
    // The backdrops of monitor<NAME> take NAME's picture (every workspace).
    [[nodiscard]] bool SetMonitorPictures(const std::vector<MonitorPicture>& pictures) override;

private:
    // The picture properties of every backdrop, from the channel's list.
    [[nodiscard]] QStringList PictureProperties() const;
    // Sets one backdrop property stretched; true when it reads back.
    [[nodiscard]] static bool SetBackdrop(const QString& property, const QString& path);
};

} // namespace zarvelo::platform
