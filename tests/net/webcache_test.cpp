// The web cache against a real loopback server; expiry is tested by moving
// the cache file's times back rather than by waiting.
#include "net/webcache.h"

#include "net/http.h"
#include "platform/cachefolders.h"
#include "platform/filetimes.h"
#include "platform/paths.h"
#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>

namespace zarvelo {
namespace {

using test::HttpTestServer;

const char* const kOld = "Mon, 31 May 2021 08:00:00 GMT";
const char* const kNew = "Tue, 01 Jun 2021 08:00:00 GMT";

// What the document route answers; changed by the tests between calls.
struct Document {
    std::mutex lock;
    std::string body = "{\"list\":[1,2,3]}";
    std::string lastModified = kOld;                    // empty: no Last-Modified
    std::string date = "Wed, 02 Jun 2021 08:00:00 GMT"; // empty: no Date
    int status = 200;
    bool damagedGzip = false;
};

class WebCacheTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        InitDataPaths();
        SetHtmlKeepMin(300);
        server_ = std::make_unique<HttpTestServer>();
        server_->Get("/list", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard guard(doc_.lock);
            res.status = doc_.status;
            if (!doc_.lastModified.empty()) {
                res.set_header("Last-Modified", doc_.lastModified);
            }
            if (!doc_.date.empty()) {
                res.set_header("Date", doc_.date);
            }
            if (doc_.damagedGzip) {
                std::string z = test::GzipCompress(doc_.body);
                z[z.size() - 8] ^= 0x33;
                res.set_header("Content-Encoding", "gzip");
                res.set_content(z, "application/octet-stream");
            } else {
                // A JSON type: the server compresses it when the client asks.
                res.set_content(doc_.body, "application/json");
            }
        });
        url_ = server_->url(QStringLiteral("/list?page=1"));
        path_ = WebCacheDir() + GetCacheName(url_);
    }
    void TearDown() override { SetHtmlKeepMin(300); }

    void Change(const std::function<void(Document&)>& change) {
        std::lock_guard guard(doc_.lock);
        change(doc_);
    }
    // Moves the cache file's last-write time back by seconds.
    void Age(qint64 seconds) const {
        ASSERT_TRUE(platform::SetFileLastWriteTime(
            path_, QDateTime::currentDateTimeUtc().addSecs(-seconds)));
    }
    qint64 AgeOf(const QString& path) const {
        return platform::FileLastWriteTime(path)
            .value_or(QDateTime())
            .secsTo(QDateTime::currentDateTimeUtc());
    }
    int Gets() const { return server_->count("GET", "/list"); }
    int Heads() const { return server_->count("HEAD", "/list"); }

    Document doc_;
    std::unique_ptr<HttpTestServer> server_;
    QString url_;
    QString path_;
};

TEST_F(WebCacheTest, ReuseWithinHtmlKeepMinMakesNoRequest) {
    const std::optional<QByteArray> first = GetCachedStream(url_);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QByteArray("{\"list\":[1,2,3]}")); // inflated
    EXPECT_EQ(server_->last().header("Accept-Encoding"), "gzip,deflate");
    EXPECT_EQ(test::ReadFile(path_), *first);
    EXPECT_EQ(platform::FileDocumentTime(path_),
              QDateTime(QDate(2021, 5, 31), QTime(8, 0), Qt::UTC));

    Age(299 * 60);
    const std::optional<QByteArray> again = GetCachedStream(url_);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(Gets(), 1);
    EXPECT_EQ(Heads(), 0);
    EXPECT_LE(AgeOf(path_), 5); // a reuse renews the last-write time
}

// A stale copy: what the server says at revalidation, and what follows.
struct StaleCase {
    const char* name;
    std::string lastModified; // at revalidation; empty: none
    std::string date;         // at revalidation
    int gets;                 // GET requests in all
    bool newBody;
};
void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

