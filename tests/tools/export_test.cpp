// The static export behind a real nginx (TLS, HTTP/2) against the reference
// server it was exported from: every address of the catalogue contract gives
// the same status, type and bytes from both, including what nginx sends on to
// the server (keyword search, errors, logs); cache headers let caches
// revalidate; the viewer's HTTP layer talks HTTP/2 to it over one connection.

#include "tests/tools/nginxsite.h"

#include "net/http.h"
#include "tools/catalogue-server/sizecode.h"
#include "tools/catalogue-server/staticexport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <set>
#include <thread>

namespace zarvelo::test {
namespace {

using server::ServerWallpaper;

// One site for every test of the program (it is read-only for them); made
// before the first test and stopped after the last, while the application
// object lives.
class SiteEnvironment : public ::testing::Environment {
public:
    void SetUp() override { site = NginxSite::Start({}); }
    void TearDown() override { site.reset(); }
    static inline std::unique_ptr<NginxSite> site;
};
[[maybe_unused]] ::testing::Environment* const kSite =
    ::testing::AddGlobalTestEnvironment(new SiteEnvironment);

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        site_ = SiteEnvironment::site.get();
        ASSERT_NE(site_, nullptr);
    }

    static const server::ServerCatalogue& catalogue() {
        return SiteEnvironment::site->upstream().catalogue();
    }
    static const ServerWallpaper& plain() {
        for (const auto& w : catalogue().wallpapers()) {
            if (w.rtag.isEmpty() && !w.album.isEmpty()) {
                return w;
            }
        }
        return catalogue().wallpapers().front();
    }
    static const ServerWallpaper& cover() {
        for (const auto& w : catalogue().wallpapers()) {
            if (!w.rtag.isEmpty()) {
                return w;
            }
        }
        return catalogue().wallpapers().front();
    }
    // The case's address with its placeholders filled from the catalogue.
    static std::string Fill(std::string path) {
        const ServerWallpaper& w = plain();
        const auto* category = catalogue().category(w.categoryId);
        const QString size = server::OfferedResolutions(w.size).back();
        const auto partner = catalogue().select({server::ListFilter::Kind::Partner});
        const std::pair<std::string, std::string> fills[] = {
            {"{name}", w.name.toStdString()},
            {"{cover}", cover().name.toStdString()},
            {"{cid}", std::to_string(w.categoryId)},
            {"{tag}", EncodeQuery(category->tags.front())},
            {"{album}", EncodeQuery(w.album)},
            {"{id}", std::to_string(w.id)},
            {"{size}", size.toStdString() + "_85"},
            {"{partner}", std::to_string(partner.front()->id)},
        };
        for (const auto& [key, value] : fills) {
            for (std::size_t at; (at = path.find(key)) != std::string::npos;) {
                path.replace(at, key.size(), value);
            }
        }
        return path;
    }

    NginxSite* site_ = nullptr;
};

// --- one table, two servers -------------------------------------------------

class SameAnswerTest : public ExportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameAnswerTest, ExportAndServerAnswerAlike) {
    const std::string path = Fill(GetParam());
    const Reply direct = Fetch(site_->upstream().port(), path);
    const Reply viaExport = site_->fetch(path);
    ASSERT_TRUE(direct.ok && viaExport.ok) << path;
    EXPECT_EQ(viaExport.status, direct.status) << path;
    EXPECT_EQ(viaExport.header("Content-Type"), direct.header("Content-Type")) << path;
    EXPECT_TRUE(viaExport.body == direct.body) << path << "\n" << viaExport.body.substr(0, 300);
    // HEAD answers the same headers without a body.
    const Reply head = site_->fetch(path, "HEAD");
    EXPECT_EQ(head.status, direct.status) << path;
    EXPECT_TRUE(head.body.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Contract, SameAnswerTest,
    ::testing::Values(
        // Lists as the viewer asks for them: from the files.
        "/api/category", "/api/wallpaper?start=0&count=10&recommend=1",
        "/api/wallpaper?start=10&count=10&recommend=1", "/api/wallpaper?cid={cid}&start=0&count=10",
        "/api/wallpaper?cid={cid}&start=0&count=15",
        "/api/wallpaper?cid={cid}&start=0&count=10&tag={tag}",
        "/api/wallpaper?cid={cid}&start=0&count=10&tag={album}",
        "/api/wallpaper?color=8&start=0&count=10", "/api/wallpaper?start=0&count=10&layila=1",
        "/api/wallpaper?start=30&count=10&layila=1", "/api/wallpaper?id={id}&start=0&count=1",
        "/oem/vexa77/recommend?start=0&count=10",
        // Past the end, other orders and sizes, search, errors: from the server.
        "/api/wallpaper?start=900&count=10&recommend=1", "/api/wallpaper?count=7&start=0&cid={cid}",
        "/api/wallpaper?start=0&count=10&keywords=%E5%B1%B1", "/api/wallpaper?start=0&count=10",
        "/api/wallpaper?start=-1&count=10&recommend=1", "/api/wallpaper?cid=99999&start=0&count=10",
        "/api/wallpaper?cid={cid}&start=0&count=10&tag=..", "/api/wallpaper?id=0&start=0&count=1",
        // Pictures.
        "/wallpapers/205_115_100/{name}", "/wallpapers/422_242_100/{cover}",
        "/wallpapers/880_510_70/{name}", "/wallpapers/79_58_100/{name}", "/wallpapers/__85/{name}",
        "/wallpapers/origin/{name}", "/wallpapers/{size}/{name}", "/wallpapers/205_115_85/{name}",
        "/wallpapers/205_115_100/nothing.jpg", "/partner/vexa77/lp{partner}.jpg",
        "/partner/vexa77/lp{partner}.jpg_800_600",
        // Configuration, skin and pages.
        "/set/wpsets.html", "/set/wpsets_vexa77.html", "/set/wpsets_vexa77_ch7.html",
        "/srvsetting.html", "/skin/Btn_Pendant.png", "/skin/Logo_Clock.png",
        "/gallery/recommend.html", "/gallery/{cid}.html", "/oem/vexa77/", "/oem/vexa77/index.html",
        "/tools/clock.html", "/", "/api/feedback",
        "/startup?appname=WgA%3D&version=1.2.2&sid=000000000000&pos=", "/tj/app.html?k=1",
        "/no/such/page"));

// --- what only the export does ------------------------------------------------

TEST_F(ExportTest, CachesRevalidateDocumentsAndPictures) {
    const std::string list = "/api/wallpaper?start=0&count=10&recommend=1";
    const Reply first = site_->fetch(list);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.header("Cache-Control"), "public, max-age=300");
    EXPECT_EQ(first.header("Last-Modified"),
              Fetch(site_->upstream().port(), list).header("Last-Modified"));
    ASSERT_FALSE(first.header("ETag").empty());
    EXPECT_EQ(site_->fetch(list, "GET", {{"If-None-Match", first.header("ETag")}}).status, 304);
    EXPECT_EQ(
        site_->fetch(list, "GET", {{"If-Modified-Since", first.header("Last-Modified")}}).status,
        304);

