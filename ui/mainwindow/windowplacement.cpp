#include "ui/mainwindow/windowplacement.h"

#include "platform/inifile.h"
#include "platform/paths.h"

#include <algorithm>

namespace zarvelo {

namespace {
const QString kSection = QStringLiteral("Window");
// The part of the caption band that must lie on a screen for the user to
// reach it with the mouse.
constexpr int kBandHeight = 30;
constexpr int kBandOnScreen = 100;
// Sizes beyond any screen are not taken from the file.
constexpr int kLargest = 32767;
} // namespace

QString DefaultWindowPlacementFile() {
    return DataDir() + QStringLiteral("Viewer.ini");
}

std::optional<TWindowPlacement> ReadWindowPlacement(const QString& file) {
    const platform::IniFile ini(file);
    const int width = ini.readInteger(kSection, QStringLiteral("Width"), 0);
    const int height = ini.readInteger(kSection, QStringLiteral("Height"), 0);
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest) {
        return std::nullopt;
    }
    const int left =
        std::clamp(ini.readInteger(kSection, QStringLiteral("Left"), 0), -kLargest, kLargest);
    const int top =
        std::clamp(ini.readInteger(kSection, QStringLiteral("Top"), 0), -kLargest, kLargest);
    return TWindowPlacement{QRect(left, top, width, height),
                            ini.readBool(kSection, QStringLiteral("Maximized"), false)};
}

bool WriteWindowPlacement(const QString& file, const TWindowPlacement& placement) {
    platform::IniFile ini(file);
    return ini.writeInteger(kSection, QStringLiteral("Left"), placement.Normal.left()) &&
           ini.writeInteger(kSection, QStringLiteral("Top"), placement.Normal.top()) &&
           ini.writeInteger(kSection, QStringLiteral("Width"), placement.Normal.width()) &&
           ini.writeInteger(kSection, QStringLiteral("Height"), placement.Normal.height()) &&
           ini.writeBool(kSection, QStringLiteral("Maximized"), placement.Maximized);
}

QRect PlaceOnScreens(const QRect& stored, QSize minimum, const QList<QRect>& screens,
                     const QRect& primary) {
    const QRect band(stored.left(), stored.top(), stored.width(), kBandHeight);
    const auto reachable = [&band](const QRect& screen) {
        const QRect on = band & screen;
        return on.width() >= std::min(kBandOnScreen, band.width()) &&
               on.height() >= kBandHeight / 2;
    };
    const auto screen = std::find_if(screens.begin(), screens.end(), reachable);
    const QRect room = screen != screens.end() ? *screen : primary;
    const QSize size(std::max(minimum.width(), std::min(stored.width(), room.width())),
                     std::max(minimum.height(), std::min(stored.height(), room.height())));
    if (screen == screens.end()) {
        QRect centred(QPoint(), size);
        centred.moveCenter(primary.center());
        return centred;
    }
    return QRect(stored.topLeft(), size);
}

} // namespace zarvelo
