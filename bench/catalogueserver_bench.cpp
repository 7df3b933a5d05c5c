// The reference catalogue server on loopback: requests per second for a cached
// 205×115 thumbnail and for a category page (one keep-alive connection per
// client thread), and the first request for a new size of a 3840×2160
// original against its cached repeat.
//
// Run: build/dev/bin/catalogueserver_bench (or the release build).

#include "tools/catalogue-server/catalogueserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>

namespace {

using zarvelo::server::CatalogueServer;
using zarvelo::server::ServerWallpaper;
using zarvelo::server::SizeCode;

CatalogueServer* g_server = nullptr;

std::string NameOfSize(QSize size) {
    for (const ServerWallpaper& w : g_server->catalogue().wallpapers()) {
        if (w.size == size && w.rtag.isEmpty()) {
            return w.name.toStdString();
        }
    }
    return {};
}

void Get(httplib::Client& client, const std::string& path, benchmark::State& state) {
    const auto res = client.Get(path);
    if (!res || res->status != 200) {
        state.SkipWithError("request failed");
        return;
    }
    benchmark::DoNotOptimize(res->body.data());
}

void BM_CachedThumbnail205(benchmark::State& state) {
    httplib::Client client("127.0.0.1", g_server->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string path = "/wallpapers/205_115_100/" + NameOfSize({1920, 1080});
    Get(client, path, state); // made once, outside the measurement
    for (auto _ : state) {
        Get(client, path, state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedThumbnail205)->Threads(1)->Threads(4)->UseRealTime();

void BM_CategoryPage(benchmark::State& state) {
    httplib::Client client("127.0.0.1", g_server->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        Get(client, "/api/wallpaper?cid=1&start=0&count=10", state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CategoryPage)->Threads(1)->Threads(4)->UseRealTime();

// A size of the 4K original that is not cached yet: the original is decoded,
// scaled and encoded. The variant file is removed before each request.
void BM_NewSizeOf4K(benchmark::State& state, SizeCode code) {
    httplib::Client client("127.0.0.1", g_server->port());
    client.set_tcp_nodelay(true);
    const std::string name = NameOfSize({3840, 2160});
    const ServerWallpaper* w = g_server->catalogue().byName(QString::fromStdString(name));
    const std::string path =
        "/wallpapers/" + zarvelo::server::SizeCodeText(code).toStdString() + "/" + name;
    Get(client, "/wallpapers/origin/" + name, state);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(g_server->pictures().path(*w, code));
        state.ResumeTiming();
        Get(client, path, state);
    }
}
BENCHMARK_CAPTURE(BM_NewSizeOf4K, wallpaper_1920x1080, SizeCode{1920, 1080, 85, false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NewSizeOf4K, thumb_205x115, SizeCode{205, 115, 100, false})
    ->Unit(benchmark::kMillisecond);

void BM_CachedRepeatOf4K(benchmark::State& state) {
    httplib::Client client("127.0.0.1", g_server->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string path = "/wallpapers/1920_1080_85/" + NameOfSize({3840, 2160});
    Get(client, path, state);
    for (auto _ : state) {
        Get(client, path, state);
    }
}
BENCHMARK(BM_CachedRepeatOf4K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    zarvelo::server::ServerOptions options;
    options.port = 0;
    options.dataDir = dir.path();
    auto server = std::make_unique<CatalogueServer>(options);
    QString error;
    if (!server->start(&error)) {
        fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    g_server = server.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