    const Reply picture = site_->fetch(Fill("/wallpapers/205_115_100/{name}"));
    EXPECT_EQ(picture.header("Cache-Control"), "public, max-age=86400");
    EXPECT_FALSE(picture.header("ETag").empty());
    // The list files themselves are reached through the API only.
    EXPECT_EQ(site_->fetch("/lists/recommend/0_10.json").status, 404);
}

TEST_F(ExportTest, ExportReplacesItsOwnFolderOnlyAndKeepsItsFileTimes) {
    QTemporaryDir dir;
    server::ExportOptions o;
    o.publicUrl = site_->baseUrl();
    o.dir = dir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(o.dir));
    QFile mine(o.dir + QStringLiteral("/mine.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    QString error;
    EXPECT_FALSE(server::ExportCatalogue(catalogue(), site_->upstream().pictures(), o, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not empty"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(o.dir + QStringLiteral("/mine.txt")));

    o.dir = dir.filePath(QStringLiteral("again"));
    for (int round = 0; round < 2; ++round) {
        const auto result =
            server::ExportCatalogue(catalogue(), site_->upstream().pictures(), o, &error);
        ASSERT_TRUE(result) << error.toStdString();
        EXPECT_GT(result->pictures, int(catalogue().wallpapers().size()) * 6);
    }
    const QFileInfo list(o.dir + QStringLiteral("/www/lists/recommend/0_10.json"));
    EXPECT_EQ(list.lastModified(), catalogue().modified());
    const QFileInfo picture(o.dir + QStringLiteral("/www/wallpapers/origin/") + plain().name);
    EXPECT_EQ(picture.lastModified(), plain().modified);
}

// The viewer's HTTP layer: HTTP/2 through ALPN, the header text as HTTP/1
// servers write it, and a page of thumbnails asked for at once as streams of
// one connection.
TEST_F(ExportTest, ViewerTalksHttp2OverOneConnection) {
    SetHttpCaFile(site_->caFile());
    const HttpStreamResult doc =
        HttpGetStream(site_->baseUrl() + QStringLiteral("/api/category"), true);
    ASSERT_TRUE(doc.stream);
    EXPECT_TRUE(doc.header.startsWith(QStringLiteral("HTTP/2 200"))) << doc.header.toStdString();
    EXPECT_TRUE(DocumentDateTime(doc.header).isValid()) << "Last-Modified is read";

    const std::size_t before = site_->requests().size();
    QTemporaryDir dir;
    std::vector<std::thread> workers;
    std::atomic<int> fetched{0};
    int n = 0;
    for (const auto& w : catalogue().wallpapers()) {
        if (n++ == 10) {
            break;
        }
        workers.emplace_back(
            [&, url = site_->baseUrl() + QStringLiteral("/wallpapers/205_115_100/") + w.name,
             file = dir.filePath(w.name)] {
                HttpKeepConnections(true);
                if (HttpGetFile(url, file) && QFile::exists(file)) {
                    ++fetched;
                }
                HttpKeepConnections(false);
            });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    EXPECT_EQ(fetched, 10);
    // nginx logs a request once its answer is out: wait for the last lines.
    std::vector<NginxSite::Request> thumbnails;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (thumbnails.size() < 10 && std::chrono::steady_clock::now() < until) {
        thumbnails.clear();
        const auto requests = site_->requests();
        std::copy_if(requests.begin() + long(before), requests.end(),
                     std::back_inserter(thumbnails),
                     [](const auto& r) { return r.target.starts_with("/wallpapers/"); });
        std::this_thread::yield();
    }
    ASSERT_EQ(thumbnails.size(), 10u);
    std::set<long> connections;
    for (const auto& r : thumbnails) {
        EXPECT_EQ(r.protocol, "HTTP/2.0");
        connections.insert(r.connection);
    }
    EXPECT_EQ(connections.size(), 1u) << "one connection for the host";
    SetHttpCaFile(QString());
}

} // namespace
} // namespace zarvelo::test
