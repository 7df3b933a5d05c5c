// HTTP operations against a real loopback server.
#include "net/http.h"

#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <ostream>
#include <thread>

namespace zarvelo {
namespace {

using test::HttpTestServer;

// The exact User-Agent each request must carry, redirected ones included.
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; Synapse)";

// Shortens the QString to std::string conversion for gtest failure messages.
std::string Str(const QString& s) {
    return s.toStdString();
}

// Each test gets a fresh loopback server and a temporary home directory reached through
// home_.root().
class HttpTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // /doc answers bare LF text so tests can see whether line ends were converted; /missing
        // answers 404 with a body, showing that a body alone doesn't count as success.
        server_.Serve("/doc", "hello\nworld", "text/plain");
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
    }
    // Builds the full address of a path, which may include a query, on this test's server.
    QString url(const char* path) const { return server_.url(QString::fromLatin1(path)); }

    // Records the requests it receives; last(), requests() and count() read those records.
    HttpTestServer server_;
};

// HttpGetText turns each LF into CR LF and ends the last line with CR LF, so "hello\nworld" comes
// back as "hello\r\nworld\r\n".
TEST_F(HttpTest, PlainRequestIsHttp10WithTheUserAgent) {
    EXPECT_EQ(HttpGetText(url("/doc")), QStringLiteral("hello\r\nworld\r\n"));
    const test::RecordedRequest get = server_.last();
    EXPECT_EQ(get.requestLine(), "GET /doc HTTP/1.0");
    EXPECT_EQ(get.header("User-Agent"), kUserAgent);
    // An uncompressed request must offer no content coding and send no Accept header.
    EXPECT_FALSE(get.hasHeader("Accept-Encoding"));
    EXPECT_FALSE(get.hasHeader("Accept"));

    // HttpHeadOK sends HEAD in the same HTTP/1.0 form with the same User-Agent.
    EXPECT_TRUE(HttpHeadOK(url("/doc")));
    EXPECT_EQ(server_.last().requestLine(), "HEAD /doc HTTP/1.0");
    EXPECT_EQ(server_.last().header("User-Agent"), kUserAgent);
}

// Percent escapes, "+" and reserved characters must reach the server byte for byte, with no
// decoding or re-encoding on the way.
TEST_F(HttpTest, EncodedQueryArrivesAsItWasWritten) {
    const char* target = "/doc?k=%7E%E7%BA%A2+a%2Fb%25&x=(1)!*'$@";
    EXPECT_TRUE(HttpHeadOK(url(target)));
    EXPECT_EQ(server_.last().target, target);
}

TEST_F(HttpTest, CompressedRequestIsHttp11WithAcceptEncoding) {
    // Passing true asks for compression: the request switches to HTTP/1.1 and offers gzip and
    // deflate.
    const HttpStreamResult r = HttpGetStream(url("/doc"), true);
    // A stream keeps the body's own line ends; only HttpGetText rewrites them to CR LF.
    ASSERT_TRUE(r.stream);
    const test::RecordedRequest get = server_.last();
    EXPECT_EQ(get.requestLine(), "GET /doc HTTP/1.1");
    EXPECT_EQ(get.header("Accept-Encoding"), "gzip,deflate");
    EXPECT_EQ(get.header("User-Agent"), kUserAgent);
    // The server compressed the text body on its own: it arrives inflated.
    EXPECT_EQ(*r.stream, QByteArray("hello\nworld"));
}

TEST_F(HttpTest, HeaderTextHasTheStatusLineThenOneLinePerHeader) {
    // This handler is added beside the ones from SetUp on the same server.
    server_.Get("/h", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-One", "  spaced  ");
        res.set_content("b", "text/plain");
    });
    const QString header = HttpHeadText(url("/h"));
    EXPECT_TRUE(header.startsWith(QLatin1String("HTTP/1.")));
    EXPECT_TRUE(header.contains(QLatin1String(" 200 OK\r\n")));
    // The padded header value is already trimmed in the header text itself, not only by
    // GetHeaderValue.
    EXPECT_TRUE(header.contains(QLatin1String("\r\nX-One: spaced\r\n")));
    EXPECT_TRUE(header.endsWith(QLatin1String("\r\n")));
    // The blank line that ends an HTTP header block is dropped, so the text ends with the last
    // header's CR LF.
    EXPECT_FALSE(header.contains(QLatin1String("\r\n\r\n")));
    EXPECT_EQ(GetHeaderValue(QStringLiteral("X-One"), header), QStringLiteral("spaced"));
}

