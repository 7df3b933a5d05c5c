// The viewer page against the reference catalogue server: from a step to a
// neighbour until its viewer picture (880 × 510) is painted, for a
// neighbour that was prefetched and for one that was not (its picture not in
// the disk cache either); and LoadPicFit of a 1920 × 1080 JPEG into the
// viewer box against a bare decode of the file.
//
//   viewer_bench [--latency MS] [steps]       (default 25 ms, 8 steps)
//   viewer_bench --screenshots FOLDER          (the page with a wallpaper and
//                                               its strip, without and with
//                                               the information pop-up; the
//                                               interval menu)

#include "app/popuplinks.h"
#include "catalogue/wplist.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "ui/frminfohint.h"
#include "ui/mainwindow/autochangecontrols.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/viewerpage.h"
#include "wallpaper/fitbitmap.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace zarvelo {
namespace {

// Runs the event loop until `done` holds (or 30 s passed).
bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

// Times one step: from ViewerChange until the first paint of the panel after
// the viewer picture of `index` was taken.
class StepTimer : public QObject {
public:
    StepTimer(TViewerPage& page, int index) : FPage(page), FIndex(index) {
        page.DDPnl_Viewer->installEventFilter(this);
        FConnection =
            QObject::connect(&page, &TViewerPage::pictureShown, this, [this](int i, int kind) {
                if (i == FIndex && kind == wfView880) {
                    FShown = true;
                }
            });
    }
    double Run() {
        QElapsedTimer clock;
        clock.start();
        FPage.ViewerChange(1);
        RunUntil([this] { return FPainted; });
        return clock.nsecsElapsed() / 1e6;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (FShown && !FPainted && event->type() == QEvent::Paint) {
            FPainted = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TViewerPage& FPage;
    int FIndex;
    bool FShown = false;
    bool FPainted = false;
    QMetaObject::Connection FConnection;
};

struct Setup {
    QTemporaryDir home;
    std::unique_ptr<server::CatalogueServer> server;
    std::unique_ptr<TFrm_ZIR_List> window;

    bool Start(int latency) {
        for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
        }
        InitProgramPaths();
        InitDataPaths();
        QDir().mkpath(DataDir());
        InitSettings();
        server::ServerOptions o;
        o.port = 0;
        o.dataDir = home.path() + QStringLiteral("/server");
        o.latencyMs = latency;
        server = std::make_unique<server::CatalogueServer>(o);
        if (!server->start()) {
            return false;
        }
        platform::IniFile config(ConfigFile());
        for (const char* key : {"Catalogue", "Config", "Stats"}) {
            (void)config.writeString(QStringLiteral("Servers"), QLatin1String(key),
                                     server->baseUrl());
        }
        window = std::make_unique<TFrm_ZIR_List>();
        window->show();
        return RunUntil([this] { return window->PrevList().Count() >= 30; });
    }
    TWP_List& List() const { return window->ActiveListBox->WPList(); }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Bench(int latency, int steps) {
    Setup s;
    if (!s.Start(latency)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    TViewerPage& page = *s.window->ViewerPage();
    const QSize box(page.ViewerBoxWidth, page.ViewerBoxHeight);
    bool shown = false;
    QObject::connect(&page, &TViewerPage::pictureShown,
                     [&](int, int kind) { shown = shown || kind == wfView880; });

    // Prefetched: records 0 ... steps, each step once its neighbour is ready.
    std::vector<double> prefetched;
    s.window->OpenViewerPage(s.List().Items(0));
    RunUntil([&] { return shown; });
    for (int i = 0; i < steps && i + 1 < 10; ++i) {
        RunUntil([&] {
            return !page.Pictures().Cached(*s.List().Items(i + 1), wfView880, box).isNull();
        });
        StepTimer timer(page, i + 1);
        prefetched.push_back(timer.Run());
    }
    // Not prefetched: records 10 ... on, never fetched before.
    page.SetPrefetch(false);
    std::vector<double> cold;
    shown = false;
    s.window->OpenViewerPage(s.List().Items(10));
    RunUntil([&] { return shown; });
    for (int i = 10; i < 10 + steps && i + 1 < 20; ++i) {
        StepTimer timer(page, i + 1);
        cold.push_back(timer.Run());
    }
    std::printf("latency %d ms, viewer box %dx%d\n", latency, box.width(), box.height());
    std::printf("step to a prefetched neighbour, until painted: median %.2f ms, max %.2f ms\n",
                Median(prefetched), *std::max_element(prefetched.begin(), prefetched.end()));
    std::printf("step to a neighbour not prefetched, until painted: median %.2f ms, max %.2f ms\n",
                Median(cold), *std::max_element(cold.begin(), cold.end()));

    // LoadPicFit of a 1920 x 1080 JPEG into 860 x 466 against a bare decode.
    QImage art(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&art);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(art.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.setPen(QColor::fromHsv((i * 37) % 360, 200, 220));
        painter.drawEllipse(QPoint((i * 97) % 1920, (i * 53) % 1080), 20 + i % 60, 10 + i % 40);
    }
    painter.end();
    const QString jpeg = s.home.path() + QStringLiteral("/art.jpg");
    art.save(jpeg, "JPG", 85);
    constexpr int kRuns = 30;
    std::vector<double> decode;
    std::vector<double> fit;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer clock;
        clock.start();
        QImageReader reader(jpeg);
        const QImage bare = reader.read();
        decode.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        QImage fitted;
        (void)LoadPicFit(fitted, 860, 466, jpeg);
        fit.push_back(clock.nsecsElapsed() / 1e6);
        if (bare.isNull() || fitted.isNull()) {
            std::fprintf(stderr, "decode failed\n");
            return 1;
        }
    }
    std::printf("1920x1080 JPEG: bare decode median %.2f ms; LoadPicFit into 860x466 median "
                "%.2f ms (%.2fx)\n",
                Median(decode), Median(fit), Median(fit) / Median(decode));
    s.window.reset();
    FreeSettings();
    return 0;
}

int Screenshots(const QString& folder) {
    Setup s;
    if (!s.Start(0)) {
        return 1;
    }
    QDir().mkpath(folder);
    // The pop-ups as the program wires them at start-up.
    auto popUps = std::make_unique<TWindowPopUps>(*s.window);
    auto* infoHint = s.window->findChild<TFrm_ZIR_InfoHint*>();
    TViewerPage& page = *s.window->ViewerPage();
    // A wallpaper with related links: the information button shows and the
    // information pop-up opens beside it.
    int index = 0;
    for (int i = 0; i < s.List().Count(); ++i) {
        if (!s.List().Items(i)->rdata.isEmpty() && s.List().Items(i)->rtag.isEmpty()) {
            index = i;
            break;
        }
    }
    bool shown = false;
    QObject::connect(&page, &TViewerPage::pictureShown,
                     [&](int, int kind) { shown = shown || kind == wfView880; });
    s.window->OpenViewerPage(s.List().Items(index));
    RunUntil([&] {
        int thumbs = 0;
        for (const QImage& t : page.ViewerThumbs) {
            thumbs += t.isNull() ? 0 : 1;
        }
        return shown && thumbs == TViewerPage::kStripSlots && infoHint != nullptr &&
               infoHint->isVisible();
    });
    const QImage viewer = s.window->grab().toImage();
    viewer.save(folder + QStringLiteral("/viewer-page.png"));
    // The pop-up is a window of its own: drawn over the main window where it
    // stands on the screen, through its shape.
    QImage withInfo = viewer;
    QPainter info(&withInfo);
    const QPoint infoAt = s.window->mapFromGlobal(infoHint->pos());
    if (!infoHint->mask().isEmpty()) {
        info.setClipRegion(infoHint->mask().translated(infoAt));
    }
    info.drawPixmap(infoAt, infoHint->grab());
    info.end();
    withInfo.save(folder + QStringLiteral("/viewer-info.png"));
    page.DDBtn_ReturnClick();
    // The interval menu open above its button.
    s.window->DDChk_AutoChange->PerformClick();
    s.window->AutoChangeControls()->DDMnBtn_AutoTimeBtnClick();
    RunUntil([&] { return s.window->DDPM_AutoTime->IsShowing(); });
    QImage shot = s.window->grab().toImage();
    QPainter p(&shot);
    const QPoint at = s.window->mapFromGlobal(s.window->DDPM_AutoTime->pos());
    p.drawPixmap(at, s.window->DDPM_AutoTime->grab());
    p.end();
    shot.save(folder + QStringLiteral("/interval-menu.png"));
    popUps.reset();
    s.window.reset();
    FreeSettings();
    return 0;
}

} // namespace
} // namespace zarvelo

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 && args[1] == QLatin1String("--screenshots")) {
        return zarvelo::Screenshots(args[2]);
    }
    int latency = 25;
    int steps = 8;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--latency") && i + 1 < args.size()) {
            latency = args[++i].toInt();
        } else {
            steps = std::max(1, args[i].toInt());
        }
    }
    return zarvelo::Bench(latency, steps);
}
