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

private:
    // The picture properties of every backdrop, from the channel's list.
    [[nodiscard]] QStringList PictureProperties() const;
};

} // namespace zarvelo::platform
