// skin-gen: writes the default skin's pictures and cursors into a folder, or
// the viewer's application icon as a hicolor icon tree.
//
//   skin-gen <folder>
//   skin-gen --translation <file.qm> <folder>   the pictures with text, translated
//   skin-gen --icons <folder> <icon name>
//
// Needs a Qt Gui application (fonts); run it on the offscreen platform when
// there is no display (QT_QPA_PLATFORM=offscreen).
#include "tools/skin-gen/appicon.h"
#include "tools/skin-gen/skinpainter.h"

#include <QGuiApplication>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    const bool icons = args.size() == 4 && args.at(1) == QLatin1String("--icons");
    const bool translation = args.size() == 4 && args.at(1) == QLatin1String("--translation");
    if (args.size() != 2 && !icons && !translation) {
        err << "usage: skin-gen <folder> | skin-gen --translation <file.qm> <folder> | "
               "skin-gen --icons <folder> <icon name>\n";
        return 2;
    }
    QStringList failed;
    if (icons) {
        failed = zarvelo::WriteAppIcons(args.at(2), args.at(3));
    } else if (translation) {
        QTranslator translator;
        if (!translator.load(args.at(2))) {
            err << "skin-gen: cannot read " << args.at(2) << '\n';
            return 1;
        }
        failed = zarvelo::WriteSkinTranslation(args.at(3), translator);
    } else {
        failed = zarvelo::WriteDefaultSkin(args.at(1));
    }
    if (!failed.isEmpty()) {
        err << "skin-gen: could not write: " << failed.join(QStringLiteral(", ")) << '\n';
        return 1;
    }
    return 0;
}
