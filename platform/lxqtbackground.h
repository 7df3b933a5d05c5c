#pragma once

// LXQt: the desktop is drawn by pcmanfm-qt, told through its command line
// (--set-wallpaper, --wallpaper-mode=stretch). pcmanfm-qt does not save a mode
// given on its command line: once it saved the picture ([Desktop] Wallpaper
// of its settings file of the "lxqt" profile, read back), WallpaperMode=stretch
// is written there too, in its own format (QSettings INI), and read back. A running pcmanfm-qt
// keeps its mode in memory and may write it back when it saves its settings;
// every apply writes the mode again.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class LxqtBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("LXQt"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;

    // $XDG_CONFIG_HOME/pcmanfm-qt/lxqt/settings.conf
    [[nodiscard]] static QString SettingsFile();
};

} // namespace zarvelo::platform
