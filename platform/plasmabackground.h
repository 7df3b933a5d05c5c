#pragma once

// KDE Plasma: a desktop script run by plasmashell through
// org.kde.PlasmaShell.evaluateScript on the session bus. Each desktop
// containment with the image wallpaper plugin gets the picture and FillMode 0
// (stretch); the script prints what each desktop then holds, and every desktop
// that cannot show the picture (another wallpaper plugin, locked widgets) is
// named in the log.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class PlasmaBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("KDE Plasma"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;

    // The scripts, exposed for the tests' fake plasmashell.
    [[nodiscard]] static QString SetScript(const QString& url);
    [[nodiscard]] static QString ReadScript();
};

} // namespace zarvelo::platform
