/*
 * Helpers for tests that talk to a live catalogue server on loopback. Fetch makes one HTTP
 * exchange with cpp-httplib and packs the outcome into a Reply whose ok flag stays false when no
 * answer came. RawConnection owns one blocking TCP socket, used to send arbitrary bytes and to
 * read until the peer closes. StartServer runs a CatalogueServer on a port the kernel picks, and
 * EncodeQuery percent-encodes query values. The helpers share no state, and each Fetch builds its
 * own client.
 */
#include "tests/tools/servertestsupport.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::test {

std::string Reply::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

nlohmann::json Reply::json() const {
    return nlohmann::json::parse(body, nullptr, false);
}

Reply Fetch(int port, const std::string& path, const std::string& method,
            const httplib::Headers& headers, bool decompress) {
    httplib::Client client("127.0.0.1", port);
    // Turning off URL encoding sends the path byte for byte, so callers pass paths already
    // encoded, for example with EncodeQuery.
    client.set_url_encode(false);
    client.set_decompress(decompress);
    client.set_read_timeout(60, 0);
    // Any method other than "HEAD" is sent as GET.
    const auto result = method == "HEAD" ? client.Head(path, headers) : client.Get(path, headers);
    Reply reply;
    // An empty result (refused connection, timeout, broken reply) leaves the Reply at ok false and
    // status 0, and a body that is not JSON then yields a discarded value.
    if (result) {
        reply.ok = true;
        reply.status = result->status;
        reply.body = result->body;
        reply.headers = result->headers;
    }
    return reply;
}

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 &&
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        // A failed connect leaves fd_ at -1, so connected() reports false and send and readToEnd
        // return at once.
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

RawConnection::RawConnection(RawConnection&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    // send may write only part of the buffer, so this loops until all bytes are out. MSG_NOSIGNAL
    // turns a write to a closed peer into a failed return instead of SIGPIPE.
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += std::size_t(n);
    }
    return fd_ >= 0;
}

std::string RawConnection::readToEnd() {
    std::string out;
    char buffer[4096];
    pollfd p{fd_, POLLIN, 0};
    // Each wait for data lasts up to 30000 ms. The loop ends on a timeout, on an error, or when
    // recv returns 0 because the peer closed.
    while (fd_ >= 0 && ::poll(&p, 1, 30000) == 1) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        out.append(buffer, std::size_t(n));
    }
    return out;
}

std::unique_ptr<server::CatalogueServer> StartServer(server::ServerOptions options) {
    // Port 0 lets the kernel choose a free port, so tests running side by side do not collide.
    options.port = 0;
    auto srv = std::make_unique<server::CatalogueServer>(std::move(options));
    QString error;
    if (!srv->start(&error)) {
        ADD_FAILURE() << "server did not start: " << error.toStdString();
        return nullptr;
    }
    return srv;
}

std::string EncodeQuery(const QString& text) {
    // The second argument keeps its characters unencoded, including the blank, which is then
    // turned into "+". The third argument forces "~" to be encoded, so "a b~" becomes "a+b%7E".
    return QUrl::toPercentEncoding(text, "@*._-$!'() ", "~").replace(' ', '+').toStdString();
}

} // namespace zarvelo::test
