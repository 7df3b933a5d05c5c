#include "tests/tools/servertestsupport.h"

#include <QUrl>

#include <gtest/gtest.h>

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
    client.set_url_encode(false);
    client.set_decompress(decompress);
    client.set_read_timeout(60, 0);
    const auto result = method == "HEAD" ? client.Head(path, headers) : client.Get(path, headers);
    Reply reply;
    if (result) {
        reply.ok = true;
        reply.status = result->status;
        reply.body = result->body;
        reply.headers = result->headers;
    }
    return reply;
}

std::unique_ptr<server::CatalogueServer> StartServer(server::ServerOptions options) {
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
    return QUrl::toPercentEncoding(text, "@*._-$!'() ", "~").replace(' ', '+').toStdString();
}

} // namespace zarvelo::test
