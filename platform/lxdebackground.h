#pragma once

// LXDE: its desktop is pcmanfm's ("pcmanfm --desktop --profile LXDE"), told
// through "pcmanfm --profile=LXDE --set-wallpaper=<path>
// --wallpaper-mode=stretch". pcmanfm saves what its desktop took in
// ~/.config/pcmanfm/LXDE/desktop-items-0.conf ([*] wallpaper=, written as
// it is, without key-file escapes) a moment later; it is read back, waiting
// up to 3 s for the save. With no pcmanfm desktop running, pcmanfm would
// stay running as a file manager instead of handing the picture over, so it
// is only asked when a desktop window is on the X display.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class LxdeBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("LXDE"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;

    [[nodiscard]] static QString SettingsFile();
    // The value of key in group of the settings' text, as written; nullopt
    // when absent.
    [[nodiscard]] static std::optional<QString>
    SettingsValue(const QString& text, const QString& group, const QString& key);
};

} // namespace zarvelo::platform
