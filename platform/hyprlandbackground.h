#pragma once

// Hyprland: hyprpaper through "hyprctl hyprpaper". Each monitor's picture is
// preloaded and set on that monitor (by its name in "hyprctl -j monitors";
// monitors not named get the first picture), the first picture also as the
// fallback for monitors that come later ("wallpaper <monitor>,<path>",
// "wallpaper ,<path>"), then pictures no longer shown are unloaded.
// hyprpaper's answer to "listactive" ("<monitor> = <path>" lines) is read
// back, per monitor. When hyprpaper does not answer (not running), a
// background client is used as on the other compositors without a background
// of their own (SwaybgBackground).

#include "platform/desktopbackground.h"
#include "platform/swaybgbackground.h"

namespace zarvelo::platform {

class HyprlandBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("Hyprland"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
    [[nodiscard]] MonitorLayout Layout() const override { return MonitorLayout::PerMonitor; }
    [[nodiscard]] bool SetMonitorPictures(const std::vector<MonitorPicture>& pictures) override;

    // The pictures of listactive's answer by monitor; an empty monitor name
    // is the fallback. nullopt when the text is not such an answer.
    [[nodiscard]] static std::optional<QList<std::pair<QString, QString>>>
    ParseListActive(const QByteArray& answer);

private:
    SwaybgBackground client_;
};

} // namespace zarvelo::platform
