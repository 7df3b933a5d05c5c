#include "platform/lxqtbackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QSettings>
#include <QStandardPaths>

namespace zarvelo::platform {

bool LxqtBackground::SetPicture(const QString& path) {
    if (!RunCommand(QStringLiteral("pcmanfm-qt"),
                    {QStringLiteral("--profile=lxqt"), QStringLiteral("--set-wallpaper"), path,
                     QStringLiteral("--wallpaper-mode=stretch")})
             .ok()) {
        return false;
    }
    const QString shown = CurrentPicture();
    if (shown != path) {
        DebugLog(QStringLiteral("LXQt: pcmanfm-qt shows %1 instead of %2").arg(shown, path));
        return false;
    }
    return true;
}

QString LxqtBackground::CurrentPicture() {
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/pcmanfm-qt/lxqt/settings.conf");
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("Desktop/Wallpaper")).toString();
}

} // namespace zarvelo::platform