// A 404 fails text, stream, HEAD check and header text alike, even though the server sent a body.
TEST_F(HttpTest, ErrorStatusFailsEveryOperation) {
    EXPECT_EQ(HttpGetText(url("/missing")), QString());
    EXPECT_FALSE(HttpGetStream(url("/missing")).stream);
    EXPECT_FALSE(HttpHeadOK(url("/missing")));
    EXPECT_EQ(HttpHeadText(url("/missing")), QString());
    // HttpGetFile answers the transport result but writes nothing.
    const QString file = home_.root() + QStringLiteral("pic.jpg");
    ASSERT_TRUE(test::WriteFile(file, "old"));
    // true reports only that the exchange worked; the existing file keeps "old", and no file is
    // created for the second 404.
    EXPECT_TRUE(HttpGetFile(url("/missing"), file));
    EXPECT_EQ(test::ReadFile(file), QByteArray("old"));
    const QString fresh = home_.root() + QStringLiteral("fresh.jpg");
    EXPECT_TRUE(HttpGetFile(url("/missing"), fresh));
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(HttpTest, GetFileReplacesTheTarget) {
    const QString file = home_.root() + QStringLiteral("pic.jpg");
    // The old content is longer than the new body, so a file overwritten in place would keep a
    // tail; the exact match shows the target is fully replaced.
    ASSERT_TRUE(test::WriteFile(file, "an older and longer content"));
    EXPECT_TRUE(HttpGetFile(url("/doc"), file));
    EXPECT_EQ(test::ReadFile(file), QByteArray("hello\nworld"));
    // A target inside a directory that doesn't exist makes HttpGetFile return false.
    EXPECT_FALSE(HttpGetFile(url("/doc"), home_.root() + QStringLiteral("no/such/dir/pic.jpg")));
}

TEST_F(HttpTest, NoServerAndRefusedAddresses) {
    // The port comes from a server destroyed at the end of the block, so no listener is expected
    // there when the requests are made.
    int freePort = 0;
    {
        HttpTestServer gone;
        freePort = gone.port();
    }
    const QString closed = QStringLiteral("http://127.0.0.1:%1/doc").arg(freePort);
    EXPECT_EQ(HttpGetText(closed), QString());
    EXPECT_FALSE(HttpHeadOK(closed));
    EXPECT_FALSE(HttpGetStream(closed).stream);
    // Unlike a 404, a failed connection returns false from HttpGetFile and creates no file.
    EXPECT_FALSE(HttpGetFile(closed, home_.root() + QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(home_.root() + QStringLiteral("x")));

    // Empty, malformed and non-HTTP addresses and one without a host must each be rejected by
    // HttpSend, and the test server must have recorded no request at all.
    for (const char* address : {"", "not an address", "file:///etc/passwd", "ftp://127.0.0.1/x",
                                "http://", "gopher://127.0.0.1/"}) {
        THttpClient client;
        EXPECT_FALSE(HttpSend(client, "GET", QString::fromLatin1(address))) << address;
    }
    EXPECT_EQ(server_.requests().size(), 0u);
}

// The encoding is chosen by a byte order mark: UTF-8 with or without its mark and UTF-16LE with
// its mark must give the same text.
TEST_F(HttpTest, TextIsDecodedByItsByteOrderMarkAndEndsLinesWithCrLf) {
    const QString chinese = QString::fromUtf8("红色\n壁纸");
    // WriteBom puts the UTF-16LE mark in front so the body starts with it.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16Body = utf16.encode(chinese);
    // Line end rules: an existing CR LF stays one line end, a lone CR becomes CR LF, a trailing CR
    // gets only its LF, and an empty body gives a null QString.
    const std::pair<std::string, QString> cases[] = {
        {chinese.toUtf8().toStdString(), QString::fromUtf8("红色\r\n壁纸\r\n")},
        {"\xEF\xBB\xBF" + chinese.toUtf8().toStdString(), QString::fromUtf8("红色\r\n壁纸\r\n")},
        {std::string(utf16Body.constData(), static_cast<size_t>(utf16Body.size())),
         QString::fromUtf8("红色\r\n壁纸\r\n")},
        {"a\r\n\r\nb\r", QStringLiteral("a\r\n\r\nb\r\n")},
        {"a\rb\n", QStringLiteral("a\r\nb\r\n")},
        {"", QString()},
    };
    int n = 0;
    for (const auto& [body, text] : cases) {
        // Each case is served under its own path /t0, /t1, ..., and the path is printed on
        // failure.
        const std::string path = "/t" + std::to_string(n++);
        server_.Serve(path, body);
        EXPECT_EQ(HttpGetText(server_.url(QString::fromStdString(path))), text) << path;
    }
}

// Redirects: where the request for a Location value ends up.
struct RedirectCase {
    const char* name;
    int status;
    std::string location; // "$" is replaced by the server's origin
    // Whether the redirect must be followed; when false the text must be empty.
    bool ok;
    const char* finalTarget; // the last request's target when ok
};
// gtest calls this to print a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const RedirectCase& c, std::ostream* os) {
    *os << c.name;
}

class RedirectTest : public HttpTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, FollowsLocationByRfc3986) {
    const RedirectCase& c = GetParam();
    const std::string origin = "http://127.0.0.1:" + std::to_string(server_.port());
    std::string location = c.location;
    // Only the first "$" is replaced, which covers each case in the list.
    if (const size_t at = location.find('$'); at != std::string::npos) {
        location.replace(at, 1, origin);
    }
    // The handler holds location and c by reference, which is valid because each request here ends
    // before the test body returns.
    server_.Get("/dir/page", [&](const httplib::Request&, httplib::Response& res) {
        res.status = c.status;
        if (!location.empty()) {
            res.set_header("Location", location);
        }
        res.set_content("moved", "text/plain");
    });
    // Each possible target answers "at " and its path, so the returned text shows where the
    // redirect led.
    for (const char* path : {"/dir/next", "/dir/new.php", "/x", "/y", "/target.txt"}) {
        server_.Serve(path, std::string("at ") + path);
    }

