#include "tools/catalogue-server/catalogueserver.h"

#include "platform/savefile.h"
#include "tools/catalogue-server/boundedserver.h"
#include "tools/catalogue-server/connectionpool.h"
#include "tools/catalogue-server/localcatalogue.h"
#include "tools/catalogue-server/publicaddress.h"
#include "tools/catalogue-server/serverdocuments.h"
#include "tools/catalogue-server/wallpaperart.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr const char* kJson = "application/json";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr std::size_t kLogFieldMax = 256;
constexpr std::size_t kFeedbackMax = 4096;

void Sleep(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

std::string HttpDate(const QDateTime& time) {
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toStdString();
}

// One line of a log file: control characters and backslashes escaped, each
// field capped, so that what a client sends cannot forge lines.
QString LogField(const QString& text) {
    QString out;
    for (const QChar c : QStringView(text).left(qsizetype(kLogFieldMax))) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\')) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString FromBase64Text(const std::string& text) {
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(text)));
}

} // namespace

std::optional<FaultRule> ParseFaultRule(const QString& text) {
    const QString kind = text.section(QLatin1Char(':'), 0, 0);
    const QString prefix = text.section(QLatin1Char(':'), 1);
    if (!prefix.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    FaultRule rule;
    rule.pathPrefix = prefix.toStdString();
    if (kind == QLatin1String("drop")) {
        rule.kind = FaultRule::Kind::Drop;
    } else if (kind == QLatin1String("500")) {
        rule.kind = FaultRule::Kind::Error;
    } else if (kind == QLatin1String("slow")) {
        rule.kind = FaultRule::Kind::Slow;
    } else {
        return std::nullopt;
    }
    return rule;
}

struct CatalogueServer::Impl {
    explicit Impl(ServerOptions o) : opt(std::move(o)) {}

    bool prepare(QString* error);
    void routes();
    bool adoptSocket(QString* error);
    void releaseSocket();
    void watchIdle();
    void send(Response& res, const QByteArray& body, const char* type) const;
    void sendJson(Response& res, const std::string& body) const;
    void servePicture(Response& res, const ServerWallpaper& w, const SizeCode& code);
    void appendLog(const QString& fileName, const QString& line);
    [[nodiscard]] const FaultRule* fault(const std::string& path, FaultRule::Kind kind) const;
    void countRequest(const Request& req);
    bool serveConfigFile(const Request& req, Response& res) const;
    // The documents with the addresses this request reaches the server at.
    [[nodiscard]] ServerDocuments docsFor(const Request& req) const;

    ServerOptions opt;
    std::unique_ptr<CatalogueSource> source;
    CatalogueSnapshot first; // the catalogue at start
    std::unique_ptr<PictureStore> pictures;
    QString publicUrl;                   // the operator's address; empty: each request's Host
    QString publicHost;                  // its host name (HostNameOf); empty without one
    std::map<QString, QByteArray> skins; // "Btn_Pendant" → PNG
    BoundedServer http;
    std::thread thread;
    std::shared_ptr<ConnectionActivity> activity = std::make_shared<ConnectionActivity>();
    std::thread idleWatch; // stops the server after its idle time
    std::mutex idleMutex;
    std::condition_variable idleWake;
    bool stopping = false; // guarded by idleMutex
    std::atomic<bool> listenReturned{false};
    int port = 0;
    socket_t listenSocket = INVALID_SOCKET;
    bool adopted = false; // listenSocket is a socket the server was given
    std::mutex logMutex;
    mutable std::mutex countMutex;
    std::map<std::pair<std::string, std::string>, int> requestCounts;
};

bool CatalogueServer::Impl::prepare(QString* error) {
    if (opt.dataDir.isEmpty() || !QDir().mkpath(opt.dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(opt.dataDir);
        return false;
    }
    opt.dataDir = QDir(opt.dataDir).absolutePath();
    if (opt.local) {
        source = std::make_unique<LocalSource>(*opt.local, opt.dataDir + QStringLiteral("/local"),
                                               opt.dataDir, opt.seed, opt.count);
    } else if (!opt.picturesDir.isEmpty()) {
        source = std::make_unique<FolderSource>(opt.picturesDir);
    } else {
        source = std::make_unique<DemoSource>(opt.dataDir, opt.seed, opt.count);
    }
    if (!source->prepare(error)) {
        return false;
    }
    first = source->snapshot();
    pictures = std::make_unique<PictureStore>(opt.dataDir + QStringLiteral("/pictures"));
    for (const QString& name : ServerDocuments::toolNames()) {
        for (const bool logo : {false, true}) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            PaintToolSkin(name, logo).save(&buffer, "PNG");
            skins[(logo ? QStringLiteral("Logo_") : QStringLiteral("Btn_")) + name] = png;
        }
    }
    return true;
}

void CatalogueServer::Impl::send(Response& res, const QByteArray& body, const char* type) const {
    res.set_content(body.constData(), std::size_t(body.size()), type);
    res.set_header("Last-Modified", HttpDate(source->snapshot()->modified()));
    res.set_header("Vary", "Accept-Encoding");
}

void CatalogueServer::Impl::sendJson(Response& res, const std::string& body) const {
    send(res, QByteArray::fromStdString(body), kJson);
}

void CatalogueServer::Impl::servePicture(Response& res, const ServerWallpaper& w,
                                         const SizeCode& code) {
    const auto variant = OfferedVariant(code, w.size, OwnSizes(w));
    if (!variant) {
        res.status = 404;
        return;
    }
    const auto path = pictures->file(w, code, *variant);
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::ReadOnly)) {
        res.status = 500;
        return;
    }
    const QByteArray bytes = file.readAll();
    res.set_content(bytes.constData(), std::size_t(bytes.size()), PictureMimeType(bytes.left(12)));
    res.set_header("Last-Modified", HttpDate(w.modified));
}

