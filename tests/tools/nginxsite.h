#pragma once

// A catalogue as an operator deploys it, for tests: the static export of a
// catalogue behind Debian's nginx, run as the test's user with its own prefix
// on a free loopback port, TLS (HTTP/2 offered through ALPN) with a
// certificate from a certificate authority the fixture makes with openssl,
// keyword search and the rest sent to an in-process catalogue-server over the
// same data folder. nginx's access log names each request's connection, so
// tests count connections.
//
// Thread contract: create, use and destroy on one thread.

#include "tests/tools/servertestsupport.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace zarvelo::test {

class NginxSite {
public:
    struct Options {
        int count = 30;      // demo wallpapers
        QString picturesDir; // a folder catalogue instead of the demo
        bool tls = true;
        bool http2 = true; // offered over TLS
    };
    // One line of the access log.
    struct Request {
        long connection = 0;
        std::string protocol; // "HTTP/2.0", "HTTP/1.1"
        int status = 0;
        std::string target; // path with query
    };

    // Starts everything; fails the test and answers nullptr when it cannot.
    static std::unique_ptr<NginxSite> Start(const Options& options);
    ~NginxSite();
    NginxSite(const NginxSite&) = delete;
    NginxSite& operator=(const NginxSite&) = delete;

    // "https://127.0.0.1:<port>" (http:// without TLS).
    [[nodiscard]] QString baseUrl() const { return base_; }
    [[nodiscard]] int port() const { return port_; }
    // The certificate authority's certificate (PEM).
    [[nodiscard]] QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    [[nodiscard]] QString exportDir() const { return dir_.filePath(QStringLiteral("export")); }
    [[nodiscard]] server::CatalogueServer& upstream() { return *upstream_; }
    // The requests nginx has logged so far (it logs each when it is answered).
    [[nodiscard]] std::vector<Request> requests() const;

    // One exchange over a new connection (HTTP/1.1), the path as given.
    [[nodiscard]] Reply fetch(const std::string& path, const std::string& method = "GET",
                              const httplib::Headers& headers = {}) const;

private:
    NginxSite() = default;
    bool start(const Options& options);

    QTemporaryDir dir_;
    std::unique_ptr<server::CatalogueServer> upstream_;
    QProcess nginx_;
    QString base_;
    int port_ = 0;
};

} // namespace zarvelo::test