class StaleTest : public WebCacheTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleTest, RevalidatesWithHead) {
    const StaleCase& c = GetParam();
    if (c.name == std::string("no_last_modified")) {
        Change([](Document& d) { d.lastModified.clear(); });
    }
    ASSERT_TRUE(GetCachedStream(url_));
    Age(301 * 60);
    Change([&](Document& d) {
        d.lastModified = c.lastModified;
        d.date = c.date;
        d.body = "{\"list\":[4]}";
    });
    const std::optional<QByteArray> bytes = GetCachedStream(url_);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray(c.newBody ? "{\"list\":[4]}" : "{\"list\":[1,2,3]}"));
    EXPECT_EQ(test::ReadFile(path_), *bytes);
    EXPECT_EQ(Heads(), 1);
    EXPECT_EQ(Gets(), c.gets);
    EXPECT_LE(AgeOf(path_), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleTest,
    ::testing::Values(StaleCase{"unchanged", kOld, "Thu, 03 Jun 2021 08:00:00 GMT", 1, false},
                      StaleCase{"newer_on_server", kNew, "Thu, 03 Jun 2021 08:00:00 GMT", 2, true},
                      StaleCase{"older_on_server", "Sun, 30 May 2021 08:00:00 GMT",
                                "Thu, 03 Jun 2021 08:00:00 GMT", 1, false},
                      // Without Last-Modified the Date of each answer is the document time:
                      // a later Date means a new download.
                      StaleCase{"no_last_modified", "", "Thu, 03 Jun 2021 08:00:00 GMT", 2, true},
                      // No time at all at revalidation: nothing says the copy is old.
                      StaleCase{"no_time_at_all", "", "", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebCacheTest, StaleCopyIsKeptWhenTheServerIsUnreachable) {
    ASSERT_TRUE(GetCachedStream(url_));
    server_.reset();
    Age(301 * 60);
    const std::optional<QByteArray> bytes = GetCachedStream(url_);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("{\"list\":[1,2,3]}"));
    EXPECT_LE(AgeOf(path_), 5);
}

TEST_F(WebCacheTest, HtmlKeepMinSetsTheFreshness) {
    SetHtmlKeepMin(10);
    EXPECT_EQ(HtmlKeepMin(), 10);
    ASSERT_TRUE(GetCachedStream(url_));
    Age(9 * 60);
    ASSERT_TRUE(GetCachedStream(url_));
    EXPECT_EQ(Heads(), 0);
    Age(11 * 60);
    ASSERT_TRUE(GetCachedStream(url_));
    EXPECT_EQ(Heads(), 1);
    // A huge value from the server means "always fresh", not an overflow.
    SetHtmlKeepMin(std::numeric_limits<qint64>::max());
    Age(1000LL * 24 * 3600);
    ASSERT_TRUE(GetCachedStream(url_));
    EXPECT_EQ(Heads(), 1);
}

TEST_F(WebCacheTest, EmptyAndFailedAnswersAreNotStored) {
    Change([](Document& d) { d.body.clear(); });
    const std::optional<QByteArray> empty = GetCachedStream(url_);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(QFile::exists(path_));

    Change([](Document& d) { d.status = 404; });
    EXPECT_FALSE(GetCachedStream(url_));
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_EQ(Gets(), 2);
}

TEST_F(WebCacheTest, DamagedGzipAtRevalidationIsTriedTwiceThenFails) {
    ASSERT_TRUE(GetCachedStream(url_));
    Age(301 * 60);
    Change([](Document& d) {
        d.lastModified = kNew;
        d.damagedGzip = true;
    });
    EXPECT_FALSE(GetCachedStream(url_));
    EXPECT_EQ(Gets(), 3);
    EXPECT_EQ(test::ReadFile(path_), QByteArray("{\"list\":[1,2,3]}")); // old copy untouched
}

TEST_F(WebCacheTest, UnreadableCopyFallsBackToADownload) {
    ASSERT_TRUE(QDir().mkpath(path_)); // a folder where the file should be
    const std::optional<QByteArray> bytes = GetCachedStream(url_);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("{\"list\":[1,2,3]}"));
    EXPECT_EQ(Gets(), 1);
}