    // Relative locations resolve against /dir/page, replacing its last segment: "next" and
    // "new.php" give /dir/next and /dir/new.php, and the ?q=1 query isn't carried over.
    const QString text = HttpGetText(url("/dir/page?q=1"));
    if (c.ok) {
        EXPECT_EQ(text, QStringLiteral("at %1\r\n").arg(QLatin1String(c.finalTarget)));
        EXPECT_EQ(server_.last().target, c.finalTarget);
        EXPECT_EQ(server_.last().header("User-Agent"), kUserAgent);
        // Exactly two requests: the original and one follow-up.
        EXPECT_EQ(server_.requests().size(), 2u);
    } else {
        EXPECT_EQ(text, QString());
        // A refused redirect returns empty text and sends no second request to this server.
        EXPECT_LE(server_.requests().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectTest,
    ::testing::Values(RedirectCase{"complete_address", 302, "$/target.txt", true, "/target.txt"},
                      RedirectCase{"moved_permanently", 301, "$/target.txt", true, "/target.txt"},
                      RedirectCase{"word_without_dot", 302, "next", true, "/dir/next"},
                      RedirectCase{"relative_file_name", 302, "new.php", true, "/dir/new.php"},
                      RedirectCase{"absolute_path", 302, "/x", true, "/x"},
                      RedirectCase{"no_location", 302, "", false, ""},
                      RedirectCase{"file_scheme", 302, "file:///etc/passwd", false, ""},
                      RedirectCase{"ftp_scheme", 302, "ftp://127.0.0.1/x", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, NetworkPathRedirect) {
    // "//host:port/y" keeps the scheme of the request.
    server_.Get("/np", [this](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "//127.0.0.1:" + std::to_string(server_.port()) + "/y");
    });
    server_.Serve("/y", "why");
    EXPECT_EQ(HttpGetText(url("/np")), QStringLiteral("why\r\n"));
}

TEST_F(HttpTest, RedirectRoundsAreBoundedAndRepeatTheHeaders) {
    // /r/N redirects to /r/N-1; /r/0 answers. Ten redirects are followed.
    server_.Get(R"(/r/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // req.matches[1] holds the digits captured by the route pattern.
        const int n = std::stoi(req.matches[1]);
        if (n == 0) {
            res.set_content("end", "text/plain");
            return;
        }
        res.status = 302;
        res.set_header("Location", "/r/" + std::to_string(n - 1));
    });
    // /r/10 takes ten redirects, 11 requests in all, and still succeeds.
    const HttpStreamResult ten = HttpGetStream(url("/r/10"), true);
    ASSERT_TRUE(ten.stream);
    EXPECT_EQ(*ten.stream, QByteArray("end"));
    const auto rounds = server_.requests();
    ASSERT_EQ(rounds.size(), 11u);
    // Each follow-up repeats the HTTP/1.1 form and the gzip,deflate offer of the first request.
    for (const auto& r : rounds) {
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(r.header("Accept-Encoding"), "gzip,deflate");
    }

    // ClearRecords empties the records so the next count covers only the next transfer.
    server_.ClearRecords();
    // /r/11 would need eleven redirects; the transfer stops after 11 requests without reaching
    // /r/0 and fails.
    EXPECT_FALSE(HttpGetStream(url("/r/11")).stream);
    EXPECT_EQ(server_.requests().size(), 11u);

    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/loop");
    });
    server_.ClearRecords();
    EXPECT_FALSE(HttpHeadOK(url("/loop")));
    // A self-redirect is stopped by the same bound: the first HEAD plus kMaxRedirects follow-ups,
    // each to /loop.
    EXPECT_EQ(server_.count("HEAD", "/loop"), kMaxRedirects + 1);
}

