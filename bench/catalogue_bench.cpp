// Catalogue benchmarks: reading the local list from a favourites file of 320
// sections, counting the sections of two such files, parsing one page of 10
// records. Run by hand: build/dev/bin/catalogue_bench

#include "catalogue/catalogueparse.h"
#include "catalogue/wplist.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace zarvelo;

// A record file as the viewer writes it: one section per wallpaper.
QString WriteRecordFile(const QTemporaryDir& dir, const char* name, int first, int sections) {
    // The whole text is built in memory and written once; id 5, for example, gives section [5]
    // with id=5 and a url ending in /5.jpg.
    QByteArray text;
    for (int id = first; id < first + sections; ++id) {
        const QByteArray n = QByteArray::number(id);
        text += "[" + n + "]\nid=" + n +
                "\ncategory_id=12\nurl=http://127.0.0.1:8737/wallpapers/__85/" + n +
                ".jpg\nWidth=1920\nHeight=1080\ntag=sea\n" +
                R"(rdata=[{"title":"\u4e13\u8f91","url":"http:\/\/h\/a","type":"album"}])" +
                "\nrtag=album\n";
    }
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    // A failed open or a short write returns an empty path instead of the file's path.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return QString();
    }
    return path;
}

void BM_AddFromFile320(benchmark::State& state) {
    QTemporaryDir dir;
    // Sections 1 to 320, written once outside the timed loop.
    const QString fav = WriteRecordFile(dir, "wwpfav.dat", 1, 320);
    for (auto _ : state) {
        TWP_List list;
        list.AddFromFile(fav);
        // Checking the count inside the loop marks the run failed instead of timing a read that
        // lost records.
        if (list.Count() != 320) {
            state.SkipWithError("wrong record count");
        }
    }
}
BENCHMARK(BM_AddFromFile320)->Unit(benchmark::kMillisecond);

void BM_GetFilesCountTwo320(benchmark::State& state) {
    QTemporaryDir dir;
    // The files overlap: the first holds ids 1..320, the second 161..480, so ids 161..320 are in
    // both.
    const QStringList files{WriteRecordFile(dir, "wwpfav.dat", 1, 320),
                            WriteRecordFile(dir, "wwphis.dat", 161, 320)};
    for (auto _ : state) {
        // DoNotOptimize keeps the result alive so the call cannot be dropped as unused.
        benchmark::DoNotOptimize(TWP_List::GetFilesCount(files));
    }
}
BENCHMARK(BM_GetFilesCountTwo320)->Unit(benchmark::kMicrosecond);

void BM_ParsePage10(benchmark::State& state) {
    // One page of 10 records in the response shape the parser reads, with Unicode escapes in tag
    // and a one-entry rdata array.
    QByteArray body = R"({"errno":0,"errmsg":"","total":500,"list":[)";
    for (int id = 1; id <= 10; ++id) {
        const QByteArray n = QByteArray::number(id);
        body += (id > 1 ? "," : "") + QByteArray(R"({"id":)") + n +
                R"(,"category_id":12,"url":"http://127.0.0.1:8737/wallpapers/__85/)" + n +
                R"(.jpg","width":1920,"height":1080,"tag":"\u6d77 sea","rtag":"",)" +
                R"("rdata":[{"title":"t","url":"http://h/a","type":"album"}]})";
    }
    body += "]}";
    for (auto _ : state) {
        // The same body is parsed each iteration; a missing result or any count but 10 fails the
        // run.
        const auto r = ParseWallpaperResponse(body, false);
        if (!r || r->elements.size() != 10) {
            state.SkipWithError("parse failed");
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ParsePage10)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
