// Wallpaper benchmarks against the reference catalogue server emulating a
// 25 ms round trip:
//   set-wallpaper of a 1920×1080 JPEG (catalogue record) and of a 1920×1080
//   PNG (original upload, converted to BMP) against the bare download of the
//   same file; the PNG conversion against a bare PNG decode; LoadPicFit of a
//   1920×1080 JPEG into 880×510 against a bare decode of the same file; a
//   picture file shown on one screen and on two (1920×1080 and 1280×1024),
//   each screen its own copy or one spanned picture.
// The desktop is a stand-in held in memory, so the figures measure this
// program's own work, not the desktop's.
//
//   wallpaper_bench [--benchmark_...]

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "net/http.h"
#include "net/urltext.h"
#include "platform/desktopbackground.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "wallpaper/changewp.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/fitbitmap.h"
#include "wallpaper/screen.h"
#include "wallpaper/screenlayout.h"
#include "wallpaper/wallpaperevents.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

namespace zarvelo {
namespace {

// An in-memory desktop: SetPicture only records the path and always reports success, and
// CurrentPicture returns that path. A failed benchmark therefore points at the program's own work,
// never at this desktop.
class MemoryDesktop final : public platform::DesktopBackground {
public:
    QString shown;
    // BM_SetFileOnScreens switches this per benchmark and resets it to OnePicture afterwards, so
    // the single-screen benchmarks always see OnePicture.
    platform::MonitorLayout layout = platform::MonitorLayout::OnePicture;
    [[nodiscard]] QString Name() const override { return QStringLiteral("memory"); }
    [[nodiscard]] platform::MonitorLayout Layout() const override { return layout; }
    [[nodiscard]] bool SetPicture(const QString& path) override {
        shown = path;
        return true;
    }
    [[nodiscard]] QString CurrentPicture() override { return shown; }
};

// State shared by every benchmark. SetUp builds it once before any run, and main deletes it after
// the runs. The temporary dir holds the home folders, the cache, the pictures and the server data,
// and it is removed together with the fixture.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<server::CatalogueServer> server;
    // Not owned: after SetDesktopBackgroundService the service owns the object. main clears the
    // service before deleting fx, so this pointer is not used past that point.
    MemoryDesktop* desktop = nullptr;
    TWP_List catalogue;
    // Marked as a head list by SetIsHead(true). It holds a copy of the PNG catalogue record, which
    // set-wallpaper treats as an original upload.
    TWP_List avatars;
    TWP_UnitPtr jpeg; // catalogue record of the JPEG
    TWP_UnitPtr png;  // avatar record of the PNG
    QString jpegFile, pngFile;
    QString otherJpegFile; // another picture, for a second screen of its own
};

// A global, because benchmark functions receive only their State; SetUp sets it and main deletes
// it.
Fixture* fx = nullptr;

// A picture with some detail, so that codecs have real work.
QImage Scene() {
    // The gradient plus 400 ellipses, with positions and hues stepped by fixed multipliers modulo
    // the size, give the same detailed picture on every run.
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor(20, 60, 140));
    g.setColorAt(1, QColor(240, 180, 60));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QColor::fromHsv((i * 37) % 360, 200, 220));
        p.drawEllipse((i * 97) % 1920, (i * 53) % 1080, 20 + i % 90, 10 + i % 60);
    }
    return image;
}

