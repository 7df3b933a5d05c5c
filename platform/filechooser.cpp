/*
 * Chooses Qt's portal platform theme by setting QT_QPA_PLATFORMTHEME, unless a theme is already
 * set, the desktop list names KDE, or the portal theme plugin is missing from Qt's plugin folder.
 */
#include "platform/filechooser.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>

namespace zarvelo::platform {

bool PreferDesktopFileChooser() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME") ||
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"))) {
        return false;
    }
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libqxdgdesktopportal.so");
    if (!QFileInfo::exists(plugin)) {
        return false;
    }
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
    return true;
}

} // namespace zarvelo::platform
