#include "net/http.h"

#include "net/gzip.h"
#include "net/transferengine.h"
#include "platform/debuglog.h"
#include "platform/stagedfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace zarvelo {

namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; Synapse)";

std::atomic<qint64> g_noDataTimeoutSeconds{90};
// The certificate authorities file (SetHttpCaFile); empty for the system's.
std::mutex g_caLock;
QByteArray g_caFile;

QByteArray CaFile() {
    const std::lock_guard guard(g_caLock);
    return g_caFile;
}

// Whether transfers are stopped (StopHttpTransfers).
std::atomic<bool> g_stopped{false};

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's global set-up, and with it the TLS library's, runs on the main
// thread while the program loads, before any worker exists (libcurl asks for
// that). Made lazily by the first transfer, on a worker, it left TLS-library
// state owned by that worker, freed by a thread-exit handler that can run
// after the TLS library's own clean-up at process exit: memory lost at exit.
// (The transfer engine, made later, ends its thread before that clean-up.)
[[maybe_unused]] const bool g_curlReady = (InitCurlOnce(), true);

void Log(const QString& line) {
    platform::DebugLog(QStringLiteral("http: ") + line);
}

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// The client handle this thread keeps between exchanges (HttpKeepConnections);
// the open connections themselves live in the transfer engine.
thread_local bool t_keepConnections = false;
thread_local CurlPtr t_keptHandle;

// The state of one round, seen by the curl callbacks.
struct Round {
    THttpClient* client = nullptr;
    qint64 received = 0; // body bytes of this response, kept or not
    qint64 headerBytes = 0;
    bool overCap = false;
    bool sinkFailed = false;
    bool timedOut = false;
    bool stopped = false;
    bool lowerCaseNames = false; // HTTP/2 and later send header names in lower case
    std::chrono::seconds noDataTimeout{90};
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
};

bool IsSuccess(int status) {
    return status >= 200 && status <= 299;
}

// A header name in the usual spelling ("last-modified" -> "Last-Modified"),
// as HTTP/1 servers send them and the header text's readers look them up.
QByteArray CanonicalName(const QByteArray& name) {
    if (name == "etag") {
        return QByteArrayLiteral("ETag");
    }
    QByteArray out = name;
    bool start = true;
    for (char& c : out) {
        if (start && c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
        start = c == '-';
    }
    return out;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* round = static_cast<Round*>(user);
    THttpClient& c = *round->client;
    const size_t n = size * count;
    round->lastData = std::chrono::steady_clock::now();
    round->headerBytes += static_cast<qint64>(n);
    if (round->headerBytes > kMaxHeaderBytes) {
        round->overCap = true;
        return 0;
    }
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.isEmpty()) {
        return n;
    }
    if (line.startsWith("HTTP/")) { // a new response (after an interim 1xx too)
        c.headerText = QString::fromLatin1(line) + QLatin1String("\r\n");
        c.headers.clear();
        c.body.clear();
        round->received = 0;
        const QList<QByteArray> parts = line.split(' ');
        c.status = parts.size() > 1 ? parts.at(1).toInt() : 0;
        round->lowerCaseNames = !line.startsWith("HTTP/1.");
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    QByteArray name = colon < 0 ? line : line.left(colon).trimmed();
    if (round->lowerCaseNames) {
        name = CanonicalName(name);
    }
    const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
    c.headers.emplace_back(name, value);
    c.headerText += QString::fromLatin1(name) + QLatin1String(": ") + QString::fromLatin1(value) +
                    QLatin1String("\r\n");
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* round = static_cast<Round*>(user);
    THttpClient& c = *round->client;
    const size_t n = size * count;
    round->lastData = std::chrono::steady_clock::now();
    round->received += static_cast<qint64>(n);
    if (round->received > c.maxBody) {
        round->overCap = true;
        return 0; // aborts the transfer
    }
    if (!IsSuccess(c.status)) {
        return n; // the body of a redirect or an error page is dropped
    }
    if (c.sink != nullptr) {
        if (c.sink->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            round->sinkFailed = true;
            return 0;
        }
    } else {
        c.body.append(data, static_cast<qsizetype>(n));
    }
    return n;
}

// Called by curl about once a second, also while connecting: ends the round
// when transfers were stopped or no byte has arrived for the no-data time-out.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* round = static_cast<Round*>(user);
    if (HttpTransfersStopped()) {
        round->stopped = true;
        return 1;
    }
    if (std::chrono::steady_clock::now() - round->lastData > round->noDataTimeout) {
        round->timedOut = true;
        return 1;
    }
    return 0;
}

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The address as it goes on the wire: printable ASCII as the caller wrote it
// (QUrl would decode escapes such as %7E), anything else percent-encoded.
QByteArray WireAddress(const QString& address, const QUrl& url) {
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) {
            return url.toEncoded();
        }
    }
    return address.toLatin1();
}