// Order matters here. The environment variables are set before InitDataPaths so that paths resolve
// into the temporary folder. The desktop is installed before any change. The server starts before
// the config names its address, and the catalogue is loaded only after that, so it reads from this
// server.
bool SetUp() {
    fx = new Fixture;
    const QString root = fx->dir.path() + QLatin1Char('/');
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        // Each folder is the variable's name in lower case; for example "XDG_CACHE_HOME" gives
        // root + "xdg_cache_home/", the folder that SetCachePaths uses below.
        const QString folder = root + QString::fromLatin1(name).toLower() + QLatin1Char('/');
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }
    InitDataPaths();
    QDir().mkpath(DataDir());
    SetCachePaths(root + QStringLiteral("xdg_cache_home/Zarvelo/"));
    // Pins the screen size to 1920 x 1080, the size JpegUrl asks GetSizedUrl for.
    SetScreenSizeOverride(QSize(1920, 1080));
    auto desktop = std::make_unique<MemoryDesktop>();
    fx->desktop = desktop.get();
    SetDesktopBackgroundService(std::move(desktop));

    const QString pictures = root + QStringLiteral("pictures/");
    QDir().mkpath(pictures);
    const QImage scene = Scene();
    fx->jpegFile = pictures + QStringLiteral("scene.jpg");
    fx->pngFile = pictures + QStringLiteral("scene.png");
    fx->otherJpegFile = pictures + QStringLiteral("other.jpg");
    // Writes the same scene as JPEG and PNG, plus a horizontally mirrored JPEG, so that a second
    // screen of its own gets different pixels. Any failed save aborts the set-up.
    if (!scene.save(fx->jpegFile, "JPG", 90) || !scene.save(fx->pngFile, "PNG") ||
        !scene.mirrored(true, false).save(fx->otherJpegFile, "JPG", 90)) {
        return false;
    }
    server::ServerOptions options;
    options.port = 0;
    options.dataDir = root + QStringLiteral("server");
    // The server gets the folder holding the three files just written; each request is slowed by
    // 25 ms.
    options.picturesDir = pictures;
    options.latencyMs = 25;
    fx->server = std::make_unique<server::CatalogueServer>(options);
    QString error;
    if (!fx->server->start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return false;
    }
    (void)WriteIniValue(ConfigFile(), "Servers", "Catalogue", fx->server->baseUrl());

    // Reads the recommend list from the server just configured. The loop keeps the last record
    // whose url ends in ".jpg" and copies the last one ending in ".png" into the avatar list.
    fx->catalogue.SetListCID(cidRecommend);
    fx->catalogue.LoadList(0, 10);
    fx->avatars.SetIsHead(true);
    for (int i = 0; i < fx->catalogue.Count(); ++i) {
        const TWP_UnitPtr r = fx->catalogue.Items(i);
        if (r->url.endsWith(QLatin1String(".jpg"))) {
            fx->jpeg = r;
        } else if (r->url.endsWith(QLatin1String(".png"))) {
            // Only id, category_id, url, Width and Height are copied into the avatar record.
            fx->png = fx->avatars.AddItem();
            fx->png->id = r->id;
            fx->png->category_id = r->category_id;
            fx->png->url = r->url;
            fx->png->Width = r->Width;
            fx->png->Height = r->Height;
        }
    }
    // The set-up fails unless the list held at least one JPEG and one PNG record.
    return fx->jpeg && fx->png;
}

// The address set-wallpaper fetches for the record.
QString JpegUrl() {
    return GetSizedUrl(*fx->jpeg, 1920, 1080);
}
QString PngUrl() {
    return CatalogueUrl(UrlOrigin, {GetUrlTail(*fx->png)});
}

// Removes the target file before each iteration, so every iteration really downloads. The first
// failure marks the benchmark skipped and ends the loop.
void BareDownload(benchmark::State& state, const QString& url) {
    const QString file = fx->dir.path() + QStringLiteral("/bare");
    for (auto _ : state) {
        QFile::remove(file);
        if (!HttpGetFile(url, file) || !QFile::exists(file)) {
            state.SkipWithError("download failed");
            break;
        }
    }
}

// Each iteration starts one change and waits for changeFinished in a nested event loop. The
// connection has the loop as context object, so it ends when the loop is destroyed; the next
// iteration's signal never reaches an old lambda.
void SetWallpaper(benchmark::State& state, const TWP_UnitPtr& record, const QString& url,
                  bool download = true) {
    // The file removed before each downloading iteration; it must match the path where
    // set-wallpaper caches the download, or the run would measure a cached change.
    const QString cached = PicCacheDir() + UrlToPath(url);
    for (auto _ : state) {
        if (download) {
            QFile::remove(cached);
        }
        fx->desktop->shown.clear();
        // Stays NotApplied unless changeFinished reports another result.
        ChangeResult result = ChangeResult::NotApplied;
        QEventLoop loop;
        QObject::connect(WallpaperEvents::instance(), &WallpaperEvents::changeFinished, &loop,
                         [&](const QString&, ChangeResult r) {
                             result = r;
                             loop.quit();
                         });
        // The signal is connected before the change starts, so a finish reported during the change
        // is not missed.
        ChangeWPCur(record);
        loop.exec();
        if (result != ChangeResult::Applied) {
            state.SkipWithError("not applied");
            break;
        }
    }
}

