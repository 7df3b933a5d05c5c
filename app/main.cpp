// Entry of zarvelo-viewer. Without arguments the viewer; with one, the
// zarvelo: link the desktop passes (app/linkcall.h).
#include "app/linkcall.h"
#include "app/startup.h"

#include "platform/filechooser.h"
#include "platform/paths.h"
#include "platform/uilanguage.h"

#include <QApplication>

int main(int argc, char** argv) {
    zarvelo::platform::PreferDesktopFileChooser();
    QApplication app(argc, argv);
    // The texts of every window, in the user's language.
    zarvelo::InitProgramPaths();
    zarvelo::platform::InstallTranslations(app,
                                           zarvelo::AppDir() + QStringLiteral("translations/"));
    // The desktop finds the menu entry from these, however the program was
    // started: the X11 window class (WM_CLASS) is the application name, the
    // Wayland application id the desktop file name.
    QApplication::setApplicationName(QStringLiteral("zarvelo-viewer"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zarvelo.Viewer"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        return zarvelo::RunLink(arguments.at(1));
    }
    return zarvelo::RunViewer();
}
