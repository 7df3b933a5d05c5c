// catalogue-server: the reference server for the viewer's catalogue,
// configuration, skin and statistics contracts. See the README's section
// "Reference catalogue server".

#include "tools/catalogue-server/catalogueserver.h"
#include "tools/catalogue-server/publicaddress.h"
#include "tools/catalogue-server/staticexport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

// Writes the message with the program's prefix to stderr and returns exit status 1, so callers can
// return its result directly.
int Fail(const QString& message) {
    std::fprintf(stderr, "catalogue-server: %s\n", qPrintable(message));
    return 1;
}

// Nothing an nginx configuration would read as more than one word or a
// block of its own.
bool IsConfigWord(const QString& text) {
    // Anchored at both ends, so the whole text must be letters, digits and _ . : / [ ] * ~ -; a
    // space, quote, semicolon or brace anywhere refuses it.
    static const QRegularExpression kWord(QStringLiteral("^[A-Za-z0-9_.:/\\[\\]*~-]+$"));
    return kWord.match(text).hasMatch();
}

// Checks the export options, prepares the server and writes the static tree, returning the
// process's exit status. The checks come first: a bad URL, a lone certificate or key, or an
// unusable word fails before the catalogue is prepared.
int ExportTo(zarvelo::server::CatalogueServer& server, const QString& dir, const QString& url,
             const QStringList& upstreams, const QString& listen, const QString& serverName,
             const QString& cert, const QString& key) {
    zarvelo::server::ExportOptions o;
    const auto base = zarvelo::server::ParsePublicUrl(url);
    if (!base) {
        return Fail(QStringLiteral("export needs --public-url http[s]://host[:port][/path]"));
    }
    o.dir = dir;
    o.publicUrl = *base;
    o.upstreams = upstreams;
    o.listen = listen;
    o.serverName = serverName;
    // A certificate without a key, or a key without a certificate, is refused; both empty means no
    // TLS.
    if (cert.isEmpty() != key.isEmpty()) {
        return Fail(QStringLiteral("--tls-cert and --tls-key go together"));
    }
    // Made absolute against the folder the command runs in, so the written configuration does not
    // depend on where it is later read from.
    o.tlsCertificate = cert.isEmpty() ? QString() : QFileInfo(cert).absoluteFilePath();
    o.tlsKey = key.isEmpty() ? QString() : QFileInfo(key).absoluteFilePath();
    // Every value written into the nginx configuration is checked; empty ones are skipped, so an
    // absent certificate and key pass.
    QStringList words = upstreams;
    words << listen << serverName << o.tlsCertificate << o.tlsKey;
    for (const QString& w : words) {
        if (!w.isEmpty() && !IsConfigWord(w)) {
            return Fail(QStringLiteral("not usable in an nginx configuration: %1").arg(w));
        }
    }
    QString error;
    if (!server.prepare(&error)) {
        return Fail(error);
    }
    // The export works from the prepared server's catalogue and pictures; the result gives the
    // numbers of documents and pictures written.
    const auto result = ExportCatalogue(server.catalogue(), server.pictures(), o, &error);
    if (!result) {
        return Fail(error);
    }
    std::printf("catalogue-server: exported %d documents and %d pictures to %s\n",
                result->documents, result->pictures, qPrintable(QDir(dir).absolutePath()));
    return 0;
}

// The first socket systemd passed to this process (LISTEN_PID and
// LISTEN_FDS); the variables are removed so that no child takes them.
std::optional<int> SystemdSocket() {
    // Passed sockets start at descriptor 3 by systemd's convention; only the first is used,
    // however many LISTEN_FDS counts.
    constexpr int kFirstPassedFd = 3;
    bool pidOk = false;
    bool countOk = false;
    const qint64 pid = qEnvironmentVariable("LISTEN_PID").toLongLong(&pidOk);
    const int count = qEnvironmentVariable("LISTEN_FDS").toInt(&countOk);
    // Unset before any check, so they are gone even when they are malformed or name another
    // process.
    qunsetenv("LISTEN_PID");
    qunsetenv("LISTEN_FDS");
    qunsetenv("LISTEN_FDNAMES");
    // LISTEN_PID must be this process: variables left by a parent that received the sockets itself
    // are ignored.
    if (!pidOk || !countOk || pid != qint64(::getpid()) || count < 1) {
        return std::nullopt;
    }
    return kFirstPassedFd;
}

} // namespace

