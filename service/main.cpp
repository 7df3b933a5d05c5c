// Entry of kvex_srv, the suite's background service.
#include "service/servicestart.h"

#include "platform/paths.h"
#include "platform/uilanguage.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Program paths are set before AppDir() is read to find the translations folder; RunService
    // sets them again.
    zarvelo::InitProgramPaths();
    zarvelo::platform::InstallTranslations(app,
                                           zarvelo::AppDir() + QStringLiteral("translations/"));
    return zarvelo::RunService();
}
