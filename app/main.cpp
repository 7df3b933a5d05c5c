// Entry of zarvelo-viewer.
#include "app/startup.h"

#include "platform/filechooser.h"
#include "ui/skin/qttexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    zarvelo::platform::PreferDesktopFileChooser();
    QApplication app(argc, argv);
    zarvelo::InstallQtTranslations();
    // The desktop finds the menu entry from these, however the program was
    // started: the X11 window class (WM_CLASS) is the application name, the
    // Wayland application id the desktop file name.
    QApplication::setApplicationName(QStringLiteral("zarvelo-viewer"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zarvelo.Viewer"));
    return zarvelo::RunViewer();
}