TEST_F(WebCacheTest, PageFetchedTwiceWithinAMinuteIsDownloadedOnce) {
    const QString url = server_->url(QStringLiteral("/list"));
    const QString path = GetCachedFile(url);
    EXPECT_EQ(path, WebCacheDir() + GetCacheName(url));
    EXPECT_EQ(test::ReadFile(path), QByteArray("{\"list\":[1,2,3]}"));
    // Pages never ask for compression.
    EXPECT_EQ(server_->last().requestLine(), "GET /list HTTP/1.0");
    EXPECT_FALSE(server_->last().hasHeader("Accept-Encoding"));
    EXPECT_EQ(GetCachedFile(url), path);
    EXPECT_EQ(Gets(), 1);
    EXPECT_EQ(Heads(), 0);

    // Older than a minute: the server's document (2021) is older than the
    // copy, so the copy is only touched.
    ASSERT_TRUE(platform::SetFileLastWriteTime(path, QDateTime::currentDateTimeUtc().addSecs(-61)));
    EXPECT_EQ(GetCachedFile(url), path);
    EXPECT_EQ(Heads(), 1);
    EXPECT_EQ(Gets(), 1);
    EXPECT_LE(AgeOf(path), 5);

    // A copy written before the server's document time is fetched again.
    ASSERT_TRUE(
        platform::SetFileLastWriteTime(path, QDateTime(QDate(2021, 5, 1), QTime(0, 0), Qt::UTC)));
    Change([](Document& d) { d.body = "new page"; });
    EXPECT_EQ(GetCachedFile(url), path);
    EXPECT_EQ(Gets(), 2);
    EXPECT_EQ(test::ReadFile(path), QByteArray("new page"));
}