void CatalogueServer::Impl::appendLog(const QString& fileName, const QString& line) {
    const std::lock_guard lock(logMutex);
    const QString path = opt.dataDir + QLatin1Char('/') + fileName;
    const QByteArray bytes = line.toUtf8() + '\n';
    QFile f(path);
    if (f.size() > 0 && f.size() + bytes.size() > opt.logMaxBytes) {
        // Clients decide how often a line is written: the log keeps its
        // newest lines in two files of at most logMaxBytes each.
        const QString older = path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(path, older);
    }
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write(bytes);
    }
}

const FaultRule* CatalogueServer::Impl::fault(const std::string& path, FaultRule::Kind kind) const {
    for (const FaultRule& r : opt.faults) {
        if (r.kind == kind && path.starts_with(r.pathPrefix)) {
            return &r;
        }
    }
    return nullptr;
}

void CatalogueServer::Impl::countRequest(const Request& req) {
    const std::lock_guard lock(countMutex);
    ++requestCounts[{req.method, req.path}];
}

// A file of the configuration folder for this path: only paths of letters,
// digits and "._-" segments (no "." or ".." segment) are looked up.
bool CatalogueServer::Impl::serveConfigFile(const Request& req, Response& res) const {
    if (opt.configDir.isEmpty() || (req.method != "GET" && req.method != "HEAD")) {
        return false;
    }
    const QString path = QString::fromStdString(req.path);
    static const QRegularExpression kSafe(QStringLiteral("^(/[A-Za-z0-9_-][A-Za-z0-9._-]*)+$"));
    if (!kSafe.match(path).hasMatch() || path.contains(QLatin1String("/."))) {
        return false;
    }
    QFile file(opt.configDir + path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    const char* type = path.endsWith(QLatin1String(".png")) ? "image/png" : kText;
    res.set_content(bytes.constData(), std::size_t(bytes.size()), type);
    res.set_header("Last-Modified", HttpDate(file.fileTime(QFileDevice::FileModificationTime)));
    return true;
}

ServerDocuments CatalogueServer::Impl::docsFor(const Request& req) const {
    if (!publicUrl.isEmpty()) {
        return ServerDocuments(source->snapshot(), publicUrl);
    }
    const auto base = BaseFromHost(req.get_header_value("Host"));
    return ServerDocuments(source->snapshot(),
                           base.value_or(QStringLiteral("http://127.0.0.1:%1").arg(port)));
}

void CatalogueServer::Impl::routes() {
    using Kind = FaultRule::Kind;
    http.set_pre_routing_handler([this](const Request& req, Response& res) {
        countRequest(req);
        // A request without Host (HTTP/1.0, or an empty one: the library
        // keeps no empty header) gets the listening address; more than one,
        // one that is no host[:port], or one that names another host than a
        // loopback name or the public address's, is refused.
        const auto hosts = req.get_header_value_count("Host");
        const auto name = HostNameOf(req.get_header_value("Host"));
        if (hosts > 1 || (hosts == 1 && (!name || !IsServedHost(*name, publicHost)))) {
            res.status = 400;
            res.set_content("bad Host header\n", kText);
            return httplib::Server::HandlerResponse::Handled;
        }
        Sleep(opt.latencyMs);
        if (fault(req.path, Kind::Error) != nullptr) {
            res.status = 500;
            res.set_content("fault: error\n", kText);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault(req.path, Kind::Slow) != nullptr) {
            Sleep(opt.slowMs);
        }
        if (serveConfigFile(req, res)) {
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_post_routing_handler([this](const Request& req, Response& res) {
        res.set_header("Date", HttpDate(QDateTime::currentDateTimeUtc()));
        if (fault(req.path, Kind::Drop) == nullptr || res.body.empty()) {
            return;
        }
        // Announce the whole body, send half of it, then drop the connection.
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        const std::string type = res.get_header_value("Content-Type");
        res.set_content_provider(body->size(), type.c_str(),
                                 [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(body->data(), body->size() / 2);
                                     return false;
                                 });
    });
    http.set_error_handler([](const Request&, Response& res) {
        if (res.body.empty()) {
            res.set_content(res.status == 404 ? std::string("404 not found\n")
                                              : "error " + std::to_string(res.status) + "\n",
                            kText);
        }
    });

    http.Get("/", [this](const Request& req, Response& res) {
        send(res, docsFor(req).indexPage(), kHtml);
    });
    // The category list holds no addresses: the same for every Host.
    http.Get("/api/category", [this](const Request&, Response& res) {
        sendJson(res, ServerDocuments(source->snapshot(), QString()).categoryList());
    });
    http.Get("/api/wallpaper", [this](const Request& req, Response& res) {
        sendJson(res, docsFor(req).wallpaperList(req.params));
    });
    http.Get("/api/feedback", [this](const Request& req, Response& res) {
        send(res, docsFor(req).feedbackPage(), kHtml);
    });
    http.Post("/api/feedback", [this](const Request& req, Response& res) {
        const QString content =
            QString::fromStdString(req.get_param_value("content")).left(qsizetype(kFeedbackMax));
        appendLog(QStringLiteral("feedback.log"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char('\t') +
                      LogField(content));
        sendJson(res, ApiErrorDocument(0, QString()));
    });
    http.Get(R"(/wallpapers/([^/]+)/([^/]+))", [this](const Request& req, Response& res) {
        const auto code = ParseSizeCode(QString::fromStdString(req.matches[1].str()));
        const CatalogueSnapshot catalogue = source->snapshot();
        const ServerWallpaper* w = catalogue->byName(QString::fromStdString(req.matches[2].str()));
        if (!code || w == nullptr) {
            res.status = 404;
            return;
        }
        servePicture(res, *w, *code);
    });
    http.Get(R"(/partner/vexa77/lp(\d{1,9})\.jpg(?:_(\d{1,5})_(\d{1,5}))?)",
             [this](const Request& req, Response& res) {
                 const CatalogueSnapshot catalogue = source->snapshot();
                 const ServerWallpaper* w = catalogue->wallpaper(std::stoi(req.matches[1].str()));
                 const auto pool = catalogue->select({ListFilter::Kind::Partner});
                 if (w == nullptr || std::find(pool.cbegin(), pool.cend(), w) == pool.cend()) {
                     res.status = 404;
                     return;
                 }
                 SizeCode code{0, 0, 0, true};
                 if (req.matches[2].matched) {
                     code = SizeCode{std::stoi(req.matches[2].str()),
                                     std::stoi(req.matches[3].str()), 85, false};
                     if (code.width == 0 || code.height == 0) {
                         res.status = 404;
                         return;
                     }
                 }
                 servePicture(res, *w, code);
             });
    http.Get("/set/wpsets.html", [this](const Request& req, Response& res) {
        send(res, docsFor(req).generalPage(), kText);
    });
    http.Get(R"(/set/wpsets_vexa77(?:_([A-Za-z0-9-]{1,32}))?\.html)", [this](const Request& req,
                                                                             Response& res) {
        send(res, docsFor(req).partnerPage(QString::fromStdString(req.matches[1].str())), kText);
    });
    http.Get("/srvsetting.html", [this](const Request& req, Response& res) {
        send(res, docsFor(req).skinDescription(), kText);
    });
    http.Get(R"(/skin/([A-Za-z]+_[A-Za-z]+)\.png)", [this](const Request& req, Response& res) {
        const auto it = skins.find(QString::fromStdString(req.matches[1].str()));
        if (it == skins.end()) {
            res.status = 404;
            return;
        }
        send(res, it->second, "image/png");
    });
    http.Get("/tj/app.html", [this](const Request& req, Response& res) {
        // One line per visit: the time and the query as it came.
        const std::string& target = req.target;
        const std::size_t mark = target.find('?');
        appendLog(QStringLiteral("statistics.log"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char('\t') +
                      LogField(QString::fromStdString(
                          mark == std::string::npos ? std::string() : target.substr(mark + 1))));
        send(res, docsFor(req).statisticsPage(), kHtml);
    });
    http.Get("/startup", [this](const Request& req, Response& res) {
        appendLog(QStringLiteral("startup.log"),
                  QStringList{QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                              QStringLiteral("appname=") +
                                  LogField(FromBase64Text(req.get_param_value("appname"))),
                              QStringLiteral("version=") +
                                  LogField(QString::fromStdString(req.get_param_value("version"))),
                              QStringLiteral("sid=") +
                                  LogField(QString::fromStdString(req.get_param_value("sid"))),
                              QStringLiteral("pos=") +
                                  LogField(FromBase64Text(req.get_param_value("pos")))}
                      .join(QLatin1Char('\t')));
        send(res, "OK\n", kText);
    });
    http.Get(R"(/gallery/(\d{1,9}|recommend)\.html)", [this](const Request& req, Response& res) {
        const std::string which = req.matches[1].str();
        const auto page = docsFor(req).gallery(which == "recommend" ? 0 : std::stoi(which));
        if (!page) {
            res.status = 404;
            return;
        }
        send(res, *page, kHtml);
    });
    http.Get(R"(/oem/vexa77/(?:index\.html)?)", [this](const Request& req, Response& res) {
        send(res, docsFor(req).partnerHome(), kHtml);
    });
    http.Get("/oem/vexa77/recommend", [this](const Request& req, Response& res) {
        sendJson(res, docsFor(req).oemList(req.params));
    });
    http.Get(R"(/oem/vexa77/item/(\d{1,9})\.html)", [this](const Request& req, Response& res) {
        const auto page = docsFor(req).partnerItem(std::stoi(req.matches[1].str()));
        if (!page) {
            res.status = 404;
            return;
        }
        send(res, *page, kHtml);
    });
    http.Get("/tools/clock.html", [this](const Request& req, Response& res) {
        send(res, docsFor(req).clockPage(), kHtml);
    });
}

CatalogueServer::CatalogueServer(ServerOptions options)
    : d_(std::make_unique<Impl>(std::move(options))) {}

CatalogueServer::~CatalogueServer() {
    stop();
}

bool CatalogueServer::start(QString* error) {
    QString ignored;
    QString& why = error != nullptr ? *error : ignored;
    if (d_->thread.joinable()) {
        why = QStringLiteral("already started");
        return false;
    }
    if (!d_->pictures && !d_->prepare(&why)) {
        return false;
    }
    if (!d_->opt.publicUrl.isEmpty()) {
        const auto base = ParsePublicUrl(d_->opt.publicUrl);
        if (!base) {
            why = QStringLiteral("bad public address %1 (http[s]://host[:port][/path])")
                      .arg(d_->opt.publicUrl);
            return false;
        }
        d_->publicUrl = *base;
        // "http[s]://" + host[:port] + path
        d_->publicHost =
            HostNameOf(base->section(QLatin1Char('/'), 2, 2).toStdString()).value_or(QString());
    }
    const int threads = std::max(1, d_->opt.threads);
    const int latency = std::max(0, d_->opt.latencyMs);
    // cpp-httplib takes ownership of the queue it is given.
    d_->http.new_task_queue = [threads, latency, activity = d_->activity] {
        return new ConnectionPool(threads, latency, activity);
    };
    // Address reuse only: the library's default also sets SO_REUSEPORT, which
    // would let a second server share the port of a running one.
    d_->http.set_socket_options([this](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        d_->listenSocket = sock;
    });
    // Headers and body go out in separate writes: without this, Nagle's
    // algorithm and the peer's delayed ACK hold each response back ~40 ms.
    d_->http.set_tcp_nodelay(true);
    d_->http.set_keep_alive_max_count(1000);
    // A connection waits this long for its first or next request, then
    // closes: silent and idle clients hold a thread for a second at most.
    d_->http.set_keep_alive_timeout(1);
    d_->http.set_payload_max_length(64 * 1024);
    d_->http.setBounds(
        {std::chrono::milliseconds(std::max(1, d_->opt.requestDeadlineMs)), 128 * 1024});
    if (d_->opt.listenFd >= 0) {
        if (!d_->adoptSocket(&why)) {
            return false;
        }
    } else {
        d_->port = d_->opt.port == 0
                       ? d_->http.bind_to_any_port("127.0.0.1")
                       : (d_->http.bind_to_port("127.0.0.1", d_->opt.port) ? d_->opt.port : -1);
    }
    if (d_->port <= 0) {
        why = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(d_->opt.port);
        return false;
    }
    // The library listens with a backlog of 5: a burst of new connections
    // (a browser's six, the thumbnail pool) would have its handshakes dropped
    // and retried a second later. Listening again only raises the backlog.
    ::listen(d_->listenSocket, SOMAXCONN);
    d_->routes();
    d_->thread = std::thread([this] {
        d_->http.listen_after_bind();
        d_->listenReturned = true;
    });
    // stop() only reaches a server whose accept loop runs: wait for it, so a
    // server stopped right after start() does not keep running.
    while (!d_->http.is_running() && !d_->listenReturned) {
        std::this_thread::yield();
    }
    if (d_->opt.idleExitSeconds > 0) {
        d_->idleWatch = std::thread([this] { d_->watchIdle(); });
    }
    return true;
}

bool CatalogueServer::prepare(QString* error) {
    QString ignored;
    return d_->prepare(error != nullptr ? error : &ignored);
}

void CatalogueServer::stop() {
    {
        const std::lock_guard lock(d_->idleMutex);
        d_->stopping = true;
    }
    d_->idleWake.notify_all();
    if (d_->idleWatch.joinable()) {
        d_->idleWatch.join();
    }
    if (d_->thread.joinable()) {
        d_->releaseSocket();
        d_->http.stop();
        d_->thread.join();
    }
}

void CatalogueServer::wait() {
    if (d_->thread.joinable()) {
        d_->thread.join();
    }
}

void CatalogueServer::Impl::watchIdle() {
    const std::chrono::milliseconds quiet(qint64(opt.idleExitSeconds) * 1000);
    const auto step =
        std::clamp(quiet / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(5000));
    std::unique_lock lock(idleMutex);
    while (!idleWake.wait_for(lock, step, [this] { return stopping; })) {
        if (activity->idleFor(quiet)) {
            releaseSocket();
            http.stop();
            return;
        }
    }
}

// Answers on the listening socket the server was given: the library makes
// and binds a socket of its own, whose descriptor then takes the given one's
// place, so its accept loop runs on the given socket.
bool CatalogueServer::Impl::adoptSocket(QString* error) {
    const int fd = opt.listenFd;
    opt.listenFd = -1;
    int listening = 0;
    socklen_t length = sizeof listening;
    sockaddr_in address{};
    socklen_t addressLength = sizeof address;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening == 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
        address.sin_family != AF_INET) {
        ::close(fd);
        *error = QStringLiteral("descriptor %1 is no listening IPv4 socket").arg(fd);
        return false;
    }
    if (http.bind_to_any_port("127.0.0.1") <= 0 || ::dup2(fd, listenSocket) < 0) {
        ::close(fd);
        *error = QStringLiteral("cannot take over descriptor %1").arg(fd);
        return false;
    }
    ::close(fd);
    ::fcntl(listenSocket, F_SETFD, FD_CLOEXEC);
    port = ntohs(address.sin_port);
    adopted = true;
    // The accept loop then waits for connections in short rounds, so that it
    // sees the server stop without a shutdown of the given socket (below).
    http.set_idle_interval(0, 100000);
    return true;
}

// The library shuts its listening socket down when it stops, which would
// stop a given socket from listening for its other holders too (systemd, or
// the program that starts this server again on the next connection). A
// socket of no use takes the given one's descriptor first: the given socket
// stays as its other holders have it, and the connections that wait on it
// go to the next server.
void CatalogueServer::Impl::releaseSocket() {
    if (!adopted) {
        return;
    }
    const int spare = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (spare >= 0) {
        ::dup2(spare, listenSocket);
        ::close(spare);
    }
    adopted = false;
}

int CatalogueServer::port() const {
    return d_->port;
}

QString CatalogueServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d_->port);
}

const ServerCatalogue& CatalogueServer::catalogue() const {
    return *d_->first;
}

CatalogueSnapshot CatalogueServer::snapshot() const {
    return d_->source->snapshot();
}

const PictureStore& CatalogueServer::pictures() const {
    return *d_->pictures;
}

const ServerOptions& CatalogueServer::options() const {
    return d_->opt;
}

PictureStore& CatalogueServer::pictures() {
    return *d_->pictures;
}

int CatalogueServer::requestCount(const std::string& method, const std::string& path) const {
    const std::lock_guard lock(d_->countMutex);
    const auto it = d_->requestCounts.find({method, path});
    return it == d_->requestCounts.end() ? 0 : it->second;
}

} // namespace zarvelo::server