// Gzip bodies: inflated only when compression was asked for and the coding
// is "gzip".
struct GzipCase {
    const char* name;
    std::string encoding;
    int damage; // 0 none, 1 CRC, 2 length, 3 reserved flag
    bool accept;
    // kInflated wants the plain text back, kRaw the body bytes as sent, kError no stream and an
    // error.
    enum { kInflated, kRaw, kError } expect;
};
void PrintTo(const GzipCase& c, std::ostream* os) {
    *os << c.name;
}

class GzipBodyTest : public HttpTest, public ::testing::WithParamInterface<GzipCase> {};

TEST_P(GzipBodyTest, ChecksAndInflates) {
    const GzipCase& c = GetParam();
    const std::string plain = "{\"data\":[" + std::string(500, '7') + "]}";
    std::string body = test::GzipCompress(plain);
    // body.size() - 8 is the trailer's CRC field and - 4 its length field; byte 3 is the header
    // flag byte, where 0x80 is a reserved bit.
    if (c.damage == 1) {
        body[body.size() - 8] ^= 0x5A;
    } else if (c.damage == 2) {
        body[body.size() - 4] ^= 0x01;
    } else if (c.damage == 3) {
        body[3] = static_cast<char>(0x80);
    }
    // The handler holds body and c by reference, valid while the test body runs.
    server_.Get("/z", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", c.encoding);
        res.set_content(body, "application/octet-stream");
    });
    const HttpStreamResult r = HttpGetStream(url("/z"), c.accept);
    switch (c.expect) {
    case GzipCase::kInflated:
        ASSERT_TRUE(r.stream) << Str(r.error);
        EXPECT_EQ(r.stream->toStdString(), plain);
        break;
    case GzipCase::kRaw:
        ASSERT_TRUE(r.stream);
        EXPECT_EQ(r.stream->toStdString(), body);
        break;
    case GzipCase::kError:
        EXPECT_FALSE(r.stream);
        EXPECT_TRUE(r.hasError());
        break;
    }
}

// The coding is matched without case and surrounding spaces; a deflate coding passes through raw
// even when compression was asked for, and when it wasn't asked for even a damaged gzip body comes
// back unchanged and unchecked.
INSTANTIATE_TEST_SUITE_P(
    Cases, GzipBodyTest,
    ::testing::Values(GzipCase{"valid", "gzip", 0, true, GzipCase::kInflated},
                      GzipCase{"coding_in_capitals", " GZIP ", 0, true, GzipCase::kInflated},
                      GzipCase{"not_asked_for", "gzip", 0, false, GzipCase::kRaw},
                      GzipCase{"deflate_coding", "deflate", 0, true, GzipCase::kRaw},
                      GzipCase{"damaged_crc", "gzip", 1, true, GzipCase::kError},
                      GzipCase{"wrong_length", "gzip", 2, true, GzipCase::kError},
                      GzipCase{"reserved_flag", "gzip", 3, true, GzipCase::kError},
                      GzipCase{"damaged_not_asked_for", "gzip", 1, false, GzipCase::kRaw}),
    [](const auto& info) { return std::string(info.param.name); });

