// The reference server over real HTTP on the loopback address: every document
// and picture contract the viewer relies on, the query semantics of the
// catalogue API, its errors, HEAD, gzip, Last-Modified, the addresses written
// for the request's Host or the public address, and the data folder.

#include "tests/tools/servertestsupport.h"

#include "tests/support/testenv.h"

#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/serverdocuments.h"
#include "tools/catalogue-server/sizecode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace zarvelo::test {
namespace {

using nlohmann::json;
using server::ServerOptions;
using server::ServerWallpaper;

// Qt detects the image format from the bytes. A body that is no picture gives a null image of size
// 0×0, so size checks fail instead of crashing.
QImage Decode(const std::string& body) {
    return QImage::fromData(reinterpret_cast<const uchar*>(body.data()), int(body.size()));
}

// One demo server for the whole suite (it is read-only for these tests).
class ServerTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The server and its folder live in static members,
    // so every test shares one 160-picture catalogue.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ServerOptions o;
        o.dataDir = dir_->path();
        o.count = 160;
        // release() hands ownership to the raw static pointer, which TearDownTestSuite deletes. A
        // failed start leaves server_ null, and each test's SetUp then fails.
        server_ = StartServer(o).release();
    }
    static void TearDownTestSuite() {
        // The server is deleted before its data folder, so it is stopped before the folder it
        // writes to is removed.
        delete server_;
        server_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }
    // An ASSERT in SetUp keeps the test body from running against a null server_.
    void SetUp() override { ASSERT_NE(server_, nullptr); }

    static Reply get(const std::string& path, const httplib::Headers& h = {}) {
        return Fetch(server_->port(), path, "GET", h);
    }
    // The body is parsed even when the status check fails, and the failure message names the
    // query.
    static json api(const std::string& query) {
        const Reply r = get("/api/wallpaper?" + query);
        EXPECT_EQ(r.status, 200) << query;
        return r.json();
    }
    // The first wallpaper (not an album cover) of that size.
    static const ServerWallpaper& pictureOfSize(QSize size) {
        // Searches in catalogue order. An empty rtag skips album covers, which are served
        // cover-sized.
        for (const auto& w : server_->catalogue().wallpapers()) {
            if (w.size == size && w.rtag.isEmpty()) {
                return w;
            }
        }
        ADD_FAILURE() << "no picture of that size";
        // Returns some picture after recording the failure, so the reference stays valid and the
        // test goes on against the wrong size.
        return server_->catalogue().wallpapers().front();
    }
    // The scheme, host and port the server writes into its documents; tests cut it off absolute
    // addresses to get the path back for get().
    static std::string base() { return server_->baseUrl().toStdString(); }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline server::CatalogueServer* server_ = nullptr;
};

// --- documents ---------------------------------------------------------------

struct DocumentCase {
    const char* name;
    const char* path;
    int status;
    // Compared as a prefix, so "text/plain" also accepts "text/plain; charset=...".
    const char* type;     // Content-Type starts with this
    const char* contains; // "{base}" stands for the server's base address
};

// gtest finds this overload by argument lookup to print a case; printing only the path keeps
// failure messages short.
void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.path;
}

class DocumentTest : public ServerTest, public ::testing::WithParamInterface<DocumentCase> {};

// A HEAD request to the same path must give the same status, no body, the same Last-Modified, and
// a Content-Length equal to the GET body's length.
TEST_P(DocumentTest, AnswersWithHeadersAndHead) {
    const DocumentCase& c = GetParam();
    const Reply r = get(c.path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.header("Content-Type").starts_with(c.type)) << r.header("Content-Type");
    // Only the first "{base}" is replaced.
    std::string expected = c.contains;
    if (const auto at = expected.find("{base}"); at != std::string::npos) {
        // 6 is the length of "{base}".
        expected.replace(at, 6, base());
    }
    EXPECT_NE(r.body.find(expected), std::string::npos) << r.body.substr(0, 400);
    EXPECT_TRUE(r.hasHeader("Date"));
    if (c.status == 200) {
        EXPECT_TRUE(r.hasHeader("Last-Modified"));
    }
    // Calls Fetch directly because get() always sends GET.
    const Reply head = Fetch(server_->port(), c.path, "HEAD");
    EXPECT_EQ(head.status, c.status);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(head.header("Last-Modified"), r.header("Last-Modified"));
    EXPECT_EQ(head.header("Content-Length"), std::to_string(r.body.size()));
}

