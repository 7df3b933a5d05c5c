#pragma once

// The reference catalogue server: the catalogue API and its pictures, the
// configuration pages, skin description and skin files, the statistics page,
// the start-up report and the partner pages, over HTTP on the loopback
// address. Serves each connection on a thread of its own, up to
// ServerOptions::threads at once (connectionpool.h); a connection closes after
// a second without a request, and a request must arrive whole within
// ServerOptions::requestDeadlineMs (boundedserver.h). The addresses in the
// documents follow each request's Host header, or ServerOptions::publicUrl
// when set (publicaddress.h); a request with a malformed Host, or one that
// names neither a loopback name nor the public address's host, is answered
// 400. The logs are rotated at ServerOptions::logMaxBytes.
//
// Thread contract: create, start() and stop() from one thread; the server
// answers on its own threads between start() and stop(). catalogue() and
// pictures() may be read from any thread while it runs.

#include "tools/catalogue-server/picturestore.h"
#include "tools/catalogue-server/servercatalogue.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace zarvelo::server {

// A fault the server plays on requests whose path starts with `pathPrefix`.
struct FaultRule {
    enum class Kind {
        Drop,  // send the headers and half the body, then close the connection
        Error, // answer 500
        Slow,  // answer after ServerOptions::slowMs
    };
    Kind kind = Kind::Error;
    std::string pathPrefix;
};

struct ServerOptions {
    int port = 8737;     // 0 picks a free port
    QString dataDir;     // catalogue stamp, picture cache, logs
    QString picturesDir; // serve this folder's pictures instead of the demo
    int latencyMs = 0;   // emulated round trip: once per connection, once per response
    int count = 180;     // demo wallpapers
    quint64 seed = 20261212;
    std::vector<FaultRule> faults;
    int slowMs = 3000;
    // Files here answer GET and HEAD of the same path in place of the
    // generated answers ("<configDir>/set/wpsets.html" answers
    // "/set/wpsets.html"), read anew on each request, with their
    // modification time as Last-Modified.
    QString configDir;
    int threads = 256; // connections served at once; more wait for a thread
    QString publicUrl; // "http[s]://host[:port][/path]" for every address; empty: Host
    // From a request's first byte to its last; a slower request is dropped.
    int requestDeadlineMs = 10000;
    // Each log file is renamed to "<name>.1" (replacing the one before) when
    // the next line would take it past this size.
    qint64 logMaxBytes = 1024 * 1024;
};

// Reads "drop:/api", "500:/wallpapers/", "slow:/" into a rule.
[[nodiscard]] std::optional<FaultRule> ParseFaultRule(const QString& text);

class CatalogueServer {
public:
    explicit CatalogueServer(ServerOptions options);
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // Builds the catalogue and the picture store (creating the data folder
    // and its first content) without listening; start() does it when it has
    // not been done. False with a reason on failure.
    [[nodiscard]] bool prepare(QString* error = nullptr);
    // Builds the catalogue (creating the data folder and its first content),
    // binds 127.0.0.1 and starts answering. False with a reason on failure
    // (also for a publicUrl of another form).
    [[nodiscard]] bool start(QString* error = nullptr);
    // Stops answering and joins the server's threads. Idempotent.
    void stop();
    // Blocks until the server stops.
    void wait();

    [[nodiscard]] int port() const;
    // "http://127.0.0.1:<port>".
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] const ServerCatalogue& catalogue() const;
    [[nodiscard]] const PictureStore& pictures() const;
    [[nodiscard]] PictureStore& pictures();
    [[nodiscard]] const ServerOptions& options() const;
    // Requests received so far with this method and path (query dropped).
    [[nodiscard]] int requestCount(const std::string& method, const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zarvelo::server