// A body of unknown length (chunked) of the given size, made on the fly.
void ServeChunked(HttpTestServer& server, const std::string& path, size_t total,
                  const std::string& encoding = {}) {
    // total and encoding are captured by value because the handler outlives the call to
    // ServeChunked.
    server.Get(path, [total, encoding](const httplib::Request&, httplib::Response& res) {
        if (!encoding.empty()) {
            res.set_header("Content-Encoding", encoding);
        }
        // A chunked body carries no Content-Length, so a size cap must be enforced while reading,
        // not from a declared length.
        res.set_chunked_content_provider(
            "application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
                // offset is the number of bytes already sent; once it reaches total the stream
                // ends.
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                // Chunks are at most 256 KiB: for 1 MiB the provider writes four full chunks at
                // offsets 0, 256 Ki, 512 Ki and 768 Ki, then ends.
                const std::string chunk(std::min<size_t>(256 * 1024, total - offset), 'x');
                return sink.write(chunk.data(), chunk.size());
            });
    });
}

TEST_F(HttpTest, BodiesOverTheirCapsFail) {
    // One byte over the document cap fails both text and stream reads, while 1 MiB passes intact.
    ServeChunked(server_, "/big-doc", kMaxDocumentBytes + 1);
    ServeChunked(server_, "/ok-doc", 1024 * 1024);
    EXPECT_EQ(HttpGetText(url("/big-doc")), QString());
    EXPECT_FALSE(HttpGetStream(url("/big-doc")).stream);
    const HttpStreamResult ok = HttpGetStream(url("/ok-doc"));
    ASSERT_TRUE(ok.stream);
    EXPECT_EQ(ok.stream->size(), 1024 * 1024);

    // A picture may be larger than a document, up to its own cap.
    ServeChunked(server_, "/pic", kMaxDocumentBytes + 1);
    ServeChunked(server_, "/big-pic", kMaxPictureBytes + 1);
    const QString file = home_.root() + QStringLiteral("pic.jpg");
    EXPECT_TRUE(HttpGetFile(url("/pic"), file));
    EXPECT_EQ(QFile(file).size(), kMaxDocumentBytes + 1);
    const QString big = home_.root() + QStringLiteral("big.jpg");
    EXPECT_FALSE(HttpGetFile(url("/big-pic"), big));
    EXPECT_FALSE(QFile::exists(big));
}

TEST_F(HttpTest, GzipBombIsRefused) {
    // Small on the wire, this body inflates to one byte over the document cap, so the cap must
    // apply to the inflated size.
    const std::string bomb = test::GzipCompress(std::string(kMaxDocumentBytes + 1, '\0'));
    server_.Get("/bomb", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/octet-stream");
    });
    const HttpStreamResult r = HttpGetStream(url("/bomb"), true);
    EXPECT_FALSE(r.stream);
    EXPECT_TRUE(r.hasError());
}

class HttpTimeoutTest : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        // One second without data ends an exchange, so the stall tests finish quickly.
        SetHttpNoDataTimeout(std::chrono::seconds(1));
    }
    void TearDown() override {
        // Release frees handler threads blocked in WaitForRelease, then the 90-second timeout is
        // set again for later tests.
        server_.Release();
        SetHttpNoDataTimeout(std::chrono::seconds(90));
    }
};

TEST_F(HttpTimeoutTest, StalledServerEndsTheExchange) {
    // Confirms the setter took effect before relying on it.
    EXPECT_EQ(HttpNoDataTimeout(), std::chrono::seconds(1));
    // No answer at all.
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
        // The handler blocks until TearDown releases it, so the client gets neither a status nor
        // headers.
        server_.WaitForRelease();
        res.set_content("late", "text/plain");
    });
    // Headers and a first piece of the body, then nothing.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain",
                                         [this](size_t offset, httplib::DataSink& sink) {
                                             if (offset == 0) {
                                                 // The first call sends five bytes so headers and
                                                 // part of the body arrive; the next call blocks and
                                                 // the body never finishes.
                                                 return sink.write("first", 5);
                                             }
                                             server_.WaitForRelease();
                                             sink.done();
                                             return true;
                                         });
    });
    // Both stalls end as failures; neither the partial "first" nor the late answer is returned.
    EXPECT_EQ(HttpGetText(url("/silent")), QString());
    EXPECT_FALSE(HttpGetStream(url("/slow")).stream);
    const QString file = home_.root() + QStringLiteral("slow.jpg");
    // A stalled download writes no file, not even the part already received.
    EXPECT_FALSE(HttpGetFile(url("/slow"), file));
    EXPECT_FALSE(QFile::exists(file));
}

