// Entry of kvex_srv, the suite's background service.
#include "service/servicestart.h"

#include "ui/skin/qttexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarvelo::InstallQtTranslations();
    return zarvelo::RunService();
}
