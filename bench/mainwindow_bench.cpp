// Start-up of the main window against the reference catalogue server: from
// the window's creation to the first page of thumbnails painted, with cold
// caches (web cache and thumbnails emptied before every run). Run once with
// --latency 0 and once with --latency 25: the difference divided by 25 ms is
// the number of round trips on the critical path of start-up.
//
//   mainwindow_bench [--latency MS] [runs]
//   mainwindow_bench --screenshots FOLDER   (the recommended list, a tag menu
//                                            open, the colour pop-up, the
//                                            local page, a notice, a server
//                                            that cannot be reached)
//   mainwindow_bench --local-screenshot FILE (the first page of this machine's
//                                            wallpapers, served by the local
//                                            catalogue)
//   mainwindow_bench --paint [runs]          (the time one paint of the whole
//                                            window takes, the catalogue page
//                                            with its thumbnails, at 900 x 667
//                                            and at 1920 x 1080)

#include "catalogue/wplist.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/prevlistboxseam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zarvelo {
namespace {

TWP_PrevListBox* CatalogueBox(TFrm_ZIR_List& window) {
    return static_cast<TPrevListBoxSeam*>(window.wpPrevLst)->Box();
}

// Quits the loop at the first paint of the box after its first page loaded.
class FirstPaint : public QObject {
public:
    FirstPaint(TWP_PrevListBox* box, QEventLoop& loop) : FLoop(loop) {
        box->installEventFilter(this);
        QObject::connect(box, &TWP_PrevListBox::PageLoaded, this, [this, box](int index) {
            if (index == 0) {
                FLoaded = true;
                box->update();
            }
        });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (FLoaded && event->type() == QEvent::Paint) {
            QTimer::singleShot(0, &FLoop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& FLoop;
    bool FLoaded = false;
};

double StartOnce() {
    QDir(WebCacheDir()).removeRecursively();
    QDir(ThumbDir()).removeRecursively();
    QElapsedTimer clock;
    clock.start();
    TFrm_ZIR_Colors colors;
    TFrm_ZIR_List window(&colors);
    window.show();
    QEventLoop loop;
    FirstPaint watch(CatalogueBox(window), loop);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e6;
}

void Compose(QImage& shot, const QWidget& window, QWidget& popup) {
    QPainter p(&shot);
    p.drawPixmap(popup.pos() - window.pos(), popup.grab());
}

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A notice over the catalogue page, then a window whose server cannot be
// reached (a port where nothing answers).
bool OutcomeScreenshots(TFrm_ZIR_List& window, const QString& folder) {
    window.DDBtn_Tab_WP->PerformClick();
    window.Notify(QStringLiteral("壁纸已保存到 ") + QDir::homePath() +
                      QStringLiteral("/图片/Zarvelo/4711.jpg"),
                  true);
    Settle(100);
    bool ok = window.grab().save(folder + QStringLiteral("/mainwindow-notice.png"));
    platform::IniFile config(ConfigFile());
    for (const char* key : {"Catalogue", "Config", "Stats"}) {
        ok = config.writeString(QStringLiteral("Servers"), QLatin1String(key),
                                QStringLiteral("http://127.0.0.1:1")) &&
             ok;
    }
    TFrm_ZIR_List down;
    down.move(0, 0);
    down.show();
    QEventLoop shown;
    QObject::connect(&down, &TFrm_ZIR_List::listShown, &shown, &QEventLoop::quit);
    shown.exec();
    Settle(1200);
    return down.grab().save(folder + QStringLiteral("/mainwindow-unreachable.png")) && ok;
}

int Screenshots(const QString& folder) {
    QDir().mkpath(folder);
    TFrm_ZIR_Colors colors;
    TFrm_ZIR_List window(&colors);
    window.move(0, 0);
    window.show();
    {
        QEventLoop loop;
        FirstPaint watch(CatalogueBox(window), loop);
        loop.exec();
    }
    QEventLoop bar;
    if (window.CategoryButtons().empty()) {
        QObject::connect(&window, &TFrm_ZIR_List::categoryBarBuilt, &bar, &QEventLoop::quit);
        bar.exec();
    }
    Settle(1500); // the second page of thumbnails
    bool ok = window.grab().save(folder + QStringLiteral("/mainwindow-recommended.png"));

    TDDUIButton* category = window.CategoryButtons().front();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), category->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(category, &enter);
    Settle(100);
    QImage menu = window.grab().toImage();
    Compose(menu, window, *window.DDPM_C);
    ok = menu.save(folder + QStringLiteral("/mainwindow-tagmenu.png")) && ok;
    window.DDPM_C->CloseMenu();

    QApplication::sendEvent(window.DDBtn_CColor, &enter);
    Settle(100);
    QImage pop = window.grab().toImage();
    Compose(pop, window, colors);
    ok = pop.save(folder + QStringLiteral("/mainwindow-colours.png")) && ok;
    colors.hide();

    window.DDBtn_Tab_User->PerformClick();
    QEventLoop local;
    QObject::connect(&window, &TFrm_ZIR_List::localCountsShown, &local, &QEventLoop::quit);
    local.exec();
    Settle(1500);
    ok = window.grab().save(folder + QStringLiteral("/mainwindow-local.png")) && ok;
    ok = OutcomeScreenshots(window, folder) && ok;
    std::printf("%s %s\n", ok ? "saved into" : "could not save into", qPrintable(folder));
    return ok ? 0 : 1;
}

// The median time of a synchronous paint of the whole window at that size,
// its pages in view filled.
double PaintMs(TFrm_ZIR_List& window, QSize size, int runs) {
    window.resize(size);
    TWP_PrevListBox* box = CatalogueBox(window);
    for (int waited = 0; waited < 30000 && !box->PagesInViewLoaded(); waited += 20) {
        Settle(20);
    }
    window.repaint(); // warm-up: pixmaps and glyphs into their caches
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        window.repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%d x %d: paint of the window, median %.2f ms (min %.2f, max %.2f, %d runs)\n",
                size.width(), size.height(), ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return ms[ms.size() / 2];
}

int PaintTimes(int runs) {
    TFrm_ZIR_List window;
    window.move(0, 0);
    window.show();
    {
        QEventLoop loop;
        FirstPaint watch(CatalogueBox(window), loop);
        loop.exec();
    }
    const double small = PaintMs(window, QSize(900, 667), runs);
    const double large = PaintMs(window, QSize(1920, 1080), runs);
    std::printf("1920 x 1080 / 900 x 667: %.2f (pixels %.2f)\n", large / small,
                1920.0 * 1080 / (900.0 * 667));
    return 0;
}

int LocalScreenshot(const QString& file) {
    TFrm_ZIR_Colors colors;
    TFrm_ZIR_List window(&colors);
    window.move(0, 0);
    window.show();
    {
        QEventLoop loop;
        FirstPaint watch(CatalogueBox(window), loop);
        loop.exec();
    }
    Settle(3000); // every thumbnail of the first pages
    const bool ok = window.grab().save(file);
    std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    return ok ? 0 : 1;
}

} // namespace
} // namespace zarvelo

int main(int argc, char** argv) {
    using namespace zarvelo;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList args = QCoreApplication::arguments().mid(1);
    int latency = 0;
    QString shots;
    QString localShot;
    bool paint = false;
    if (args.size() >= 2 && args.at(0) == QLatin1String("--local-screenshot")) {
        localShot = args.at(1);
        args = args.mid(2);
    } else if (args.size() >= 2 && args.at(0) == QLatin1String("--latency")) {
        latency = args.at(1).toInt();
        args = args.mid(2);
    } else if (!args.isEmpty() && args.at(0) == QLatin1String("--paint")) {
        paint = true;
        args = args.mid(1);
    } else if (args.size() >= 2 && args.at(0) == QLatin1String("--screenshots")) {
        shots = args.at(1);
        args = args.mid(2);
    }
    const int runs = args.isEmpty() ? 5 : std::max(1, args.at(0).toInt());

    QTemporaryDir dir;
    // This machine's wallpapers are found before the private data folder is set.
    const server::LocalFolders local = server::LocalFolders::FromEnvironment();
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    InitProgramPaths();
    InitDataPaths();
    QDir().mkpath(DataDir());
    server::ServerOptions o;
    o.port = 0;
    o.dataDir = dir.filePath(QStringLiteral("server"));
    o.latencyMs = latency;
    if (!localShot.isEmpty()) {
        o.local = local;
    }
    server::CatalogueServer srv(o);
    QString error;
    if (!srv.start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    platform::IniFile config(ConfigFile());
    for (const char* key : {"Catalogue", "Config", "Stats"}) {
        if (!config.writeString(QStringLiteral("Servers"), QLatin1String(key), srv.baseUrl())) {
            return 1;
        }
    }
    // The picture cache stays in the temporary folder.
    if (!config.writeString(QStringLiteral("Main"), QStringLiteral("TempPath"),
                            dir.filePath(QStringLiteral("cache/Zarvelo/")))) {
        return 1;
    }
    InitSettings();
    if (!localShot.isEmpty()) {
        const int rc = LocalScreenshot(localShot);
        FreeSettings();
        return rc;
    }
    if (paint) {
        const int rc = PaintTimes(args.isEmpty() ? 50 : runs);
        FreeSettings();
        return rc;
    }
    if (!shots.isEmpty()) {
        const int rc = Screenshots(shots);
        FreeSettings();
        return rc;
    }
    (void)StartOnce(); // warm-up: the server draws its pictures once
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        ms.push_back(StartOnce());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("latency %d ms: start to first page painted, median %.1f ms (min %.1f, max %.1f, "
                "%d runs)\n",
                latency, ms[ms.size() / 2], ms.front(), ms.back(), runs);
    FreeSettings();
    return 0;
}