// Quitting: a transfer in flight ends at once when transfers are stopped,
// whether it waits for the answer or for the rest of a body; later ones fail
// without a request. The server holds its answer until the test ends.
class HttpStopTest : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // Marks that the request is now held in the handler, so the test stops transfers at a
            // known point.
            Arrived();
            server_.WaitForRelease();
            res.set_content("late", "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 if (offset == 0) {
                                                     return sink.write("first", 5);
                                                 }
                                                 // Called only on the second call, after "first" went
                                                 // out, so the stop falls in the middle of the body.
                                                 Arrived();
                                                 server_.WaitForRelease();
                                                 sink.done();
                                                 return true;
                                             });
        });
    }
    void TearDown() override {
        // Transfers are resumed first so a failing test can't leave later tests stopped; Release
        // then lets blocked handlers finish.
        ResumeHttpTransfers();
        server_.Release();
    }
    // Sets arrived_ under lock_ and wakes each WaitFor.
    void Arrived() {
        const std::lock_guard guard(lock_);
        arrived_ = true;
        changed_.notify_all();
    }
    // Waits (at most the bound) until the condition holds under the lock.
    template <typename Pred> bool WaitFor(Pred pred) {
        std::unique_lock guard(lock_);
        // With a predicate, wait_for returns the predicate's last value, so false means 30 seconds
        // passed without the condition.
        return changed_.wait_for(guard, std::chrono::seconds(30), pred);
    }

    // lock_ guards arrived_ and the worker's result flags; changed_ is notified whenever one of
    // them changes.
    std::mutex lock_;
    std::condition_variable changed_;
    bool arrived_ = false;
};

TEST_F(HttpStopTest, StopEndsTransfersInFlightAndLaterOnes) {
    const QString file = home_.root() + QStringLiteral("picture.jpg");
    for (const char* path : {"/silent", "/slow"}) {
        SCOPED_TRACE(path);
        // Reset for each path so the wait below sees only this transfer's arrival.
        arrived_ = false;
        bool done = false;
        // fetched starts true so the later check proves the worker stored a false result.
        bool fetched = true;
        // HttpGetFile runs on its own thread because it blocks until the stop ends it.
        std::thread worker([&] {
            const bool result = HttpGetFile(url(path), file);
            const std::lock_guard guard(lock_);
            fetched = result;
            done = true;
            changed_.notify_all();
        });
        // Stopping before the handler is reached would test the later-request path instead of a
        // transfer in flight.
        ASSERT_TRUE(WaitFor([&] { return arrived_; }));
        // The time from the stop to the worker's end is printed as a figure, not checked against a
        // bound.
        const auto stoppedAt = std::chrono::steady_clock::now();
        StopHttpTransfers();
        const bool ended = WaitFor([&] { return done; });
        const auto took = std::chrono::steady_clock::now() - stoppedAt;
        if (!ended) {
            server_.Release(); // lets the worker go before the test fails
        }
        // join comes before the assertion so a failure never leaves a joinable std::thread, whose
        // destructor would call std::terminate.
        worker.join();
        ASSERT_TRUE(ended) << "the transfer outlived the stop";
        EXPECT_FALSE(fetched);
        EXPECT_FALSE(QFile::exists(file));
        std::cout << "[ figure ] " << path << " ended "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms after the stop\n";

        // While stopped, a new request fails at once and the count for /doc stays the same, so
        // nothing was sent.
        const int requests = server_.count("/doc");
        EXPECT_EQ(HttpGetText(url("/doc")), QString()) << "stopped: fails at once";
        EXPECT_EQ(server_.count("/doc"), requests) << "and sends nothing";
        // Resuming restores normal service, so the next path starts from a working state.
        ResumeHttpTransfers();
        EXPECT_EQ(HttpGetText(url("/doc")), QStringLiteral("hello\r\nworld\r\n"));
    }
}

} // namespace
} // namespace zarvelo