// Runs the transfer set up on curl to its end on the transfer engine, or
// until transfers are stopped: StopHttpTransfers wakes the engine at once.
CURLcode Transfer(CURL* curl, Round& round) {
    if (HttpTransfersStopped()) {
        round.stopped = true;
        return CURLE_ABORTED_BY_CALLBACK;
    }
    const std::function<bool()> stop = [&round] {
        if (HttpTransfersStopped()) {
            round.stopped = true;
        }
        return round.stopped;
    };
    const CURLcode rc = TransferEngine::Instance().Run(curl, stop);
    return round.stopped ? CURLE_ABORTED_BY_CALLBACK : rc;
}

// One request of one round; true when it completed at the transport level.
bool PerformRound(CURL* curl, curl_slist* headers, THttpClient& client, const QByteArray& method,
                  const QByteArray& wire) {
    client.status = 0;
    client.headerText.clear();
    client.headers.clear();
    client.body.clear();
    client.url = QString::fromLatin1(wire);
    Round round;
    round.client = &client;
    round.noDataTimeout = HttpNoDataTimeout();

    const long timeout = static_cast<long>(round.noDataTimeout.count());
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, wire.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (wire.startsWith("https:")) {
        // HTTP/2 where the server offers it (ALPN), else HTTP/1.1; a request
        // waits for the host's first connection to learn whether it can
        // share it rather than open one of its own.
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
        curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L);
        if (const QByteArray ca = CaFile(); !ca.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData()); // curl copies it
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                         client.acceptCompressed ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0);
        // A thread that keeps no connections leaves none open behind it.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, t_keepConnections ? 0L : 1L);
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &round);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &round);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &round);
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }

    const CURLcode rc = Transfer(curl, round);
    if (rc != CURLE_OK) {
        const QString why = round.stopped      ? QStringLiteral("transfers stopped")
                            : round.timedOut   ? QStringLiteral("no data within the time-out")
                            : round.overCap    ? QStringLiteral("size limit exceeded")
                            : round.sinkFailed ? QStringLiteral("cannot write the body")
                                               : QString::fromUtf8(curl_easy_strerror(rc));
        Log(QStringLiteral("%1 %2 failed: %3").arg(QString::fromLatin1(method), client.url, why));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    client.status = static_cast<int>(status);
    return true;
}

// "a\nb" -> "a\r\nb\r\n": lines end at CR LF, CR or LF; every line gets CR LF.
QString JoinLinesCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n')) {
            ++end;
        }
        out += QStringView(text).mid(start, end - start);
        out += QLatin1String("\r\n");
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n &&
            text.at(end + 1) == QLatin1Char('\n')) {
            ++end;
        }
        start = end + 1;
    }
    return out;
}

int MonthOf(const QString& token) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString t = token.left(3).toLower();
    for (int i = 0; i < 12; ++i) {
        if (t == QLatin1String(kMonths[i])) {
            return i + 1;
        }
    }
    return 0;
}

