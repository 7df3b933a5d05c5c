#include "platform/lxqtbackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QSettings>
#include <QStandardPaths>

namespace zarvelo::platform {

namespace {
const QString kWallpaper = QStringLiteral("Desktop/Wallpaper");
const QString kMode = QStringLiteral("Desktop/WallpaperMode");
const QString kStretch = QStringLiteral("stretch");
} // namespace

QString LxqtBackground::SettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pcmanfm-qt/lxqt/settings.conf");
}

bool LxqtBackground::SetPicture(const QString& path) {
    if (!RunCommand(QStringLiteral("pcmanfm-qt"),
                    {QStringLiteral("--profile=lxqt"), QStringLiteral("--set-wallpaper"), path,
                     QStringLiteral("--wallpaper-mode=stretch")})
             .ok()) {
        return false;
    }
    // pcmanfm-qt saves the picture it took (and nothing when no desktop of
    // it runs)...
    const QString shown = CurrentPicture();
    if (shown != path) {
        DebugLog(QStringLiteral("LXQt: pcmanfm-qt shows %1 instead of %2").arg(shown, path));
        return false;
    }
    // ...but not the mode it was given: the mode is written into its settings
    // so that the desktop comes back stretched when pcmanfm-qt starts again.
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(kMode, kStretch);
    settings.sync();
    if (settings.status() != QSettings::NoError ||
        QSettings(SettingsFile(), QSettings::IniFormat).value(kMode) != kStretch) {
        DebugLog(QStringLiteral("LXQt: cannot keep the stretched mode in %1").arg(SettingsFile()));
        return false;
    }
    return true;
}

QString LxqtBackground::CurrentPicture() {
    return QSettings(SettingsFile(), QSettings::IniFormat).value(kWallpaper).toString();
}

} // namespace zarvelo::platform
