#pragma once

// A real HTTP server on an ephemeral loopback port for tests (cpp-httplib on
// its own thread). Routes are added by the test before or after start; every
// request is recorded (request line, headers) and counted per method and path
// before its handler runs, so a count read after the client has its answer is
// exact.
//
// Thread contract: the route and query methods may be called from any thread
// while the server runs; handlers run on the server's worker threads.

#include <httplib.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvelo::test {

// One request as the server received it.
struct RecordedRequest {
    std::string method;  // "GET", "HEAD"
    std::string target;  // path with query, as sent
    std::string version; // "HTTP/1.0", "HTTP/1.1"
    httplib::Headers headers;

    // "GET /x HTTP/1.0"
    [[nodiscard]] std::string requestLine() const { return method + ' ' + target + ' ' + version; }
    // The value of a header (names without regard to case), empty when absent.
    [[nodiscard]] std::string header(const std::string& name) const;
    [[nodiscard]] bool hasHeader(const std::string& name) const;
};

class HttpTestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Binds 127.0.0.1 on a free port and starts serving, with this many
    // worker threads (0: the library's default; a client that keeps many
    // connections open needs more).
    explicit HttpTestServer(int threads = 0);
    // Stops serving: call Release() first when a handler may still be blocked.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (path starts with '/').
    [[nodiscard]] QString url(const QString& path) const;

    // A GET route (HEAD requests reach it too; the server drops the body). The
    // pattern is a cpp-httplib regular expression such as "/doc" or "/r/(\\d+)".
    void Get(const std::string& pattern, Handler handler);
    // Shortcut: a GET route answering status 200 with a fixed body.
    void Serve(const std::string& pattern, std::string body,
               std::string contentType = "application/octet-stream");
    // Answers every GET that no route added before takes by asking the
    // server on 127.0.0.1:port (with this server's Host, so addresses it
    // builds lead back here); edit, when given, may change the answer before
    // it goes out. Add it after the routes that override that server.
    void ForwardRest(int port, Handler edit = {});

    // Requests received for a path (query dropped), all methods or one.
    [[nodiscard]] int count(const std::string& path) const;
    [[nodiscard]] int count(const std::string& method, const std::string& path) const;
    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    // The last request received, or an empty record.
    [[nodiscard]] RecordedRequest last() const;
    void ClearRecords();

    // Blocks the calling handler until Release() (or the server's end); for
    // handlers that stall a response on purpose.
    void WaitForRelease();
    void Release();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> listenEnded_{false};
    mutable std::mutex lock_;
    std::vector<RecordedRequest> records_;
    std::map<std::pair<std::string, std::string>, int> counts_;
    std::condition_variable releaseCv_;
    bool released_ = false;
};

// The gzip (RFC 1952) encoding of data, made with zlib, for tests that
// serve compressed bodies.
[[nodiscard]] std::string GzipCompress(const std::string& data);

// A PNG file of one colour of any size, made row by row: a 5600 x 5600
// picture is a file of some 100 KB that decodes to 120 MB.
[[nodiscard]] std::string SolidPng(int width, int height, unsigned char red = 0x40,
                                   unsigned char green = 0x80, unsigned char blue = 0xC0);

} // namespace zarvelo::test
