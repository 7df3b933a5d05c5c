// Thumbnail list box against the reference catalogue server emulating a
// 25 ms round trip: the first page of 10 thumbnails, from InitList to the
// last cell filled, loaded by the picture workers (connections kept) against
// the same box loading one picture at a time with a new connection each, as
// a single blocking loader would. In the same runs a 1 ms repeating timer
// records the longest time the GUI thread was kept from its event loop.
// The thumbnail cache is emptied before every run; the list document itself
// comes from the web cache after the first run (a warm-up run is not
// counted).
//
//   listbox_bench [runs]
//   listbox_bench --screenshot FILE   (a mosaic page, a grid page and a
//                                      hovered cell with its tools)

#include "bench/oneatatime.h"
#include "net/http.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/skin/dduiscrollbar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zarvelo {
namespace {

struct RunFigures {
    double ms = 0;
    double gapMs = 0;
};

// One load of the first page; sequential: one worker, a new connection for
// every picture.
RunFigures LoadFirstPage(bool sequential) {
    QDir(ThumbDir()).removeRecursively();
    auto list = std::make_shared<TWP_List>();
    TWP_PrevListBox box(nullptr, sequential ? 1 : TThumbLoader::kDefaultWorkers);
    if (sequential) {
        box.Loader().SetFetch(bench::OneConnectionEachFetch());
    }
    box.SetWPList(list);
    box.resize(880, 506);
    box.SetItemHeight(506);

    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer tick;
    double gap = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        gap = std::max(gap, double(tick.nsecsElapsed()) / 1e6);
        tick.restart();
    });
    QObject::connect(&box, &TWP_PrevListBox::PageLoaded, &loop, [&](int index) {
        if (index == 0) {
            loop.quit();
        }
    });
    timer.start();
    tick.start();
    clock.start();
    box.InitList(cidRecommend, QString());
    loop.exec();
    RunFigures f;
    f.ms = double(clock.nsecsElapsed()) / 1e6;
    f.gapMs = gap;
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Screenshot(const QString& file, const server::CatalogueServer& srv) {
    // A category whose last page is partial: a mosaic page and a grid page.
    int cid = 0;
    for (const auto& c : srv.catalogue().categories()) {
        server::ListFilter f(server::ListFilter::Kind::Category);
        f.categoryId = c.id;
        const auto n = srv.catalogue().select(f).size();
        if (!c.avatars && n > 10 && n < 20) {
            cid = c.id;
            break;
        }
    }
    auto list = std::make_shared<TWP_List>();
    TWP_PrevListBox box;
    TDDUIScrollBarRes bar;
    bar.Load(QStringLiteral("ScrollBar_Back.png"), QStringLiteral("ScrollBar_Slider.png"));
    box.SetVerScrollRes(bar);
    box.SetWPList(list);
    box.SetTransparent(false);
    box.resize(880, 2 * 506);
    box.SetItemHeight(506);
    QEventLoop loop;
    int pagesDone = 0;
    QObject::connect(&box, &TWP_PrevListBox::PageLoaded, &loop, [&] {
        if (++pagesDone == 2) {
            loop.quit();
        }
    });
    box.InitList(cid, QString());
    box.show();
    loop.exec();
    // Hover a plain cell of the mosaic page, with the mouse on its heart.
    TWP_PrevPage* page = box.Pages(0);
    for (int i = 0; i < page->Count(); ++i) {
        TWPInfo* cell = page->Items(i);
        if (cell->WPU() != nullptr && cell->WPU()->rtag.isEmpty() && cell->Width() == 422) {
            const QPoint centre = cell->ClientRect().center();
            QMouseEvent move(QEvent::MouseMove, centre, box.mapToGlobal(centre), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&box, &move);
            break;
        }
    }
    const bool ok = box.grab().save(file);
    std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    return ok ? 0 : 1;
}

} // namespace
} // namespace zarvelo

int main(int argc, char** argv) {
    using namespace zarvelo;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    InitProgramPaths();
    InitDataPaths();
    QDir().mkpath(DataDir());
    SetCachePaths(dir.filePath(QStringLiteral("cache/")));
    const bool shot = argc > 2 && QByteArray(argv[1]) == "--screenshot";
    server::ServerOptions o;
    o.port = 0;
    o.dataDir = dir.filePath(QStringLiteral("server"));
    o.latencyMs = shot ? 0 : 25;
    server::CatalogueServer srv(o);
    QString error;
    if (!srv.start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    if (!platform::IniFile(ConfigFile())
             .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"), srv.baseUrl())) {
        return 1;
    }
    if (shot) {
        return Screenshot(QString::fromLocal8Bit(argv[2]), srv);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    for (const bool sequential : {false, true}) {
        (void)LoadFirstPage(sequential); // warm-up: the list document into the web cache
        std::vector<double> ms, gaps;
        for (int i = 0; i < runs; ++i) {
            const RunFigures f = LoadFirstPage(sequential);
            ms.push_back(f.ms);
            gaps.push_back(f.gapMs);
        }
        std::printf("%-34s median %7.1f ms (%4.1f round trips)  longest GUI gap: median %5.1f ms, "
                    "max %5.1f ms\n",
                    sequential ? "one at a time, new connections:"
                               : "picture workers, kept "
                                 "connections:",
                    Median(ms), Median(ms) / 25.0, Median(gaps),
                    *std::max_element(gaps.begin(), gaps.end()));
    }
    return 0;
}
