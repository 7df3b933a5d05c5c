/*
 * Starts a throwaway nginx deployment in front of an in-process catalogue server and lets tests
 * read back what nginx saw. Start builds everything in a fixed order: a temporary folder, optional
 * openssl certificates, a free loopback port, the upstream server, the static export and its nginx
 * snippet, then an nginx.conf that includes the snippet. Only after that is nginx launched, and
 * start waits until nginx accepts connections. The port and base address are fixed first because
 * both the upstream options and the export embed them. requests() parses the access log written
 * with the custom log format here, fetch() makes one verified request, and the destructor stops
 * nginx.
 */
#include "tests/tools/nginxsite.h"

#include "tools/catalogue-server/staticexport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::test {

namespace {

// Upper bound on how long start waits for nginx to accept connections before it gives up and
// reports error.log.
constexpr auto kStartBound = std::chrono::seconds(30);

// Runs the program in the given folder with stdout and stderr merged, allowing 60 s. A timeout,
// crash or nonzero exit records a non-fatal test failure showing the command and its output, and
// returns false; relative file names in args resolve against folder.
bool Run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed: " << p.readAll().toStdString();
        return false;
    }
    return true;
}

// A certificate authority and a certificate of 127.0.0.1 / localhost signed by it.
bool MakeCertificates(const QString& folder) {
    const QString openssl = QStringLiteral("openssl");
    QFile ext(folder + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n") < 0) {
        return false;
    }
    ext.close();
    // Three openssl steps in order: a self-signed authority (ca.key, ca.pem), a server key and
    // signing request, then the authority signs the request into server.pem with the extensions
    // above. The && chain stops at the first step that fails.
    return Run(openssl,
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                "/CN=Zarvelo test authority"},
               folder) &&
           Run(openssl,
               {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
               folder) &&
           Run(openssl,
               {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
               folder);
}

// A loopback port that was free a moment ago.
int FreePort() {
    // Binding to port 0, since address is value-initialised, lets the kernel choose a port, which
    // getsockname then reads back. The result is 0 if any call fails. The socket is closed before
    // returning so nginx can bind the same port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

} // namespace

std::unique_ptr<NginxSite> NginxSite::Start(const Options& options) {
    // The constructor is private, so Start is the only way to build a site. On failure the partly
    // built site is destroyed here, and its destructor stops nginx if it was already launched.
    std::unique_ptr<NginxSite> site(new NginxSite);
    if (!site->start(options)) {
        return nullptr;
    }
    return site;
}

bool NginxSite::start(const Options& options) {
    const QString root = dir_.path();
    if (!dir_.isValid() || (options.tls && !MakeCertificates(root))) {
        ADD_FAILURE() << "no folder or certificates";
        return false;
    }
    // The port must be known before the upstream and the export are configured, because base_ and
    // the listen address both embed it.
    port_ = FreePort();
    base_ = QStringLiteral("%1://127.0.0.1:%2")
                .arg(options.tls ? QStringLiteral("https") : QStringLiteral("http"))
                .arg(port_);
    // The upstream keeps its data under the temporary folder and gets base_, the nginx address, as
    // its public URL rather than its own port.
    server::ServerOptions o;
    o.dataDir = root + QStringLiteral("/data");
    o.count = options.count;
    o.picturesDir = options.picturesDir;
    o.publicUrl = base_;
    upstream_ = StartServer(o);
    if (!upstream_) {
        return false;
    }
    server::ExportOptions e;
    e.dir = exportDir();
    e.publicUrl = base_;
    // The exported snippet proxies to the upstream's own port and listens on port_. Certificate
    // paths are set only with TLS, and they point at the files MakeCertificates wrote.
    e.upstreams = {QStringLiteral("127.0.0.1:%1").arg(upstream_->port())};
    e.listen = QStringLiteral("127.0.0.1:%1").arg(port_);
    e.http2 = options.http2;
    if (options.tls) {
        e.tlsCertificate = root + QStringLiteral("/server.pem");
        e.tlsKey = root + QStringLiteral("/server.key");
    }
    QString error;
    if (!server::ExportCatalogue(upstream_->catalogue(), upstream_->pictures(), e, &error)) {
        ADD_FAILURE() << "export failed: " << error.toStdString();
        return false;
    }
    // The prefix ends in a slash because the configuration appends file names straight onto %1, so
    // "%1nginx.pid" becomes ".../nginx/nginx.pid".
    const QString prefix = root + QStringLiteral("/nginx/");
    QDir().mkpath(prefix);
    QString conf;
    if (::geteuid() == 0) {
        // A master started as root hands the work to this user, not nobody.
        conf += QStringLiteral("user %1;\n")
                    .arg(QString::fromLocal8Bit(getpwuid(::geteuid())->pw_name));
    }
    // "daemon off" keeps the master as the QProcess child, so state() and terminate() reach it.
    // Pid, logs and temp files all live under the prefix. The log format writes the connection
    // serial, protocol, status and request URI separated by spaces, in the order requests() reads
    // them back.
    conf += QStringLiteral(
                "daemon off;\nmaster_process on;\nworker_processes 1;\npid %1nginx.pid;\n"
                "error_log %1error.log;\nevents { worker_connections 1024; }\nhttp {\n"
                "    include /etc/nginx/mime.types;\n"
                "    log_format zarvelo '$connection $server_protocol $status $request_uri';\n"
                "    access_log %1access.log zarvelo;\n"
                "    client_body_temp_path %1tmp; proxy_temp_path %1tmp;\n"
                "    fastcgi_temp_path %1tmp; uwsgi_temp_path %1tmp; scgi_temp_path %1tmp;\n"
                "    include %2/nginx/zarvelo-catalogue.conf;\n}\n")
                .arg(prefix, exportDir());
    QFile file(prefix + QStringLiteral("nginx.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(conf.toUtf8()) < 0) {
        ADD_FAILURE() << "cannot write the nginx configuration";
        return false;
    }
    file.close();
    // nginx's output goes straight to the test's own stdout and stderr instead of being buffered
    // in the QProcess.
    nginx_.setProcessChannelMode(QProcess::ForwardedChannels);
    // -p sets the prefix and -e redirects the error log from startup, so errors that occur before
    // the configuration is read also land in the prefix's error.log.
    nginx_.start(QStringLiteral("nginx"),
                 {QStringLiteral("-p"), prefix, QStringLiteral("-e"),
                  prefix + QStringLiteral("error.log"), QStringLiteral("-c"),
                  prefix + QStringLiteral("nginx.conf")});
    // waitForStarted only confirms that the process launched; whether nginx listens is checked by
    // the loop below.
    if (!nginx_.waitForStarted()) {
        ADD_FAILURE() << "nginx did not start (is it installed?)";
        return false;
    }
    // Polls every 20 ms with a fresh connection attempt. It gives up early if nginx has exited,
    // for example over a bad configuration, or once the bound passes, and in either case puts
    // error.log into the failure message.
    const auto until = std::chrono::steady_clock::now() + kStartBound;
    while (!RawConnection(port_).connected()) {
        if (nginx_.state() != QProcess::Running || std::chrono::steady_clock::now() > until) {
            QFile log(prefix + QStringLiteral("error.log"));
            log.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "nginx does not answer: " << log.readAll().toStdString();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Sends SIGTERM and waits up to 10 s, then falls back to SIGKILL and waits again. A site whose
// nginx never started skips all of this.
NginxSite::~NginxSite() {
    if (nginx_.state() != QProcess::NotRunning) {
        nginx_.terminate(); // fast shutdown on SIGTERM
        if (!nginx_.waitForFinished(10000)) {
            nginx_.kill();
            nginx_.waitForFinished();
        }
    }
}

// Reads the whole access log and splits it on whitespace into four fields per entry, in log_format
// order, stopping at the first entry that does not parse. A missing log yields an empty list. r is
// reused, but each loop pass overwrites all four fields.
std::vector<NginxSite::Request> NginxSite::requests() const {
    QFile log(dir_.filePath(QStringLiteral("nginx/access.log")));
    std::vector<Request> out;
    if (!log.open(QIODevice::ReadOnly)) {
        return out;
    }
    std::istringstream lines(log.readAll().toStdString());
    Request r;
    while (lines >> r.connection >> r.protocol >> r.status >> r.target) {
        out.push_back(r);
    }
    return out;
}

// Each call builds a new client, so each call opens a new connection. URL encoding is off so the
// path goes out exactly as given. Certificates are checked against the generated authority. "HEAD"
// selects HEAD and any other method sends GET; on transport failure the default Reply is returned
// unchanged.
Reply NginxSite::fetch(const std::string& path, const std::string& method,
                       const httplib::Headers& headers) const {
    httplib::Client client(base_.toStdString());
    client.set_url_encode(false);
    client.set_read_timeout(60, 0);
    client.set_ca_cert_path(caFile().toStdString());
    client.enable_server_certificate_verification(true);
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

} // namespace zarvelo::test
