// Entry of zarvelo-viewer.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zarvelo"));
    window.resize(900, 667);
    window.show();
    return QApplication::exec();
}
