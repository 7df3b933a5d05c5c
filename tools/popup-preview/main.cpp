// popup-preview: shows the hint bubble and the partner web window the way the
// main window places them, with the partner page of a reference catalogue
// server run in this process, and writes screen pictures of both.
//
//   popup-preview <partner.png> <bubble.png>
//
// Needs an X display (xvfb-run); settings go to a temporary data folder. As
// root the web engine needs QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox".

#include "platform/paths.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "ui/frmhints.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduipanel.h"
#include "ui/web/frmwboem.h"
#include "ui/web/webbrowserex.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineLoadingInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: popup-preview <partner.png> <bubble.png>\n");
        return 2;
    }
    const QString partnerShot = QString::fromLocal8Bit(argv[1]);
    const QString bubbleShot = QString::fromLocal8Bit(argv[2]);
    zarvelo::InitProgramPaths();
    zarvelo::InitDataPaths();
    QDir().mkpath(zarvelo::DataDir());

    zarvelo::server::ServerOptions options;
    options.port = 0;
    options.dataDir = data.path() + QStringLiteral("/server");
    options.count = 24;
    zarvelo::server::CatalogueServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }

    // A stand-in for the main window: the partner tab's top panel and a
    // colour filter button.
    QWidget main;
    main.setWindowTitle(QStringLiteral("Zarvelo"));
    main.setGeometry(40, 40, 900, 667);
    main.setStyleSheet(QStringLiteral("background:#f0f0f0"));
    auto* top = new zarvelo::TDDUIPanel(&main);
    top->setGeometry(0, 40, 900, 36);
    auto* colour = new zarvelo::TDDUIButton(&main);
    colour->LoadPicture(QStringLiteral("Btn_Color.png"), 1);
    colour->SetAutoSize(true);
    colour->move(420, 50);
    main.show();

    zarvelo::TFrm_ZIR_Hints hints(&main);
    hints.Controler = colour;

    zarvelo::TFrm_ZIR_WB_OEM partner(&main);
    if (partner.WB_Main == nullptr) {
        std::fprintf(stderr, "the web engine cannot start here\n");
        return 1;
    }
    partner.Url = server.baseUrl() + QStringLiteral("/oem/vexa77/index.html");
    partner.PlaceBelow(*top);

    QScreen* screen = QGuiApplication::primaryScreen();
    int result = 1;
    const auto grab = [&](const QRect& area, const QString& file) {
        if (!screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            QCoreApplication::exit(1);
        }
    };
    QObject::connect(partner.WB_Main->page(), &QWebEnginePage::loadingChanged, &app,
                     [&](const QWebEngineLoadingInfo& info) {
                         if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus ||
                             info.url().scheme() != QLatin1String("http")) {
                             return;
                         }
                         // Let the compositor put the page on the screen.
                         QTimer::singleShot(1500, &app, [&] {
                             grab(partner.geometry(), partnerShot);
                             result = 0;
                             QCoreApplication::quit();
                         });
                     });
    // The bubble shows on its timer; choosing the partner tab closes it, as
    // the main window does, and shows the partner window.
    QTimer::singleShot(800, &app, [&] {
        grab(hints.geometry().adjusted(-40, -24, 40, 24), bubbleShot);
        hints.close();
        partner.show();
    });
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    QApplication::exec();
    server.stop();
    return result;
}
