// The first page of thumbnails over a link of 25 ms round trip (the tests'
// TCP relay in front of each server), from the list's start to the last cell
// placed, all cold (no cached document, picture, connection or TLS session:
// every run goes through a new relay port), side by side in one run:
//   - HTTP/2 over TLS: the static export behind nginx, a page's thumbnails as
//     streams of one connection;
//   - HTTP/1.1 over TLS: the same nginx without HTTP/2, kept connections;
//   - the reference server over plain http with five kept connections (the
//     viewer before the shared transfer engine);
//   - one picture at a time on a new connection each (a single blocking
//     loader).
// Then the main window from its creation to the first page painted over
// HTTP/2 at 25 ms (cold caches). Figures are medians; a round trip is 25 ms.
//
//   http2_bench [runs]

#include "bench/oneatatime.h"
#include "net/http.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/tcprelay.h"
#include "tests/tools/nginxsite.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/prevlistboxseam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zarvelo {
namespace {

constexpr std::chrono::milliseconds kRoundTrip(25);

struct Mode {
    const char* name;
    int workers;
    bool newConnectionEach;
};

void UseServer(const QString& base) {
    platform::IniFile config(ConfigFile());
    for (const char* key : {"Catalogue", "Config", "Stats"}) {
        (void)config.writeString(QStringLiteral("Servers"), QLatin1String(key), base);
    }
}

void EmptyCaches() {
    QDir(WebCacheDir()).removeRecursively();
    QDir(ThumbDir()).removeRecursively();
}

struct Run {
    double ms = 0;
    int connections = 0;
};

// One cold load of the first page through a new relay to `port`.
Run FirstPage(const Mode& mode, const QString& scheme, int port) {
    EmptyCaches();
    test::TcpRelay relay(port, kRoundTrip);
    UseServer(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(relay.port()));
    auto list = std::make_shared<TWP_List>();
    TWP_PrevListBox box(nullptr, mode.workers);
    if (mode.newConnectionEach) {
        box.Loader().SetFetch(bench::OneConnectionEachFetch());
    }
    box.SetWPList(list);
    box.resize(880, 506);
    box.SetItemHeight(506);
    QEventLoop loop;
    QObject::connect(&box, &TWP_PrevListBox::PageLoaded, &loop, [&](int index) {
        if (index == 0) {
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    box.InitList(cidRecommend, QString());
    loop.exec();
    return {double(clock.nsecsElapsed()) / 1e6, relay.connections()};
}

// The main window from its creation to the first paint after its first page.
double StartUp(int port) {
    EmptyCaches();
    test::TcpRelay relay(port, kRoundTrip);
    UseServer(QStringLiteral("https://127.0.0.1:%1").arg(relay.port()));
    QElapsedTimer clock;
    clock.start();
    TFrm_ZIR_Colors colors;
    TFrm_ZIR_List window(&colors);
    window.show();
    TWP_PrevListBox* box = static_cast<TPrevListBoxSeam*>(window.wpPrevLst)->Box();
    QEventLoop loop;
    double ms = 0;
    QObject::connect(box, &TWP_PrevListBox::PageLoaded, &loop, [&](int index) {
        if (index == 0) {
            box->repaint();
            ms = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace
} // namespace zarvelo

int main(int argc, char** argv) {
    using namespace zarvelo;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    InitProgramPaths();
    InitDataPaths();
    QDir().mkpath(DataDir());
    SetCachePaths(dir.filePath(QStringLiteral("cache/")));

    auto h2 = test::NginxSite::Start({});
    test::NginxSite::Options plain;
    plain.http2 = false;
    auto h1 = test::NginxSite::Start(plain);
    if (!h2 || !h1) {
        return 1;
    }
    SetHttpCaFile(h2->caFile()); // both sites' certificates come from their own authority
    struct Row {
        Mode mode;
        QString scheme;
        std::function<int()> port;
        QString caFile;
    };
    const std::vector<Row> rows = {
        {{"HTTP/2 + TLS (nginx, export)", TThumbLoader::kDefaultWorkers, false},
         QStringLiteral("https"),
         [&] { return h2->port(); },
         h2->caFile()},
        {{"HTTP/1.1 + TLS (nginx, export)", TThumbLoader::kDefaultWorkers, false},
         QStringLiteral("https"),
         [&] { return h1->port(); },
         h1->caFile()},
        {{"HTTP/1.x, 5 kept connections (reference)", 5, false},
         QStringLiteral("http"),
         [&] { return h2->upstream().port(); },
         QString()},
        {{"one at a time, new connections (reference)", 1, true},
         QStringLiteral("http"),
         [&] { return h2->upstream().port(); },
         QString()},
    };
    std::printf("first page of thumbnails at %lld ms round trip, cold, median of %d:\n",
                static_cast<long long>(kRoundTrip.count()), runs);
    for (const Row& row : rows) {
        if (!row.caFile.isEmpty()) {
            SetHttpCaFile(row.caFile);
        }
        (void)FirstPage(row.mode, row.scheme, row.port()); // warm-up (server-side files)
        std::vector<double> ms;
        int connections = 0;
        for (int i = 0; i < runs; ++i) {
            const Run r = FirstPage(row.mode, row.scheme, row.port());
            ms.push_back(r.ms);
            connections = r.connections;
        }
        std::printf("  %-44s %7.1f ms (%4.1f round trips), %d connections\n", row.mode.name,
                    Median(ms), Median(ms) / double(kRoundTrip.count()), connections);
    }
    SetHttpCaFile(h2->caFile());
    (void)StartUp(h2->port());
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        ms.push_back(StartUp(h2->port()));
    }
    std::printf("start-up to the first page painted, HTTP/2 + TLS: %7.1f ms (%4.1f round trips)\n",
                Median(ms), Median(ms) / double(kRoundTrip.count()));
    return 0;
}