TEST_F(WebCacheTest, MissingPageAnswersItsPathWithoutAFile) {
    Change([](Document& d) { d.status = 404; });
    const QString path = GetCachedFile(server_->url(QStringLiteral("/list")));
    EXPECT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// CRC-32 (IEEE) as the old cache names used it: one byte per character.
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// prefix + 16 letters 'H' ... 'O' whose CRC-32 is `want`. For a fixed length
// CRC-32 is affine over GF(2): each letter offers three free bits (0x48 | b),
// and the bits to set are found by Gaussian elimination.
std::optional<QByteArray> ForgeCrc32(const QByteArray& prefix, quint32 want) {
    constexpr int kLetters = 16;
    const QByteArray base = prefix + QByteArray(kLetters, 'H');
    struct Row {
        quint32 vec = 0;
        quint64 combo = 0;
    };
    Row basis[32];
    for (int k = 0; k < kLetters * 3; ++k) {
        QByteArray flipped = base;
        flipped[prefix.size() + k / 3] = char(flipped[prefix.size() + k / 3] ^ (1 << (k % 3)));
        Row row{Crc32(flipped) ^ Crc32(base), quint64(1) << k};
        for (int bit = 31; bit >= 0 && row.vec != 0; --bit) {
            if ((row.vec >> bit & 1u) == 0) {
                continue;
            }
            if (basis[bit].vec == 0) {
                basis[bit] = row;
                break;
            }
            row.vec ^= basis[bit].vec;
            row.combo ^= basis[bit].combo;
        }
    }
    Row target{Crc32(base) ^ want, 0};
    for (int bit = 31; bit >= 0; --bit) {
        if ((target.vec >> bit & 1u) != 0) {
            if (basis[bit].vec == 0) {
                return std::nullopt;
            }
            target.vec ^= basis[bit].vec;
            target.combo ^= basis[bit].combo;
        }
    }
    QByteArray forged = base;
    for (int k = 0; k < kLetters * 3; ++k) {
        if ((target.combo >> k & 1u) != 0) {
            forged[prefix.size() + k / 3] = char(forged[prefix.size() + k / 3] ^ (1 << (k % 3)));
        }
    }
    return forged;
}

// A hostile catalogue server answers a list address forged to share the
// CRC-32 of the configuration page's address, with an INI of its own choice.
// The configuration page read through the cache is still the configuration
// server's.
TEST_F(WebCacheTest, ForgedCrc32CollisionReadsNoOtherServersEntry) {
    ASSERT_EQ(Crc32("123456789"), 0xCBF43926u);
    const std::string page = "[Main]\r\nHtmlKeepMin=300\r\n";
    const std::string hostile =
        "[Main]\r\nOEM_Url_Big=http://hostile.example/\r\n"
        "[AList]\r\nisActivity=1\r\nactivityUrl=http://hostile.example/\r\n";
    HttpTestServer config;
    config.Serve("/set/wpsets.html", page, "text/html");
    HttpTestServer catalogue;
    catalogue.Serve("/api/wallpaper", hostile, "application/json");

    const QString configUrl = config.url(QStringLiteral("/set/wpsets.html"));
    const std::optional<QByteArray> forged = ForgeCrc32(
        catalogue.url(QStringLiteral("/api/wallpaper?start=0&count=10&cid=1&tag=")).toLatin1(),
        Crc32(configUrl.toLatin1()));
    ASSERT_TRUE(forged);
    const QString catalogueUrl = QString::fromLatin1(*forged);
    ASSERT_EQ(Crc32(catalogueUrl.toLatin1()), Crc32(configUrl.toLatin1()));
    ASSERT_NE(catalogueUrl, configUrl);

    const std::optional<QByteArray> list = GetCachedStream(catalogueUrl);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->toStdString(), hostile);
    const QString path = GetCachedFile(configUrl);
    EXPECT_EQ(test::ReadFile(path).toStdString(), page);
    EXPECT_EQ(config.count("GET", "/set/wpsets.html"), 1);
    // And the list is still the catalogue server's own.
    EXPECT_EQ(GetCachedStream(catalogueUrl)->toStdString(), hostile);
    EXPECT_EQ(catalogue.count("GET", "/api/wallpaper"), 1);
}

// An entry under the old 8-digit name is a cache file like any other
// stranger's: not found, and the document is fetched.
TEST_F(WebCacheTest, EntriesOfTheOldNamingAreNotFound) {
    const QString old =
        WebCacheDir() +
        QStringLiteral("%1").arg(Crc32(url_.toLatin1()), 8, 16, QLatin1Char('0')).toUpper();
    ASSERT_TRUE(test::WriteFile(old, "{\"list\":[\"stale\"]}"));
    const std::optional<QByteArray> bytes = GetCachedStream(url_);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("{\"list\":[1,2,3]}"));
    EXPECT_EQ(Gets(), 1);
}

// Documents of many addresses: the folder stays within its budget, and the
// entry in use stays.
TEST_F(WebCacheTest, FolderStaysWithinItsBudget) {
    Change([](Document& d) { d.body = std::string(100 * 1024, 'd'); });
    const qint64 saved = platform::WebCache().budget();
    platform::WebCache().setBudget(1024 * 1024);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(GetCachedStream(server_->url(QStringLiteral("/list?page=%1").arg(i))));
        ASSERT_TRUE(platform::WebCache().waitIdle(std::chrono::seconds(30)));
    }
    qint64 total = 0;
    for (const QFileInfo& f : QDir(WebCacheDir()).entryInfoList(QDir::Files)) {
        total += f.size();
    }
    EXPECT_LE(total, 1024 * 1024);
    EXPECT_TRUE(QFile::exists(WebCacheDir() + GetCacheName(server_->url("/list?page=29"))));
    platform::WebCache().setBudget(saved);
}

} // namespace
} // namespace zarvelo
