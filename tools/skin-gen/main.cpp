// skin-gen: writes the default skin's pictures and cursors into a folder.
//
//   skin-gen <folder>
//
// Needs a Qt Gui application (fonts); run it on the offscreen platform when
// there is no display (QT_QPA_PLATFORM=offscreen).
#include "tools/skin-gen/skinpainter.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: skin-gen <folder>\n";
        return 2;
    }
    const QStringList failed = zarvelo::WriteDefaultSkin(args.at(1));
    if (!failed.isEmpty()) {
        err << "skin-gen: could not write: " << failed.join(QStringLiteral(", ")) << '\n';
        return 1;
    }
    return 0;
}
