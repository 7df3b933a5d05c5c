// Web cache and address helper benchmarks.
//
// A cache hit of GetCachedStream against a fresh fetch of the same 3 KB
// document from a loopback server, once plain and once with a 25 ms round
// trip emulated by the server; the ratios hit/fetch are printed at the end.
// Then the throughput of EncodeURL and GetCacheName.
//
// Run: build/release/bin/net_bench (or build/dev/bin/net_bench)

#include "net/http.h"
#include "net/urltext.h"
#include "net/webcache.h"
#include "platform/paths.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace zarvelo;

// The bench's own loopback server: /doc/<delay ms> answers a 3 KB JSON
// document after sleeping that long (the emulated round trip).
class BenchServer {
public:
    // Builds one JSON document of exactly 3 KB, serves it on a free loopback port and returns only
    // once the server is running, so the first benchmark never races the listener.
    BenchServer() {
        std::string doc = "{\"data\":[";
        // The loop grows the text to at least 3070 bytes; resize trims it to 3070, and the two
        // closing characters make 3072, the size both benchmarks check every reply against.
        while (doc.size() < 3 * 1024 - 2) {
            doc += "{\"id\":12345,\"tag\":\"blue sky\"},";
        }
        doc.resize(3 * 1024 - 2);
        doc += "]}";
        // The number in the path is the sleep in milliseconds, so /doc/25 answers each request 25
        // ms late. The document is captured by value, so the handler does not depend on the
        // constructor's local.
        server_.Get(R"(/doc/(\d+))", [doc](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.matches[1])));
            res.set_header("Last-Modified", "Mon, 31 May 2021 08:00:00 GMT");
            res.set_content(doc, "application/json");
        });
        // listen_after_bind blocks until stop, which is why it runs on its own thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    // stop must come first: it makes listen_after_bind return, and joining before that would wait
    // forever.
    ~BenchServer() {
        server_.stop();
        thread_.join();
    }
    QString url(int delayMs) const {
        return QStringLiteral("http://127.0.0.1:%1/doc/%2").arg(port_).arg(delayMs);
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Set in main before any benchmark runs; the benchmark functions dereference it without a check.
BenchServer* g_server = nullptr;

// range(0) is the server delay (Arg 0 or 25). Any reply that is missing or not 3072 bytes ends the
// benchmark with an error instead of timing a failure.
void BM_FreshFetch(benchmark::State& state) {
    const QString url = g_server->url(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const HttpStreamResult r = HttpGetStream(url, true);
        if (!r.stream || r.stream->size() != 3 * 1024) {
            state.SkipWithError("fetch failed");
            break;
        }
    }
}
// Real time is used because most of a fetch is spent waiting on the server, not on this thread's
// CPU; it also adds the /real_time suffix that main's ratio names expect.
BENCHMARK(BM_FreshFetch)->Arg(0)->Arg(25)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The fill happens before the timed loop, so only cache hits are measured.
void BM_CacheHit(benchmark::State& state) {
    const QString url = g_server->url(static_cast<int>(state.range(0)));
    if (!GetCachedStream(url)) { // fills the cache
        state.SkipWithError("first fetch failed");
        return;
    }
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = GetCachedStream(url);
        if (!bytes || bytes->size() != 3 * 1024) {
            state.SkipWithError("cache hit failed");
            break;
        }
    }
}
BENCHMARK(BM_CacheHit)->Arg(0)->Arg(25)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_EncodeURL(benchmark::State& state) {
    const QString keyword = QString::fromUtf8("红色 风景 & sky=blue/2024 ~夏天~ wallpaper HD");
    qint64 bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeURL(keyword));
        bytes += keyword.size();
    }
    // The count is in QString characters, not encoded bytes.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EncodeURL);

void BM_GetCacheName(benchmark::State& state) {
    const QString url = QStringLiteral("http://127.0.0.1:8737/wallpaper/list?cid=360&tags=%E7%BA%A2"
                                       "&start=40&count=20&order=hot&from=viewer&v=1.2.2");
    qint64 bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetCacheName(url));
        bytes += url.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GetCacheName);

// Prints as usual and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores seconds per iteration under the full name, such as BM_CacheHit/25/real_time. Runs
    // with errors or zero iterations are left out, which also avoids dividing by zero.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                times_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }
    // Prints nothing unless both runs were recorded. For example, 0.00002 s against 0.026 s prints
    // 20.0 us / 26000.0 us = 0.08%.
    void PrintRatio(const char* label, const std::string& hit, const std::string& fetch) const {
        const auto h = times_.find(hit);
        const auto f = times_.find(fetch);
        if (h != times_.end() && f != times_.end() && f->second > 0) {
            std::printf("%s: cache hit %.1f us / fresh fetch %.1f us = %.2f%%\n", label,
                        h->second * 1e6, f->second * 1e6, 100.0 * h->second / f->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // Set before InitDataPaths, so the paths it sets up follow the temporary folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    InitDataPaths();
    BenchServer server;
    g_server = &server;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratios can only be printed here, after every run has been collected by the reporter.
    reporter.PrintRatio("plain loopback", "BM_CacheHit/0/real_time", "BM_FreshFetch/0/real_time");
    reporter.PrintRatio("25 ms round trip", "BM_CacheHit/25/real_time",
                        "BM_FreshFetch/25/real_time");
    benchmark::Shutdown();
    return 0;
}
