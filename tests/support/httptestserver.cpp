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

HttpTestServer::HttpTestServer(int threads) {
    if (threads > 0) {
        server_.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<size_t>(threads));
        };
    }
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
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        listenEnded_ = true;
    });
    // stop() is only heard once the accept loop runs; cpp-httplib 0.11 has no
    // ready signal, so wait for its running flag.
    while (!server_.is_running() && !listenEnded_) {
        std::this_thread::yield();
    }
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

void HttpTestServer::ForwardRest(int port, Handler edit) {
    Get(".*", [port, edit = std::move(edit)](const httplib::Request& req, httplib::Response& res) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        httplib::Headers headers{{"Host", req.get_header_value("Host")}};
        for (const char* name : {"If-Modified-Since", "If-None-Match", "Range"}) {
            if (req.has_header(name)) {
                headers.emplace(name, req.get_header_value(name));
            }
        }
        const httplib::Result answer = client.Get(req.target, headers);
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        for (const auto& [name, value] : answer->headers) {
            if (strcasecmp(name.c_str(), "Content-Length") != 0 &&
                strcasecmp(name.c_str(), "Transfer-Encoding") != 0 &&
                strcasecmp(name.c_str(), "Content-Encoding") != 0 &&
                strcasecmp(name.c_str(), "Connection") != 0 &&
                strcasecmp(name.c_str(), "Keep-Alive") != 0) {
                res.headers.emplace(name, value);
            }
        }
        res.body = answer->body;
        if (edit) {
            edit(req, res);
        }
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

namespace zarvelo::test {

namespace {

void PutBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBig32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

std::string SolidPng(int width, int height, unsigned char red, unsigned char green,
                     unsigned char blue) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    PutChunk(png, "IHDR", header);

    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    std::string row(1 + std::size_t(width) * 3, '\0'); // filter 0, then the pixels
    for (int x = 0; x < width; ++x) {
        row[1 + std::size_t(x) * 3] = static_cast<char>(red);
        row[2 + std::size_t(x) * 3] = static_cast<char>(green);
        row[3 + std::size_t(x) * 3] = static_cast<char>(blue);
    }
    std::string compressed;
    char buffer[65536];
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        zs.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        zs.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int rc = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0 || (last && rc != Z_STREAM_END));
    }
    deflateEnd(&zs);
    PutChunk(png, "IDAT", compressed);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace zarvelo::test