// The download alone, the baseline for BM_SetWallpaperJpeg.
void BM_BareDownloadJpeg(benchmark::State& state) {
    BareDownload(state, JpegUrl());
}
void BM_SetWallpaperJpeg(benchmark::State& state) {
    SetWallpaper(state, fx->jpeg, JpegUrl());
}
// The same with the picture already cached: what set-wallpaper adds to a
// download (history and CurWP writes, notices, copy, apply, thread hand-overs).
void BM_SetWallpaperJpegCached(benchmark::State& state) {
    SetWallpaper(state, fx->jpeg, JpegUrl(), false);
}
void BM_BareDownloadPng(benchmark::State& state) {
    BareDownload(state, PngUrl());
}
void BM_SetWallpaperPng(benchmark::State& state) {
    SetWallpaper(state, fx->png, PngUrl());
}

// DoNotOptimize on the pixel data keeps the decode from being dropped as unused.
void BM_BareDecodePng(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(fx->pngFile);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Deletes the staged copy after each iteration, so the runs do not pile files up on disk.
void BM_ConvertPngToDesktopCopy(benchmark::State& state) {
    for (auto _ : state) {
        const auto prepared = PrepareWallpaperCopy(fx->pngFile);
        if (!prepared) {
            state.SkipWithError("conversion failed");
            break;
        }
        QFile::remove(prepared->staged);
    }
}

void BM_BareDecodeJpeg(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(fx->jpegFile);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Loads the 1920 x 1080 JPEG fitted into 880 x 510; a false return skips the benchmark.
void BM_LoadPicFit880(benchmark::State& state) {
    for (auto _ : state) {
        QImage png;
        if (!LoadPicFit(png, 880, 510, fx->jpegFile)) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(png.constBits());
    }
}

// Arg: the number of screens. files: one picture for every screen, or one
// per screen (the automatic change giving each screen its own).
void BM_SetFileOnScreens(benchmark::State& state, platform::MonitorLayout layout,
                         const QStringList& files) {
    fx->desktop->layout = layout;
    // Screen A is 1920 x 1080 at the origin. An argument above 1 adds screen B, 1280 x 1024, to
    // its right at x = 1920.
    std::vector<ScreenArea> screens{{QStringLiteral("A"), QRect(0, 0, 1920, 1080), QPoint(0, 0)}};
    if (state.range(0) > 1) {
        screens.push_back({QStringLiteral("B"), QRect(1920, 0, 1280, 1024), QPoint(1920, 0)});
    }
    for (auto _ : state) {
        if (!SetDesktopWallpapersOnScreens(files, screens)) {
            state.SkipWithError("not applied");
            break;
        }
    }
    // Reset so that later benchmarks again see a single-picture desktop.
    fx->desktop->layout = platform::MonitorLayout::OnePicture;
}

// The files are named when the fixture exists: the captures take them then.
void RegisterScreenBenchmarks() {
    const QStringList one{fx->jpegFile};
    const QStringList own{fx->jpegFile, fx->otherJpegFile};
    // Five registrations: per_monitor runs on one screen and on two, and the other three run on
    // two screens. The "_own" variants pass two files.
    for (const auto& [name, layout, files, screens] :
         {std::tuple{"per_monitor", platform::MonitorLayout::PerMonitor, one, 1},
          std::tuple{"per_monitor", platform::MonitorLayout::PerMonitor, one, 2},
          std::tuple{"per_monitor_own", platform::MonitorLayout::PerMonitor, own, 2},
          std::tuple{"spanned", platform::MonitorLayout::Spanned, one, 2},
          std::tuple{"spanned_own", platform::MonitorLayout::Spanned, own, 2}}) {
        benchmark::RegisterBenchmark((std::string("BM_SetFileOnScreens/") + name).c_str(),
                                     [layout = layout, files = files](benchmark::State& state) {
                                         BM_SetFileOnScreens(state, layout, files);
                                     })
            ->Arg(screens)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}
// The benchmarks that go over the network get MinTime(2), at least two seconds each, since a
// single iteration carries the 25 ms server delay.
BENCHMARK(BM_BareDownloadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SetWallpaperJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SetWallpaperJpegCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDownloadPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SetWallpaperPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BareDecodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertPngToDesktopCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDecodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPicFit880)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zarvelo

// The offscreen platform is chosen before QGuiApplication starts. benchmark::Initialize takes the
// --benchmark_ flags out of argc/argv. SetUp must come before RegisterScreenBenchmarks, because
// the screen benchmarks capture file names from the fixture.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!zarvelo::SetUp()) {
        std::fprintf(stderr, "wallpaper_bench: set-up failed\n");
        return 1;
    }
    zarvelo::RegisterScreenBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the service, and with it the MemoryDesktop, before fx is deleted.
    zarvelo::SetDesktopBackgroundService(nullptr);
    delete zarvelo::fx;
    return 0;
}
