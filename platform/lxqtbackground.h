#pragma once

// LXQt: the desktop is drawn by pcmanfm-qt, told through its command line
// (--set-wallpaper, --wallpaper-mode=stretch); what it shows is read back from
// its settings file, [Desktop] Wallpaper of the "lxqt" profile.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class LxqtBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("LXQt"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
};

} // namespace zarvelo::platform
