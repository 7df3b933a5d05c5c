#include "tests/support/httptestserver.h"

#include <zlib.h>

#include <stdexcept>
#include <strings.h>

namespace zarvelo::test {

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& entry : headers) {
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

HttpTestServer::HttpTestServer() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r{req.method, req.target, req.version, req.headers};
        std::lock_guard guard(lock_);
        ++counts_[{req.method, req.path}];
        records_.push_back(std::move(r));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("test server: cannot bind a loopback port");
    }
    // The socket listens from bind on: connections queue until the thread accepts.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

HttpTestServer::~HttpTestServer() {
    Release();
    server_.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

QString HttpTestServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path;
}

void HttpTestServer::Get(const std::string& pattern, Handler handler) {
    server_.Get(pattern, std::move(handler));
}

void HttpTestServer::Serve(const std::string& pattern, std::string body, std::string contentType) {
    Get(pattern, [body = std::move(body), type = std::move(contentType)](const httplib::Request&,
                                                                         httplib::Response& res) {
        res.set_content(body, type.c_str());
    });
}

int HttpTestServer::count(const std::string& path) const {
    std::lock_guard guard(lock_);
    int n = 0;
    for (const auto& [key, value] : counts_) {
        if (key.second == path) {
            n += value;
        }
    }
    return n;
}

int HttpTestServer::count(const std::string& method, const std::string& path) const {
    std::lock_guard guard(lock_);
    const auto it = counts_.find({method, path});
    return it == counts_.end() ? 0 : it->second;
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard guard(lock_);
    return records_;
}

RecordedRequest HttpTestServer::last() const {
    std::lock_guard guard(lock_);
    return records_.empty() ? RecordedRequest{} : records_.back();
}

void HttpTestServer::ClearRecords() {
    std::lock_guard guard(lock_);
    records_.clear();
    counts_.clear();
}

void HttpTestServer::WaitForRelease() {
    std::unique_lock guard(lock_);
    releaseCv_.wait(guard, [this] { return released_; });
}

void HttpTestServer::Release() {
    {
        std::lock_guard guard(lock_);
        released_ = true;
    }
    releaseCv_.notify_all();
}

std::string GzipCompress(const std::string& data) {
    z_stream zs{};
    // windowBits 15 + 16: a gzip wrapper around the deflate data.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string{};
}

} // namespace zarvelo::test
