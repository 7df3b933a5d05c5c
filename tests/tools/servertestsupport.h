#pragma once

// Helpers for tests that talk to a real catalogue-server on the loopback
// address: start one on a free port with a temporary data folder, fetch from
// it with a plain HTTP client.

#include "tools/catalogue-server/catalogueserver.h"

#include <QString>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace zarvelo::test {

struct Reply {
    bool ok = false; // an HTTP answer arrived whole
    int status = 0;
    std::string body;
    httplib::Headers headers;

    [[nodiscard]] std::string header(const std::string& name) const;
    [[nodiscard]] bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    // The body as JSON (a discarded value when it is none).
    [[nodiscard]] nlohmann::json json() const;
};

// One exchange on a new connection; the path is sent as given (already
// encoded). decompress false keeps a gzip body as it came.
Reply Fetch(int port, const std::string& path, const std::string& method = "GET",
            const httplib::Headers& headers = {}, bool decompress = true);

// A plain TCP connection to 127.0.0.1:port, for what an HTTP client does not
// do: hold a connection open without a request, send headers as they are.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept;
    RawConnection& operator=(RawConnection&&) = delete;
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Everything the peer sends until it closes the connection (at most 30 s).
    [[nodiscard]] std::string readToEnd();

private:
    int fd_ = -1;
};

// A server on a free port; fails the test and answers nullptr when it cannot
// start. options.port is set to 0.
std::unique_ptr<server::CatalogueServer> StartServer(server::ServerOptions options);

// Query-value encoding as the viewer does it: UTF-8, "+" for a blank, %XX
// for everything but letters, digits and @*._-$!'().
std::string EncodeQuery(const QString& text);

} // namespace zarvelo::test