// Parses the options into ServerOptions, then either exports the catalogue (positional "export
// DIR") or serves it until the server ends.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("catalogue-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reference catalogue server for zarvelo-viewer (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (default 8737; 0 = any free)."),
                                  QStringLiteral("N"), QStringLiteral("8737"));
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("Data folder (default $XDG_DATA_HOME/zarvelo-catalogue-server)."),
        QStringLiteral("DIR"));
    const QCommandLineOption pictures(
        QStringLiteral("pictures"),
        QStringLiteral("Serve the pictures of this folder; its sub-folders become categories."),
        QStringLiteral("DIR"));
    const QCommandLineOption latency(
        QStringLiteral("latency"),
        QStringLiteral("Emulate a link of this round-trip time: each new connection and each "
                       "response waits that long."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Number of demo wallpapers (default 180)."),
                                   QStringLiteral("N"), QStringLiteral("180"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the demo catalogue."),
                                  QStringLiteral("N"), QStringLiteral("20261212"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Play a fault on paths starting with PREFIX: drop:PREFIX (half a body, then "
                       "close), 500:PREFIX, slow:PREFIX. Repeatable."),
        QStringLiteral("KIND:PREFIX"));
    const QCommandLineOption slow(QStringLiteral("slow-ms"),
                                  QStringLiteral("Delay of slow:PREFIX faults (default 3000)."),
                                  QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption threads(
        QStringLiteral("threads"),
        QStringLiteral("Most connections served at once, one thread each (default 256)."),
        QStringLiteral("N"), QStringLiteral("256"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Serve files of this folder in place of the generated configuration pages "
                       "and skin files (DIR/set/wpsets.html answers /set/wpsets.html)."),
        QStringLiteral("DIR"));
    const QCommandLineOption publicUrl(
        QStringLiteral("public-url"),
        QStringLiteral("Write every address in the documents with this prefix "
                       "(http[s]://host[:port][/path]) instead of the request's Host."),
        QStringLiteral("URL"));
    const QCommandLineOption deadline(
        QStringLiteral("request-deadline"),
        QStringLiteral("Most time from a request's first byte to its last (default 10000); a "
                       "slower request is dropped."),
        QStringLiteral("MS"), QStringLiteral("10000"));
    const QCommandLineOption logKb(
        QStringLiteral("log-max-kb"),
        QStringLiteral("Size at which each log is renamed to <name>.1, replacing the one before "
                       "(default 1024)."),
        QStringLiteral("KB"), QStringLiteral("1024"));
    const QCommandLineOption upstream(
        QStringLiteral("upstream"),
        QStringLiteral("export: a catalogue-server (host:port) answering what the export lacks; "
                       "repeatable (default 127.0.0.1:8737)."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("export: nginx's listen address (default 443)."),
                                    QStringLiteral("ADDR"), QStringLiteral("443"));
    const QCommandLineOption serverName(QStringLiteral("server-name"),
                                        QStringLiteral("export: nginx's server_name (default _)."),
                                        QStringLiteral("NAME"), QStringLiteral("_"));
    const QCommandLineOption tlsCert(
        QStringLiteral("tls-cert"),
        QStringLiteral("export: certificate chain (PEM); with --tls-key, TLS and HTTP/2."),
        QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                                    QStringLiteral("export: private key (PEM)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption local(
        QStringLiteral("local"),
        QStringLiteral("Serve the wallpapers of this machine and of the user's wallpaper folders "
                       "(the demo when none is found)."));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("With --local: one more folder of wallpapers, a category of its own. "
                       "Repeatable."),
        QStringLiteral("DIR"));
    const QCommandLineOption listenFd(
        QStringLiteral("listen-fd"),
        QStringLiteral("Answer on this inherited listening socket instead of binding the port "
                       "(systemd's LISTEN_FDS is taken without this option)."),
        QStringLiteral("FD"));
    const QCommandLineOption idleExit(
        QStringLiteral("idle-exit"),
        QStringLiteral("End after this many seconds without a connection (default 0: never)."),
        QStringLiteral("SECONDS"), QStringLiteral("0"));
    parser.addOptions({port,    data,   pictures,  latency,  count,    seed,     fault,  slow,
                       threads, config, publicUrl, deadline, logKb,    upstream, listen, serverName,
                       tlsCert, tlsKey, local,     folder,   listenFd, idleExit});
    parser.addPositionalArgument(
        QStringLiteral("export"),
        QStringLiteral("\"export DIR --public-url URL\": write the catalogue as a static tree with "
                       "an nginx configuration into DIR instead of serving it."),
        QStringLiteral("[export DIR]"));
    // process() answers --help and unknown options itself and ends the program on them.
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    const bool exporting = !positional.isEmpty();
    // The only positional form is exactly "export DIR"; any other positional words end the
    // program.
    if (exporting && (positional.size() != 2 || positional.front() != QLatin1String("export"))) {
        return Fail(QStringLiteral("unknown arguments %1 (export DIR)").arg(positional.join(' ')));
    }

    zarvelo::server::ServerOptions options;
    bool ok = true;
    // Reads an integer option and checks it against [lo, hi]. A bad value is reported at once but
    // parsing goes on, so every bad option is listed before the single "see --help" exit; a
    // returned value is only used when ok stays true.
    const auto number = [&](const QCommandLineOption& o, int lo, int hi) {
        bool good = false;
        const int v = parser.value(o).toInt(&good);
        if (!good || v < lo || v > hi) {
            ok = false;
            Fail(QStringLiteral("bad value for --%1: %2").arg(o.names().first(), parser.value(o)));
        }
        return v;
    };
    // Port 0 asks the system for any free port, as the help text says.
    options.port = number(port, 0, 65535);
    options.latencyMs = number(latency, 0, 60000);
    // The demo count is held to 13 through 100000; a smaller or larger --count is an error, not
    // clamped.
    options.count = number(count, 13, 100000);
    options.slowMs = number(slow, 0, 600000);
    options.threads = number(threads, 1, 4096);
    options.requestDeadlineMs = number(deadline, 100, 600000);
    // The limit is given in kilobytes and stored in bytes: the default 1024 becomes 1048576.
    options.logMaxBytes = qint64(number(logKb, 1, 1024 * 1024)) * 1024;
    // At most a week; 0 means the server never ends for being idle.
    options.idleExitSeconds = number(idleExit, 0, 7 * 24 * 3600);
    // An explicit --listen-fd wins, and SystemdSocket is then not called, so the systemd variables
    // stay in the environment for children.
    if (parser.isSet(listenFd)) {
        options.listenFd = number(listenFd, 3, 65535);
    } else if (const auto fd = SystemdSocket()) {
        options.listenFd = *fd;
    }
    bool seedOk = false;
    // The seed is an unsigned 64-bit value, read apart from number(), which only handles int.
    options.seed = parser.value(seed).toULongLong(&seedOk);
    if (!ok || !seedOk) {
        return Fail(QStringLiteral("see --help"));
    }
    // Each --fault is parsed in the order given; the first one not understood ends the program
    // before anything is served.
    for (const QString& text : parser.values(fault)) {
        const auto rule = zarvelo::server::ParseFaultRule(text);
        if (!rule) {
            return Fail(QStringLiteral("bad --fault %1 (drop|500|slow:/path-prefix)").arg(text));
        }
        options.faults.push_back(*rule);
    }
    // Without --data, the folder is zarvelo-catalogue-server under the user's writable generic
    // data location.
    options.dataDir = parser.isSet(data)
                          ? parser.value(data)
                          : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/zarvelo-catalogue-server");
    options.picturesDir = parser.value(pictures);
    options.configDir = parser.value(config);
    options.publicUrl = parser.value(publicUrl);
    // --folder only counts with --local; without it the values are ignored.
    if (parser.isSet(local)) {
        zarvelo::server::LocalFolders folders = zarvelo::server::LocalFolders::FromEnvironment();
        // Assigned, so the --folder values replace whatever extra folders the defaults held, in
        // the order given.
        folders.extraFolders = parser.values(folder);
        options.local = folders;
    }

    // The server is built in both modes; exporting never calls start(), so it does not listen.
    zarvelo::server::CatalogueServer server(options);
    QString error;
    if (exporting) {
        // Without --upstream the export keeps the default upstreams of a default-built
        // ExportOptions. --public-url is optional when serving but required here, checked inside
        // ExportTo.
        return ExportTo(server, positional.at(1), parser.value(publicUrl),
                        parser.isSet(upstream) ? parser.values(upstream)
                                               : zarvelo::server::ExportOptions().upstreams,
                        parser.value(listen), parser.value(serverName), parser.value(tlsCert),
                        parser.value(tlsKey));
    }
    // A failed start ends the program with its error and status 1.
    if (!server.start(&error)) {
        return Fail(error);
    }
    // stdout is flushed right after the line, so a process reading it through a pipe sees the
    // address at once rather than when the buffer fills.
    std::printf("catalogue-server: listening on %s (data %s, %zu wallpapers)\n",
                qPrintable(server.baseUrl()), qPrintable(server.options().dataDir),
                server.catalogue().wallpapers().size());
    std::fflush(stdout);
    // Blocks until the server ends; the exit status is 0 whatever ends the wait.
    server.wait();
    return 0;
}