// Offset east of UTC in seconds of a zone token; nullopt when it is none.
std::optional<int> ZoneOffset(const QString& token) {
    if ((token.startsWith(QLatin1Char('+')) || token.startsWith(QLatin1Char('-'))) &&
        token.size() == 5) {
        bool ok = false;
        const int hhmm = token.mid(1).toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
        const int seconds = (hhmm / 100) * 3600 + (hhmm % 100) * 60;
        return token.startsWith(QLatin1Char('-')) ? -seconds : seconds;
    }
    static const std::pair<const char*, int> kZones[] = {
        {"GMT", 0},  {"UT", 0},   {"UTC", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4},
        {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    for (const auto& [name, hours] : kZones) {
        if (token.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return hours * 3600;
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray THttpClient::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool HttpIsOK(const THttpClient& client) {
    return IsSuccess(client.status);
}

bool HttpSend(THttpClient& client, const QByteArray& method, const QString& address) {
    InitCurlOnce();
    const QString trimmed = address.trimmed();
    QUrl url(trimmed, QUrl::TolerantMode);
    if (!IsWebUrl(url)) {
        Log(QStringLiteral("refused address %1").arg(address));
        client.status = 0;
        return false;
    }
    CurlPtr own;
    if (t_keepConnections && !t_keptHandle) {
        t_keptHandle.reset(curl_easy_init());
    }
    if (!t_keepConnections) {
        own.reset(curl_easy_init());
    }
    CURL* const handle = t_keepConnections ? t_keptHandle.get() : own.get();
    if (handle == nullptr) {
        return false;
    }
    // The same request headers for every round: curl's "Accept" removed,
    // "Accept-Encoding" when compression is accepted.
    SlistPtr headers(curl_slist_append(nullptr, "Accept:"));
    if (client.acceptCompressed) {
        headers.reset(curl_slist_append(headers.release(), "Accept-Encoding: gzip,deflate"));
    } else if (t_keepConnections) {
        headers.reset(curl_slist_append(headers.release(), "Connection: Keep-Alive"));
    }

    QByteArray wire = WireAddress(trimmed, url);
    for (int redirects = 0;; ++redirects) {
        if (!PerformRound(handle, headers.get(), client, method, wire)) {
            return false;
        }
        if (client.status < 300 || client.status > 399) {
            return true;
        }
        const QByteArray location = client.header("Location");
        if (location.isEmpty()) {
            return true; // the caller sees the 3xx status as a failure
        }
        if (redirects == kMaxRedirects) {
            Log(QStringLiteral("too many redirects from %1").arg(address));
            return false;
        }
        const QUrl next =
            url.resolved(QUrl(QString::fromUtf8(location).trimmed(), QUrl::TolerantMode));
        if (!IsWebUrl(next)) {
            Log(QStringLiteral("refused redirect from %1 to %2")
                    .arg(client.url, QString::fromUtf8(location)));
            return false;
        }
        url = next;
        wire = WireAddress(next.toString(QUrl::FullyEncoded), next);
    }
}

QString HttpGetText(const QString& url) {
    THttpClient client;
    if (!HttpSend(client, "GET", url) || !HttpIsOK(client)) {
        return {};
    }
    const std::optional<QStringConverter::Encoding> bom =
        QStringConverter::encodingForData(client.body);
    QStringDecoder decoder(bom.value_or(QStringConverter::Utf8));
    return JoinLinesCrLf(decoder.decode(client.body));
}

bool HttpGetFile(const QString& url, const QString& file) {
    platform::StagedFile out(file);
    if (!out.open()) {
        Log(QStringLiteral("cannot create %1: %2").arg(file, out.errorString()));
        return false;
    }
    THttpClient client;
    client.sink = &out.device();
    client.maxBody = kMaxPictureBytes;
    const bool sent = HttpSend(client, "GET", url);
    if (sent && HttpIsOK(client) && !out.commit()) {
        Log(QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
        return false;
    }
    return sent; // without a commit the file is left as it was
}

HttpStreamResult HttpGetStream(const QString& url, bool acceptCompressed) {
    THttpClient client;
    client.acceptCompressed = acceptCompressed;
    if (!HttpSend(client, "GET", url) || !HttpIsOK(client)) {
        return {};
    }
    if (acceptCompressed &&
        client.header("Content-Encoding").trimmed().toLower() == QByteArrayLiteral("gzip")) {
        GzipResult inflated = InflateGzip(client.body, kMaxDocumentBytes);
        if (!inflated.data) {
            Log(QStringLiteral("%1: %2").arg(client.url, inflated.error));
            return {std::nullopt, QString(), inflated.error};
        }
        return {std::move(inflated.data), client.headerText, QString()};
    }
    return {std::move(client.body), client.headerText, QString()};
}

bool HttpHeadOK(const QString& url) {
    THttpClient client;
    return HttpSend(client, "HEAD", url) && HttpIsOK(client);
}

QString HttpHeadText(const QString& url) {
    THttpClient client;
    return HttpSend(client, "HEAD", url) && HttpIsOK(client) ? client.headerText : QString();
}

QString GetHeaderValue(const QString& name, const QString& headerText) {
    const qsizetype at = headerText.indexOf(name, 0, Qt::CaseSensitive);
    if (at < 0) {
        return {};
    }
    const qsizetype start = at + name.size() + 1; // past the name and its colon
    if (start >= headerText.size()) {
        return {};
    }
    qsizetype end = headerText.indexOf(QLatin1String("\r\n"), start);
    if (end < 0) {
        end = headerText.size();
    }
    return headerText.mid(start, end - start).trimmed();
}

QDateTime ParseHttpDate(const QString& text) {
    QStringList tokens;
    for (const QString& t :
         text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        // RFC 850 writes the date as 06-Nov-94.
        if (t.count(QLatin1Char('-')) == 2 && !t.startsWith(QLatin1Char('-'))) {
            tokens += t.split(QLatin1Char('-'));
        } else {
            tokens += t;
        }
    }
    int day = 0, month = 0, year = -1;
    QTime time;
    int offset = 0;
    for (const QString& t : tokens) {
        bool isNumber = false;
        const int number = t.toInt(&isNumber);
        if (t.contains(QLatin1Char(':'))) {
            time = QTime::fromString(t, t.count(QLatin1Char(':')) == 2 ? QStringLiteral("H:m:s")
                                                                       : QStringLiteral("H:m"));
        } else if (isNumber && !t.startsWith(QLatin1Char('+')) && !t.startsWith(QLatin1Char('-'))) {
            if (day == 0 && t.size() <= 2) {
                day = number;
            } else if (year < 0) {
                year = t.size() <= 2 ? (number < 50 ? 2000 + number : 1900 + number) : number;
            }
        } else if (const std::optional<int> zone = ZoneOffset(t)) {
            offset = *zone;
        } else if (month == 0 && MonthOf(t) != 0 && t.size() >= 3) {
            month = MonthOf(t);
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

QDateTime DocumentDateTime(const QString& headerText) {
    const QDateTime modified =
        ParseHttpDate(GetHeaderValue(QStringLiteral("Last-Modified"), headerText));
    return modified.isValid() ? modified
                              : ParseHttpDate(GetHeaderValue(QStringLiteral("Date"), headerText));
}

TDateTime GetDocumentTime(const QString& headerText) {
    return ToTDateTime(DocumentDateTime(headerText));
}

void HttpKeepConnections(bool on) {
    t_keepConnections = on;
    if (!on) {
        t_keptHandle.reset();
    }
}

void StopHttpTransfers() {
    g_stopped = true;
    TransferEngine::Instance().Wake();
}

void ResumeHttpTransfers() {
    g_stopped = false;
}

bool HttpTransfersStopped() {
    return g_stopped.load();
}

void SetHttpCaFile(const QString& file) {
    const std::lock_guard guard(g_caLock);
    g_caFile = QFile::encodeName(file);
}

std::chrono::seconds HttpNoDataTimeout() {
    return std::chrono::seconds(g_noDataTimeoutSeconds.load());
}

void SetHttpNoDataTimeout(std::chrono::seconds timeout) {
    g_noDataTimeoutSeconds.store(std::max<qint64>(1, timeout.count()));
}

} // namespace zarvelo
