#pragma once

// KDE Plasma: a desktop script run by plasmashell through
// org.kde.PlasmaShell.evaluateScript on the session bus. Each desktop
// containment with the image wallpaper plugin gets its screen's picture and
// FillMode 0 (stretch): a containment is told apart by its screen's place
// (scripts know no connector names), so each monitor's picture travels with
// its top-left corner. The script prints what it gave and what each desktop
// then holds, and every desktop that cannot show the picture (another
// wallpaper plugin, locked widgets) is named in the log.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class PlasmaBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("KDE Plasma"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
    [[nodiscard]] MonitorLayout Layout() const override { return MonitorLayout::PerMonitor; }
    [[nodiscard]] bool SetMonitorPictures(const std::vector<MonitorPicture>& pictures) override;

    // The scripts, exposed for the tests' fake plasmashell.
    [[nodiscard]] static QString SetScript(const std::vector<MonitorPicture>& pictures);
    [[nodiscard]] static QString ReadScript();
};

} // namespace zarvelo::platform