// The lambda turns each case's name into the test's name, e.g.
// Contracts/DocumentTest.AnswersWithHeadersAndHead/category. Several cases share a path such as
// "/set/wpsets.html", so each expected line is checked and reported on its own.
INSTANTIATE_TEST_SUITE_P(
    Contracts, DocumentTest,
    ::testing::Values(
        DocumentCase{"category", "/api/category", 200, "application/json", "\"errno\":0"},
        DocumentCase{"recommend", "/api/wallpaper?start=0&count=10&recommend=1", 200,
                     "application/json", "/wallpapers/__85/wp"},
        DocumentCase{"general_page", "/set/wpsets.html", 200, "text/plain",
                     "Url_Srv_Skin={base}/srvsetting.html"},
        DocumentCase{"general_keep", "/set/wpsets.html", 200, "text/plain", "HtmlKeepMin=300"},
        DocumentCase{"tools", "/set/wpsets.html", 200, "text/plain",
                     "Tools_List_Name=Pendant,Info,Clock"},
        DocumentCase{"promotion", "/set/wpsets.html", 200, "text/plain", "[AList]\nisActivity=1"},
        DocumentCase{"oem_page", "/set/wpsets_vexa77.html", 200, "text/plain",
                     "OEM_Url_Recommend={base}/oem/vexa77/recommend?start=%d&count=%d"},
        DocumentCase{"oem_big", "/set/wpsets_vexa77.html", 200, "text/plain",
                     "OEM_Url_Big={base}/oem/vexa77/index.html"},
        DocumentCase{"channel_page", "/set/wpsets_vexa77_ch-01.html", 200, "text/plain", "ch-01"},
        DocumentCase{"other_oem", "/set/wpsets_other.html", 404, "text/plain", "404"},
        DocumentCase{"skin_description", "/srvsetting.html", 200, "text/plain",
                     "[Btn_Pendant]\nskin_url={base}/skin/Btn_Pendant.png\ncid=Btn_Pendant"},
        DocumentCase{"skin_logo_by_filename", "/srvsetting.html", 200, "text/plain",
                     "filename=Logo_Pendant"},
        DocumentCase{"skin_file", "/skin/Logo_Clock.png", 200, "image/png", "PNG"},
        DocumentCase{"skin_missing", "/skin/Btn_Nothing.png", 404, "text/plain", ""},
        DocumentCase{"statistics", "/tj/app.html?oem=vexa77", 200, "text/html", "<html>"},
        DocumentCase{"startup", "/startup?appname=WmFydmVsbw%3D%3D&version=1.2.2&sid=X&pos=", 200,
                     "text/plain", "OK"},
        DocumentCase{"partner_page", "/oem/vexa77/index.html?23090", 200, "text/html",
                     "/wallpapers/205_115_100/"},
        DocumentCase{"partner_folder", "/oem/vexa77/?23091", 200, "text/html", "<html>"},
        DocumentCase{"oem_list", "/oem/vexa77/recommend?start=0&count=5", 200, "application/json",
                     "\"205_115\":\"{base}/wallpapers/205_115_100/"},
        DocumentCase{"gallery", "/gallery/1.html", 200, "text/html", "<figure>"},
        DocumentCase{"gallery_missing", "/gallery/999.html", 404, "text/plain", ""},
        DocumentCase{"feedback_form", "/api/feedback", 200, "text/html", "<form"},
        DocumentCase{"index", "/", 200, "text/html", "/api/category"},
        DocumentCase{"unknown", "/nothing/here", 404, "text/plain", "404"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- addresses follow the Host header ------------------------------------------

struct AddressCase {
    const char* name;
    const char* path;
    const char* contains; // "{base}" stands for the address the request used
};

// Prints only the path, as DocumentCase's printer does.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.path;
}

class AddressTest : public ServerTest, public ::testing::WithParamInterface<AddressCase> {};

// Each answer is written with the address its request reached the server
// at; hosts asked in turn never see each other's addresses.
TEST_P(AddressTest, FollowTheHostHeader) {
    const AddressCase& c = GetParam();
    const std::string own = "127.0.0.1:" + std::to_string(server_->port());
    // "localhost:8080" comes first and last, so a repeat request after other hosts must still get
    // its own address. The list also has the server's real address, a bracketed IPv6 host and a
    // host with no port.
    const std::string hosts[] = {"localhost:8080", own, "[::1]:9", "127.0.0.7", "localhost:8080"};
    for (const std::string& host : hosts) {
        SCOPED_TRACE(host);
        const Reply r = get(c.path, {{"Host", host}});
        ASSERT_EQ(r.status, 200);
        std::string expected = c.contains;
        // The result of find is used unchecked, so every AddressCase's contains must hold
        // "{base}".
        expected.replace(expected.find("{base}"), 6, "http://" + host);
        EXPECT_NE(r.body.find(expected), std::string::npos) << r.body.substr(0, 400);
        for (const std::string& other : hosts) {
            if (other != host) {
                EXPECT_EQ(r.body.find("//" + other + "/"), std::string::npos) << other;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, AddressTest,
    ::testing::Values(
        AddressCase{"catalogue_list", "/api/wallpaper?start=0&count=10&recommend=1",
                    "\"url\":\"{base}/wallpapers/__85/"},
        AddressCase{"related_links", "/api/wallpaper?start=0&count=40&cid=1",
                    "\"url\":\"{base}/gallery/"},
        AddressCase{"partner_record", "/api/wallpaper?start=0&count=1&layila=1",
                    "\"url\":\"{base}/partner/vexa77/lp"},
        AddressCase{"oem_list", "/oem/vexa77/recommend?start=0&count=5",
                    "\"205_115\":\"{base}/wallpapers/205_115_100/"},
        AddressCase{"general_page", "/set/wpsets.html", "Url_Srv_Skin={base}/srvsetting.html"},
        AddressCase{"oem_page", "/set/wpsets_vexa77.html",
                    "OEM_Url_Recommend={base}/oem/vexa77/recommend?start=%d&count=%d"},
        AddressCase{"skin_description", "/srvsetting.html",
                    "skin_url={base}/skin/Btn_Pendant.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Host that is no host[:port], or two of them, is refused before any
// document is made; a request without one (HTTP/1.0) gets the listening
// address.
TEST_F(ServerTest, MalformedHostIsRefused) {
    // The values hold a space, a quote and angle brackets, a slash, two colons, and non-ASCII
    // UTF-8 bytes; each must get 400.
    for (const char* host : {"a b", "h\"><script>", "h/x", "h:1:2", "ex\xc3\xa4mple"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(get("/set/wpsets.html", {{"Host", host}}).status, 400);
    }
    // The two-Host request is written byte for byte over a raw socket and read until the server
    // closes it, since it asks for Connection: close.
    RawConnection twoHosts(server_->port());
    ASSERT_TRUE(twoHosts.send("GET /set/wpsets.html HTTP/1.1\r\nHost: a.example\r\n"
                              "Host: b.example\r\nConnection: close\r\n\r\n"));
    EXPECT_TRUE(twoHosts.readToEnd().starts_with("HTTP/1.1 400 ")) << "two Host headers";

    RawConnection noHost(server_->port());
    // An HTTP/1.0 request with no Host line. The answer is still an HTTP/1.1 status line, and its
    // addresses use base(), the listening address.
    ASSERT_TRUE(noHost.send("GET /set/wpsets.html HTTP/1.0\r\n\r\n"));
    const std::string answer = noHost.readToEnd();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Url_Srv_Skin=" + base() + "/srvsetting.html"), std::string::npos);
}

// A Range header with several ranges gets the whole body (a list of
// overlapping ranges would multiply the answer); one range is served.
TEST_F(ServerTest, MultiRangeRequestsGetTheWholeBody) {
    const std::string path = "/wallpapers/205_115_100/wp1001.jpg";
    const Reply whole = get(path);
    ASSERT_EQ(whole.status, 200);
    std::string ranges = "bytes=0-";
    // Builds "bytes=0-,0-,...,0-", 2001 ranges that each cover the whole body.
    for (int i = 0; i < 2000; ++i) {
        ranges += ",0-";
    }
    // Both the long list and an ordinary two-range list get 200 with the full body, not 206.
    for (const std::string& range : {ranges, std::string("bytes=0-9,20-29")}) {
        SCOPED_TRACE(range.substr(0, 20));
        const Reply r = get(path, {{"Range", range}});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, whole.body);
    }
    // Range ends are inclusive, so 10-19 is 10 bytes: substr(10, 10).
    const Reply part = get(path, {{"Range", "bytes=10-19"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, whole.body.substr(10, 10));
}

TEST_F(ServerTest, JsonBodiesArePureAsciiAndCarryChineseIntact) {
    for (const std::string path :
         {"/api/category", "/api/wallpaper?start=0&count=50&cid=1",
          "/api/wallpaper?start=0&count=1&layila=1", "/api/wallpaper?count=0&recommend=1"}) {
        const Reply r = get(path);
        EXPECT_TRUE(std::all_of(r.body.begin(), r.body.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) << path;
    }
    const json cats = get("/api/category").json();
    ASSERT_TRUE(cats.is_object());
    EXPECT_EQ(cats["errno"], 0);
    // At least 12 categories, and exactly one whose name holds 头像.
    ASSERT_GE(cats["list"].size(), 12u);
    int avatars = 0;
    for (const auto& c : cats["list"]) {
        EXPECT_FALSE(c["tag"].empty()) << c.dump();
        if (QString::fromStdString(c["name"]).contains(QStringLiteral("头像"))) {
            ++avatars;
        }
    }
    EXPECT_EQ(avatars, 1);
    // The category list is not paged: total equals the number of entries.
    EXPECT_EQ(cats["total"], cats["list"].size());
    // errmsg is compared after JSON decoding, so the escaped text in the body must decode to this
    // exact message.
    EXPECT_EQ(api("count=0&recommend=1")["errmsg"], "参数无效：count");
}

// --- the catalogue API ---------------------------------------------------------

TEST_F(ServerTest, RecommendedPagesJoinToTheWholeList) {
    // 100 is the largest accepted count (101 is refused below), so the whole-list comparison
    // covers at most the first 100 ids.
    const json all = api("start=0&count=100&recommend=1");
    const int total = all["total"];
    ASSERT_GT(total, 20);
    std::vector<int> paged;
    // Pages of 10; a total of 37 would give starts 0, 10, 20 and 30, the last page holding 7
    // items.
    for (int start = 0; start < total; start += 10) {
        const json page = api("start=" + std::to_string(start) + "&count=10&recommend=1");
        EXPECT_EQ(page["total"], total);
        EXPECT_LE(page["list"].size(), 10u);
        for (const auto& item : page["list"]) {
            paged.push_back(item["id"]);
        }
    }
    ASSERT_EQ(paged.size(), std::size_t(total));
    // Together with the size check above, no id is missing or repeated across pages.
    EXPECT_EQ(std::set<int>(paged.begin(), paged.end()).size(), paged.size());
    for (std::size_t i = 0; i < all["list"].size(); ++i) {
        EXPECT_EQ(all["list"][i]["id"], paged[i]);
    }
    // A start equal to total is valid and gives an empty list, not an error.
    const json beyond = api("start=" + std::to_string(total) + "&count=10&recommend=1");
    EXPECT_EQ(beyond["total"], total);
    EXPECT_TRUE(beyond["list"].empty());
}

TEST_F(ServerTest, CatalogueRecordsCarryEveryKeyTheViewerReads) {
    const json page = api("start=0&count=100&cid=1");
    ASSERT_FALSE(page["list"].empty());
    bool sawLinks = false;
    bool sawAlbum = false;
    for (const auto& item : page["list"]) {
        EXPECT_EQ(item["category_id"], 1);
        const std::string url = item["url"];
        // Album covers come cover-sized, the big cell's size.
        const std::string mark =
            item.contains("rtag") ? "/wallpapers/422_242_100/" : "/wallpapers/__85/";
        // rfind(x, 0) == 0 tests that the address starts with x.
        ASSERT_EQ(url.rfind(base() + mark, 0), 0u) << url;
        if (item.contains("rtag")) {
            const Reply cover = get(url.substr(base().size()));
            ASSERT_EQ(cover.status, 200);
            EXPECT_EQ(Decode(cover.body).size(), QSize(422, 242));
        }
        const ServerWallpaper* w = server_->catalogue().wallpaper(item["id"]);
        ASSERT_NE(w, nullptr);
        // What follows the prefix must be the picture's file name in the catalogue.
        EXPECT_EQ(url.substr(base().size() + mark.size()), w->name.toStdString());
        EXPECT_EQ(item["width"], w->size.width());
        EXPECT_EQ(item["height"], w->size.height());
        EXPECT_TRUE(item["tag"].is_string());
        if (item.contains("rdata")) {
            sawLinks = true;
            for (const auto& link : item["rdata"]) {
                EXPECT_TRUE(link["title"].is_string() && link["type"].is_string());
                // Every related link must resolve to a document on this same server.
                EXPECT_EQ(get(std::string(link["url"]).substr(base().size())).status, 200);
            }
        }
        sawAlbum = sawAlbum || item.contains("rtag");
    }
    // Category 1's first 100 records must include both a record with links and an album cover.
    EXPECT_TRUE(sawLinks);
    EXPECT_TRUE(sawAlbum);
}

TEST_F(ServerTest, CategoryTagAndAlbumNarrowTheCategory) {
    const auto& cat = server_->catalogue().categories().front();
    const json all = api("start=0&count=100&cid=" + std::to_string(cat.id));
    int tagged = 0;
    std::string album;
    for (const auto& item : all["list"]) {
        // Counts the tag among the first 100 records only, so the total comparison below needs the
        // category to fit in one page of 100.
        if (item["tag"] == cat.tags.front().toStdString()) {
            ++tagged;
        }
        if (item.contains("rtag")) {
            // Keeps the rtag of the last album cover seen.
            album = item["rtag"];
        }
    }
    // EncodeQuery percent-encodes the tag for the query string.
    const json byTag = api("start=0&count=100&cid=" + std::to_string(cat.id) +
                           "&tag=" + EncodeQuery(cat.tags.front()));
    EXPECT_EQ(byTag["total"], tagged);
    for (const auto& item : byTag["list"]) {
        EXPECT_EQ(item["tag"], cat.tags.front().toStdString());
    }
    ASSERT_FALSE(album.empty());
    // An album's name passed as the tag lists the album's members.
    const json members = api("start=0&count=100&cid=" + std::to_string(cat.id) +
                             "&tag=" + EncodeQuery(QString::fromStdString(album)));
    // Each album in this catalogue holds five pictures.
    EXPECT_EQ(members["total"], 5);
    for (const auto& item : members["list"]) {
        EXPECT_FALSE(item.contains("rtag")) << "the cover is not one of its album's pictures";
        EXPECT_EQ(server_->catalogue().wallpaper(item["id"])->album.toStdString(), album);
    }
    // An unknown tag is no error; it just gives an empty list.
    EXPECT_EQ(api("start=0&count=10&cid=1&tag=nothing")["total"], 0);
}

TEST_F(ServerTest, KeywordSearchNeedsEveryWord) {
    const json one = api("start=0&count=100&keywords=" + EncodeQuery(QStringLiteral("山川")));
    ASSERT_GT(one["total"], 0);
    // Every word must match, so adding words can only keep or shrink the result.
    const json two =
        api("start=0&count=100&keywords=" + EncodeQuery(QStringLiteral("风景 山川 LANDSCAPE")));
    ASSERT_GT(two["total"], 0);
    EXPECT_LE(two["total"], one["total"]);
    for (const auto& item : two["list"]) {
        // Every match of all three words lies in category 1.
        EXPECT_EQ(item["category_id"], 1);
    }
    // One unmatched word empties the result, though 山川 alone matches.
    EXPECT_EQ(api("start=0&count=10&keywords=" + EncodeQuery(QStringLiteral("山川 zzz")))["total"],
              0);
}

TEST_F(ServerTest, ColourListsHoldPicturesOfThatColour) {
    int coloursWithPictures = 0;
    // ColourValue maps a colour index to the number the API takes; every picture listed must carry
    // that same index.
    for (int i = 0; i < server::kColourCount; ++i) {
        const json page =
            api("color=" + std::to_string(server::ColourValue(i)) + "&start=0&count=100");
        for (const auto& item : page["list"]) {
            EXPECT_EQ(server_->catalogue().wallpaper(item["id"])->colour, i);
        }
        coloursWithPictures += page["total"] > 0 ? 1 : 0;
    }
    // Colours with no pictures are allowed; at least 9 must have some.
    EXPECT_GE(coloursWithPictures, 9);
}

TEST_F(ServerTest, PartnerListAnswersOneRecordPerPage) {
    const json first = api("start=0&count=10&layila=1");
    EXPECT_EQ(first["errno"], 0);
    EXPECT_EQ(first["source"], "vexa77");
    // The partner list answers a single record, not a list with a total.
    EXPECT_FALSE(first.contains("list"));
    EXPECT_FALSE(first.contains("total"));
    EXPECT_TRUE(first["tag"].is_string() && first["sub_ctg"].is_string());
    // The same start and count always select the same record.
    EXPECT_EQ(api("start=0&count=10&layila=1"), first) << "the same page gives the same record";
    std::set<std::string> urls;
    // Five pages, starts 0 to 40; they must not all name the same picture.
    for (int start = 0; start < 50; start += 10) {
        urls.insert(api("start=" + std::to_string(start) + "&count=10&layila=1")["url"]);
    }
    EXPECT_GT(urls.size(), 1u);

    const std::string url = first["url"];
    const std::string path = url.substr(base().size());
    const Reply original = get(path);
    ASSERT_EQ(original.status, 200);
    const QImage full = Decode(original.body);
    // The first entry of resolution is the original's "W_H"; the last is another offered size.
    const auto sizes = first["resolution"];
    ASSERT_TRUE(sizes.is_array());
    EXPECT_EQ(sizes.front(), std::to_string(full.width()) + "_" + std::to_string(full.height()));
    const std::string last = sizes.back();
    // A size is asked by appending "_W_H" to the partner picture's path.
    const Reply sized = get(path + "_" + last);
    ASSERT_EQ(sized.status, 200);
    EXPECT_EQ(std::to_string(Decode(sized.body).width()) + "_" +
                  std::to_string(Decode(sized.body).height()),
              last);
    // A size that is not offered is not found; HEAD is enough to see it.
    EXPECT_EQ(Fetch(server_->port(), path + "_1000_1000", "HEAD").status, 404);
}

TEST_F(ServerTest, OemListHasTheOemShapeAndWorkingAddresses) {
    const json page = get("/oem/vexa77/recommend?start=0&count=3").json();
    EXPECT_EQ(page["errno"], 0);
    EXPECT_GT(page["total"], 3);
    ASSERT_EQ(page["list"].size(), 3u);
    for (const auto& item : page["list"]) {
        // OEM records carry no id key, unlike catalogue records.
        EXPECT_FALSE(item.contains("id"));
        // Each of the three addresses in a record must resolve with 200.
        for (const char* key : {"205_115", "422_242", "url"}) {
            EXPECT_EQ(get(std::string(item[key]).substr(base().size())).status, 200) << key;
        }
    }
    // Only errno is checked, not the HTTP status.
    EXPECT_EQ(get("/oem/vexa77/recommend?start=0&count=0").json()["errno"], server::kBadParameter);
}

struct ErrorCase {
    const char* name;
    const char* query;
    int error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.query;
}

class ApiErrorTest : public ServerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ApiErrorTest, AnswersAnErrorDocument) {
    const json doc = api(GetParam().query);
    EXPECT_EQ(doc["errno"], GetParam().error);
    EXPECT_FALSE(std::string(doc["errmsg"]).empty());
    // An error document carries no list.
    EXPECT_FALSE(doc.contains("list"));
}

// The cases cover a missing or doubled list choice, start that is negative, a word or too large,
// count outside 1 to 100, recommend other than 1, a cid that is a word or unknown, tag alone or
// beside color, colour 0 or 4096, keywords that decode to a blank ('+' is a space), and layila 0.
INSTANTIATE_TEST_SUITE_P(
    BadParameters, ApiErrorTest,
    ::testing::Values(
        ErrorCase{"no_list", "start=0&count=10", server::kNoListChosen},
        ErrorCase{"two_lists", "start=0&count=10&recommend=1&cid=1", server::kTwoListsChosen},
        ErrorCase{"negative_start", "start=-1&count=10&recommend=1", server::kBadParameter},
        ErrorCase{"word_start", "start=x&count=10&recommend=1", server::kBadParameter},
        ErrorCase{"zero_count", "start=0&count=0&recommend=1", server::kBadParameter},
        ErrorCase{"huge_count", "start=0&count=101&recommend=1", server::kBadParameter},
        ErrorCase{"overflow", "start=99999999999&count=10&recommend=1", server::kBadParameter},
        ErrorCase{"recommend_2", "start=0&count=10&recommend=2", server::kBadParameter},
        ErrorCase{"word_cid", "start=0&count=10&cid=abc", server::kBadParameter},
        ErrorCase{"unknown_cid", "start=0&count=10&cid=999", server::kUnknownCategory},
        ErrorCase{"tag_alone", "start=0&count=10&tag=x", server::kNoListChosen},
        ErrorCase{"tag_with_colour", "color=1&start=0&count=10&tag=x", server::kBadParameter},
        ErrorCase{"zero_colour", "color=0&start=0&count=10", server::kBadParameter},
        ErrorCase{"big_colour", "color=4096&start=0&count=10", server::kBadParameter},
        ErrorCase{"blank_keywords", "start=0&count=10&keywords=+", server::kBadParameter},
        ErrorCase{"layila_0", "start=0&count=10&layila=0", server::kBadParameter}),
    [](const auto& info) { return std::string(info.param.name); });

// --- pictures ------------------------------------------------------------------

struct PictureCase {
    const char* code;
    QSize expected; // empty: 404
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.code;
}

class PictureTest : public ServerTest, public ::testing::WithParamInterface<PictureCase> {};

// Asked of a 1920 × 1080 picture.
TEST_P(PictureTest, ServesOfferedSizesAndRefusesOthers) {
    // Every case is asked of the same picture, so the expected sizes follow from 1920 × 1080.
    const ServerWallpaper& w = pictureOfSize({1920, 1080});
    const std::string path =
        "/wallpapers/" + std::string(GetParam().code) + "/" + w.name.toStdString();
    // An empty expected size means the code is refused.
    const int status = GetParam().expected.isEmpty() ? 404 : 200;
    EXPECT_EQ(Fetch(server_->port(), path, "HEAD").status, status);
    const Reply r = get(path);
    ASSERT_EQ(r.status, status);
    if (status == 200) {
        EXPECT_EQ(r.header("Content-Type"), "image/jpeg");
        // "_768_85" fixes the height: 1920 × 768 / 1080 = 1365.3, giving 1365 × 768; "1280__85"
        // gives 1280 × 720 the same way; "__85" and "origin" keep 1920 × 1080.
        EXPECT_EQ(Decode(r.body).size(), GetParam().expected);
        EXPECT_TRUE(r.hasHeader("Last-Modified"));
        // Pictures are never sent with a content encoding.
        EXPECT_FALSE(r.hasHeader("Content-Encoding"));
    }
}

// The quality number is part of the code: 1280_720_90 and 205_115_85 are refused though
// 1280_720_85 and 205_115_100 are served; 1920_1200 and 2560_1440 are not among the sizes offered
// for this picture.
INSTANTIATE_TEST_SUITE_P(
    SizeCodes, PictureTest,
    ::testing::Values(PictureCase{"205_115_100", {205, 115}},
                      PictureCase{"422_242_100", {422, 242}}, PictureCase{"880_510_70", {880, 510}},
                      PictureCase{"79_58_100", {79, 58}}, PictureCase{"158_158_100", {158, 158}},
                      PictureCase{"1920_1080_85", {1920, 1080}},
                      PictureCase{"1280_720_85", {1280, 720}},
                      PictureCase{"1280_1024_85", {1280, 1024}},
                      PictureCase{"1280__85", {1280, 720}}, PictureCase{"_768_85", {1365, 768}},
                      PictureCase{"__85", {1920, 1080}}, PictureCase{"origin", {1920, 1080}},
                      PictureCase{"1920_1200_85", {}}, PictureCase{"2560_1440_85", {}},
                      PictureCase{"1000_1000_85", {}}, PictureCase{"1280_720_90", {}},
                      PictureCase{"205_115_85", {}}, PictureCase{"999__85", {}},
                      PictureCase{"1_2_3_4", {}}, PictureCase{"big", {}}));

TEST_F(ServerTest, UnknownPicturesAreNotFound) {
    // Besides an unknown name, these are an origin path with an escaped "../", a partner path, and
    // a size folder with no file name.
    for (const char* path :
         {"/wallpapers/205_115_100/nothing.jpg", "/wallpapers/origin/..%2Fcatalogue.json",
          "/partner/vexa77/lp1.jpg", "/wallpapers/205_115_100/"}) {
        EXPECT_EQ(get(path).status, 404) << path;
    }
    // An avatar picture is not in the partner's pool.
    const auto avatars = std::find_if(server_->catalogue().categories().begin(),
                                      server_->catalogue().categories().end(),
                                      [](const auto& c) { return c.avatars; });
    ASSERT_NE(avatars, server_->catalogue().categories().end());
    const json list = api("start=0&count=1&cid=" + std::to_string(avatars->id));
    // The first avatar's id used as a partner picture must not be found.
    EXPECT_EQ(
        get("/partner/vexa77/lp" + std::to_string(int(list["list"][0]["id"])) + ".jpg").status,
        404);
}

TEST_F(ServerTest, AvatarThumbnailsAreSquareCrops) {
    const auto& cats = server_->catalogue().categories();
    const auto avatars =
        std::find_if(cats.begin(), cats.end(), [](const auto& c) { return c.avatars; });
    const json list = api("start=0&count=100&cid=" + std::to_string(avatars->id));
    ASSERT_FALSE(list["list"].empty());
    for (const auto& item : list["list"]) {
        // Avatar records report a square size.
        EXPECT_EQ(item["width"], item["height"]);
    }
    const std::string name =
        server_->catalogue().wallpaper(list["list"][0]["id"])->name.toStdString();
    EXPECT_EQ(Decode(get("/wallpapers/158_158_100/" + name).body).size(), QSize(158, 158));
    // The original of an avatar is still served.
    EXPECT_EQ(get("/wallpapers/origin/" + name).status, 200);
}

TEST_F(ServerTest, VariantsAreCachedOnDiskAndMadeOnce) {
    const ServerWallpaper& w = pictureOfSize({1440, 900});
    // The same variant as the 422_242_100 in the path below.
    const server::SizeCode code{422, 242, 100, false};
    // Where the server keeps that variant on disk.
    const QString file = server_->pictures().path(w, code);
    const std::string path = "/wallpapers/422_242_100/" + w.name.toStdString();
    const Reply first = get(path);
    ASSERT_EQ(first.status, 200);
    EXPECT_TRUE(QFileInfo::exists(file));
    // The second request must make nothing new and serve the same bytes and time.
    const int made = server_->pictures().madeCount();
    const Reply again = get(path);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.header("Last-Modified"), first.header("Last-Modified"));
    EXPECT_EQ(server_->pictures().madeCount(), made);
}

TEST_F(ServerTest, CropToFillKeepsTheCentreOfThePicture) {
    // A 21:9 original cut to a 1:1 box loses its sides, not its middle.
    const ServerWallpaper& w = pictureOfSize({2560, 1080});
    const QImage full = Decode(get("/wallpapers/origin/" + w.name.toStdString()).body);
    const QImage box = Decode(get("/wallpapers/158_158_100/" + w.name.toStdString()).body);
    // The 1080-wide square starts at (2560 − 1080) / 2 = 740 and is scaled to 158 × 158 for
    // comparison.
    const QImage centre = full.copy((2560 - 1080) / 2, 0, 1080, 1080)
                              .scaled(158, 158, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double diff = 0;
    // Samples every 4th pixel, 40 × 40 = 1600 points; their mean grey difference must stay below 8
    // out of 255.
    for (int y = 0; y < 158; y += 4) {
        for (int x = 0; x < 158; x += 4) {
            diff += std::abs(qGray(centre.pixel(x, y)) - qGray(box.pixel(x, y)));
        }
    }
    EXPECT_LT(diff / (40 * 40), 8.0);
}

// --- transfer details ------------------------------------------------------------

TEST_F(ServerTest, DocumentsAreGzippedOnlyWhenAccepted) {
    const std::string path = "/api/wallpaper?start=0&count=20&cid=2";
    const Reply plain = get(path);
    EXPECT_FALSE(plain.hasHeader("Content-Encoding"));
    const httplib::Headers gzip{{"Accept-Encoding", "gzip,deflate"}};
    // With the last argument false, the body comes back as sent; with true, it is decompressed, as
    // the comparison below shows.
    const Reply raw = Fetch(server_->port(), path, "GET", gzip, false);
    EXPECT_EQ(raw.header("Content-Encoding"), "gzip");
    ASSERT_GE(raw.body.size(), 2u);
    // 0x1F 0x8B are the gzip magic bytes.
    EXPECT_EQ(static_cast<unsigned char>(raw.body[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(raw.body[1]), 0x8B);
    EXPECT_LT(raw.body.size(), plain.body.size());
    EXPECT_EQ(Fetch(server_->port(), path, "GET", gzip, true).body, plain.body);
    // Text pages are gzipped as well as JSON.
    const Reply page = Fetch(server_->port(), "/set/wpsets.html", "GET", gzip, false);
    EXPECT_EQ(page.header("Content-Encoding"), "gzip");
}

TEST_F(ServerTest, LastModifiedIsTheCatalogueTimeAndStable) {
    const Reply a = get("/api/category");
    const Reply b = get("/api/wallpaper?start=0&count=10&recommend=1");
    // Documents of different kinds share one Last-Modified.
    EXPECT_EQ(a.header("Last-Modified"), b.header("Last-Modified"));
    // The C locale parses English day and month names whatever the system locale is.
    const QDateTime parsed =
        QLocale::c().toDateTime(QString::fromStdString(a.header("Last-Modified")),
                                QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    ASSERT_TRUE(parsed.isValid()) << a.header("Last-Modified");
    // The format does not apply "GMT", so the parsed date and time are set to UTC before
    // comparing.
    EXPECT_EQ(QDateTime(parsed.date(), parsed.time(), Qt::UTC), server_->catalogue().modified());
}

TEST_F(ServerTest, StartupReportsAreLoggedOneLineEach) {
    // appname = Base64 of "Zarvelo" with the CR LF the viewer's encoder may
    // add; pos = Base64 of a text holding a line break.
    const std::string pos = EncodeQuery(QString::fromLatin1(QByteArray("a\nforged").toBase64()));
    // %0D%0A adds the CR LF after appname's Base64 text.
    ASSERT_EQ(
        get("/startup?appname=WmFydmVsbw%3D%3D%0D%0A&version=1.2.2&sid=001A2B3C4D5E&pos=" + pos)
            .status,
        200);
    // The log lives in the server's data folder.
    QFile log(dir_->path() + QStringLiteral("/startup.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QString last = lines.last();
    // Fields are tab-separated, and the trailing CR LF is dropped before decoding, so appname
    // comes out clean.
    EXPECT_TRUE(last.contains(QStringLiteral("\tappname=Zarvelo\t"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("\tversion=1.2.2\tsid=001A2B3C4D5E\t")));
    // The decoded line break is logged as the text \x0a, so the record stays on one line.
    EXPECT_TRUE(last.endsWith(QStringLiteral("pos=a\\x0aforged"))) << last.toStdString();
}

// --- servers of their own ------------------------------------------------------------

class OwnServerTest : public ::testing::Test {
protected:
    // Each test gets its own data folder and, by default, a 13-picture catalogue.
    ServerOptions options(int count = 13) {
        ServerOptions o;
        o.dataDir = dir_.path();
        o.count = count;
        return o;
    }
    QTemporaryDir dir_;
};

TEST_F(OwnServerTest, FaultSwitchesPlayTheirFaults) {
    ServerOptions o = options();
    // Each rule acts on the paths starting with its prefix; other paths are answered normally.
    o.faults = {{server::FaultRule::Kind::Error, "/api/category"},
                {server::FaultRule::Kind::Drop, "/wallpapers/"},
                {server::FaultRule::Kind::Slow, "/set/"}};
    o.slowMs = 10;
    o.latencyMs = 5;
    const auto srv = StartServer(o);
    ASSERT_NE(srv, nullptr);
    EXPECT_EQ(Fetch(srv->port(), "/api/category").status, 500);
    EXPECT_EQ(Fetch(srv->port(), "/api/wallpaper?start=0&count=1&recommend=1").status, 200);
    const Reply dropped = Fetch(srv->port(), "/wallpapers/205_115_100/wp1001.jpg");
    // This only passes when the reply is not a complete 200 body of the announced length.
    EXPECT_FALSE(dropped.ok && dropped.status == 200 &&
                 dropped.body.size() == std::stoul(dropped.header("Content-Length")))
        << "the body must end early";
    EXPECT_EQ(Fetch(srv->port(), "/set/wpsets.html").status, 200);
}

TEST_F(OwnServerTest, DataFolderKeepsItsCatalogueUntilTheSeedChanges) {
    QString stamp;
    {
        // Each server lives in its own scope, so it stops before the next starts on the same
        // folder.
        const auto srv = StartServer(options());
        ASSERT_NE(srv, nullptr);
        stamp = srv->catalogue().modified().toString(Qt::ISODate);
        ASSERT_EQ(Fetch(srv->port(), "/wallpapers/79_58_100/wp1002.jpg").status, 200);
    }
    // Variants are cached under pictures/<size code>/<name> in the data folder.
    const QString cached = dir_.path() + QStringLiteral("/pictures/79_58_100/wp1002.jpg");
    ASSERT_TRUE(QFileInfo::exists(cached));
    {
        const auto srv = StartServer(options());
        ASSERT_NE(srv, nullptr);
        // The same options give the same catalogue and modified time.
        EXPECT_EQ(srv->catalogue().modified().toString(Qt::ISODate), stamp);
        EXPECT_EQ(Fetch(srv->port(), "/wallpapers/79_58_100/wp1002.jpg").status, 200);
        // Nothing is made: the variant comes from the disk cache.
        EXPECT_EQ(srv->pictures().madeCount(), 0);
    }
    ServerOptions other = options();
    other.seed = 7;
    const auto srv = StartServer(other);
    ASSERT_NE(srv, nullptr);
    EXPECT_FALSE(QFileInfo::exists(cached)) << "pictures of another catalogue are dropped";
}

TEST_F(OwnServerTest, StartFailsWithAReason) {
    const auto first = StartServer(options());
    ASSERT_NE(first, nullptr);
    ServerOptions taken = options();
    // The port the first server already listens on.
    taken.port = first->port();
    server::CatalogueServer second(taken);
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_TRUE(error.contains(QString::number(first->port()))) << error.toStdString();

    QFile file(dir_.path() + QStringLiteral("/plain-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ServerOptions bad = options();
    // The data folder lies under a plain file, so it cannot be created.
    bad.dataDir = file.fileName() + QStringLiteral("/sub");
    server::CatalogueServer third(bad);
    EXPECT_FALSE(third.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("data folder")));

    ServerOptions empty = options();
    empty.picturesDir = dir_.path() + QStringLiteral("/no-such-folder");
    server::CatalogueServer fourth(empty);
    // Only the result is checked for a missing pictures folder.
    EXPECT_FALSE(fourth.start(&error));
}

TEST_F(OwnServerTest, PublicUrlOverridesTheHostHeader) {
    ServerOptions o = options();
    // A public address with a path and a trailing slash.
    o.publicUrl = QStringLiteral("https://pics.example/zarvelo/");
    const auto srv = StartServer(o);
    ASSERT_NE(srv, nullptr);
    // The Host header is ignored once a public address is set.
    const Reply list = Fetch(srv->port(), "/api/wallpaper?start=0&count=3&recommend=1", "GET",
                             {{"Host", "localhost:81"}});
    ASSERT_EQ(list.status, 200);
    EXPECT_NE(list.body.find("\"url\":\"https://pics.example/zarvelo/wallpapers/"),
              std::string::npos)
        << list.body.substr(0, 400);
    EXPECT_EQ(list.body.find("localhost"), std::string::npos);
    const Reply page = Fetch(srv->port(), "/set/wpsets.html");
    EXPECT_NE(page.body.find("Url_Srv_Skin=https://pics.example/zarvelo/srvsetting.html"),
              std::string::npos);

    // A scheme other than http or https, a query string, and a space in the host are each refused,
    // and the error names the value.
    for (const char* bad : {"ftp://pics.example", "http://pics.example/a?b=1", "http://a b/"}) {
        SCOPED_TRACE(bad);
        ServerOptions wrong = options();
        wrong.publicUrl = QString::fromUtf8(bad);
        server::CatalogueServer refused(wrong);
        QString error;
        EXPECT_FALSE(refused.start(&error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(bad))) << error.toStdString();
    }
}

TEST_F(OwnServerTest, ServesAFolderOfTheUsersOwnPictures) {
    QTemporaryDir pictures;
    const auto save = [&](const QString& rel, QSize size, const char* format) {
        const QString path = pictures.path() + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        // All four pictures share one colour, so a single colour list holds them all.
        image.fill(QColor(QStringLiteral("#005FFF")));
        ASSERT_TRUE(image.save(path, format));
    };
    save(QStringLiteral("sea.jpg"), {1600, 900}, "JPEG");
    save(QStringLiteral("Nature/Hills/one.png"), {1920, 1200}, "PNG");
    save(QStringLiteral("Nature/two.jpg"), {1280, 1024}, "JPEG");
    save(QStringLiteral("头像/me.png"), {300, 300}, "PNG");
    // A file that is no picture is not catalogued.
    QFile junk(pictures.path() + QStringLiteral("/Nature/notes.txt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    ServerOptions o = options();
    o.picturesDir = pictures.path();
    const auto srv = StartServer(o);
    ASSERT_NE(srv, nullptr);
    const json cats = Fetch(srv->port(), "/api/category").json();
    // Folders become categories and a nested folder a tag; the folder named 头像 is marked as
    // avatars.
    ASSERT_EQ(cats["list"].size(), 3u);
    EXPECT_EQ(cats["list"][1]["name"], "Nature");
    EXPECT_EQ(cats["list"][1]["tag"][0]["name"], "Hills");
    EXPECT_EQ(cats["list"][2]["name"], "头像");
    // Category id 3 is the third entry of the list.
    EXPECT_TRUE(srv->catalogue().category(3)->avatars);

    const json nature = Fetch(srv->port(), "/api/wallpaper?cid=2&start=0&count=10").json();
    // Nature holds one.png from Hills and two.jpg.
    ASSERT_EQ(nature["total"], 2);
    const json blue = Fetch(srv->port(), "/api/wallpaper?color=128&start=0&count=10").json();
    // All four pictures are in the list for 128; notes.txt is not.
    EXPECT_EQ(blue["total"], 4);
    for (const auto& item : nature["list"]) {
        const ServerWallpaper* w = srv->catalogue().wallpaper(item["id"]);
        const std::string name = w->name.toStdString();
        QFile source(w->sourceFile);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The origin is the source file byte for byte.
        EXPECT_EQ(Fetch(srv->port(), "/wallpapers/origin/" + name).body,
                  source.readAll().toStdString());
        EXPECT_EQ(Decode(Fetch(srv->port(), "/wallpapers/205_115_100/" + name).body).size(),
                  QSize(205, 115));
        // Both Nature pictures, 1920 × 1200 and 1280 × 1024, are served at 1280_1024_85.
        EXPECT_EQ(Decode(Fetch(srv->port(), "/wallpapers/1280_1024_85/" + name).body).size(),
                  QSize(1280, 1024));
    }
}

TEST_F(OwnServerTest, ProgramReportsItsAddressAndRefusesBadOptions) {
    QProcess program;
    // Port 0 lets the system choose; the program named by ZV_CATALOGUE_SERVER reports the port it
    // got on its first line.
    program.start(QStringLiteral(ZV_CATALOGUE_SERVER),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                   dir_.path(), QStringLiteral("--count"), QStringLiteral("13")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForReadyRead(60000));
    const QString line = QString::fromUtf8(program.readLine());
    const QRegularExpression re(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+) "));
    const auto match = re.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // 13 categories appear in the list here.
    EXPECT_EQ(Fetch(match.captured(1).toInt(), "/api/category").json()["list"].size(), 13u);
    program.kill();
    program.waitForFinished();

    for (const QStringList& bad :
         {QStringList{QStringLiteral("--port"), QStringLiteral("x")},
          QStringList{QStringLiteral("--fault"), QStringLiteral("boom")},
          QStringList{QStringLiteral("--latency"), QStringLiteral("-1")}}) {
        QProcess refused;
        refused.start(QStringLiteral(ZV_CATALOGUE_SERVER),
                      bad + QStringList{QStringLiteral("--data"), dir_.path()});
        // Bad options end the program with exit code 1 before it serves anything.
        ASSERT_TRUE(refused.waitForFinished(60000));
        EXPECT_EQ(refused.exitCode(), 1) << bad.join(QLatin1Char(' ')).toStdString();
    }
}

// --- the program's bounds against hostile clients ---------------------------------------

// The server program on loopback with small bounds: two connection threads, a
// one-second request deadline, 1 KiB logs, and a public address.
class ProgramBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two connection threads, a 1000 ms request deadline, a 1 KiB log limit, and a public host
        // written with a capital letter.
        const QString base = StartServerProgram(
            program_, QStringLiteral(ZV_CATALOGUE_SERVER),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir_.path(),
             QStringLiteral("--count"), QStringLiteral("13"), QStringLiteral("--threads"),
             QStringLiteral("2"), QStringLiteral("--request-deadline"), QStringLiteral("1000"),
             QStringLiteral("--log-max-kb"), QStringLiteral("1"), QStringLiteral("--public-url"),
             QStringLiteral("https://Pics.example/z")});
        ASSERT_FALSE(base.isEmpty()) << "the server program did not start";
        port_ = base.section(QLatin1Char(':'), -1).toInt();
    }
    void TearDown() override {
        // Kill rather than terminate, so a stuck program cannot outlive the test.
        program_.kill();
        program_.waitForFinished();
    }
    QStringList logLines(const QString& name) const {
        QFile f(dir_.path() + QLatin1Char('/') + name);
        // A missing log gives an empty list.
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    QTemporaryDir dir_;
    QProcess program_;
    int port_ = 0;
};

// Only loopback names and the public address's host are answered: a web page
// that reaches the server through DNS rebinding names its own host.
TEST_F(ProgramBoundsTest, AnswersOnlyLoopbackNamesAndThePublicHost) {
    // Accepted: loopback names in any case and with any port, any 127.x.y.z, [::1], and the public
    // host in any case.
    for (const char* host : {"localhost", "LocalHost:8737", "127.0.0.1", "127.200.3.4:80", "[::1]",
                             "[::1]:8737", "pics.example", "PICS.EXAMPLE:443"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(Fetch(port_, "/api/category", "GET", {{"Host", host}}).status, 200);
    }
    for (const char* host : {"rebound.example", "rebound.example:8737", "localhost.rebound.example",
                             "10.0.0.7", "127.0.0.256", "128.0.0.1", "0.0.0.0", "[::2]",
                             "[::ffff:127.0.0.1]", "pics.example.net"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(Fetch(port_, "/api/category", "GET", {{"Host", host}}).status, 400);
    }
}

// Clients trickling header bytes hold every connection thread; each loses its
// connection at the request deadline, so a normal request is answered while
// they still trickle.
TEST_F(ProgramBoundsTest, TricklingClientsLoseTheirConnectionAtTheDeadline) {
    struct Trickler {
        explicit Trickler(RawConnection c) : connection(std::move(c)) {}
        RawConnection connection;
        std::atomic<bool> cut{false};      // the server closed the connection
        std::atomic<bool> finished{false}; // it sent everything it meant to
    };
    std::vector<std::unique_ptr<Trickler>> tricklers;
    std::vector<std::thread> threads;
    // Two tricklers, as many as the --threads 2 given in SetUp, so they can take every connection
    // thread.
    for (int i = 0; i < 2; ++i) {
        tricklers.push_back(std::make_unique<Trickler>(RawConnection(port_)));
        Trickler& t = *tricklers.back();
        // The header line is never finished, so the request never completes.
        ASSERT_TRUE(t.connection.send("GET /api/category HTTP/1.1\r\nX-Slow: "));
        threads.emplace_back([&t] {
            // One header byte every 200 ms, for 30 s.
            for (int k = 0; k < 150; ++k) {
                // A send fails once the server has closed the connection, which marks the trickler
                // as cut.
                if (!t.connection.send("x")) {
                    t.cut = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            t.finished = true;
        });
    }
    // Sent while the tricklers hold both threads; it can only be answered once a deadline frees
    // one.
    const Reply normal = Fetch(port_, "/api/category");
    // Checked right after the answer: no trickler may have finished its 30 s by then.
    const bool whileTrickling = std::none_of(tricklers.begin(), tricklers.end(),
                                             [](const auto& t) { return t->finished.load(); });
    // Cut threads return early, so joining takes about as long as the deadline, not the full 30 s.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(normal.status, 200);
    EXPECT_TRUE(whileTrickling) << "the request waited for the trickling clients";
    for (const auto& t : tricklers) {
        EXPECT_TRUE(t->cut) << "a trickling client kept its connection";
    }
}

// Each log keeps its newest lines in two files of at most the limit, however
// many lines clients cause.
TEST_F(ProgramBoundsTest, LogsAreRotatedAtTheirLimit) {
    // Each round writes one statistics line and one feedback line, each over 40 bytes, so 60
    // rounds go past 1 KiB several times and force rotation.
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(Fetch(port_, "/tj/app.html?visit=" + n + "&pad=" + std::string(40, 'p')).status,
                  200);
        httplib::Client client("127.0.0.1", port_);
        const auto posted = client.Post("/api/feedback", "content=note" + n + std::string(40, 'f'),
                                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(posted && posted->status == 200);
    }
    for (const char* name : {"statistics.log", "feedback.log"}) {
        SCOPED_TRACE(name);
        const QString path = dir_.path() + QLatin1Char('/') + QLatin1String(name);
        // Both the current file and the .1 file stay within 1024 bytes.
        EXPECT_LE(QFileInfo(path).size(), 1024);
        EXPECT_LE(QFileInfo(path + QStringLiteral(".1")).size(), 1024);
        // The .1 file must be more than half full, so rotation keeps a whole older file, not just
        // a few lines.
        EXPECT_GT(QFileInfo(path + QStringLiteral(".1")).size(), 512) << "the older lines are kept";
        const QStringList lines = logLines(QLatin1String(name));
        ASSERT_FALSE(lines.isEmpty());
        // The current file's last line comes from the final round, i = 59.
        EXPECT_TRUE(lines.last().contains(QStringLiteral("59"))) << "the newest line is kept";
    }
}

} // namespace
} // namespace zarvelo::test
