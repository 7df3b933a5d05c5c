// Entry of kvex_srv, the suite's background service.
#include "service/servicestart.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return zarvelo::RunService();
}
