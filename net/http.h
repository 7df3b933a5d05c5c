#pragma once

// Blocking HTTP operations over libcurl. Each operation uses its own client
// object for one exchange and keeps no state between calls: every function
// here may run on any thread, at the same time as any other. None of them
// throws; failures answer false, an empty text or nil and are logged.
//
// Requests: "HTTP/1.0" with the header "User-Agent: Mozilla/4.0 (compatible;
// Synapse)"; with compression accepted "HTTP/1.1" and "Accept-Encoding:
// gzip,deflate" as well. https addresses go out as HTTP/2 when the server
// offers it (ALPN), else as HTTP/1.1. No proxy. Every exchange of the process
// runs on one transfer engine (transferengine.h), so open connections are
// shared: over HTTP/2 the exchanges with one host are streams of one
// connection. Header names of HTTP/2 answers are given in the usual
// spelling ("Last-Modified"), as HTTP/1 servers send them. Redirects are followed here, not by
// curl: at most kMaxRedirects rounds, each Location resolved against the address of its request
// (RFC 3986); only http and https addresses are requested, the first one and every redirect target
// alike. An exchange ends when no byte arrives for the no-data time-out (90 s, connecting
// included), and at once when transfers are stopped (StopHttpTransfers, at quit). Bodies above
// kMaxDocumentBytes (kMaxPictureBytes for HttpGetFile), and gzip bodies that would inflate beyond
// kMaxDocumentBytes, fail.

#include "net/base64.h"
#include "net/tdatetime.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace zarvelo {

inline constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
inline constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxHeaderBytes = 64 * 1024;
inline constexpr int kMaxRedirects = 10;

// One client object: the request settings, then the results of the last
// round of one HttpSend. Used by one thread at a time.
struct THttpClient {
    // Request settings.
    bool acceptCompressed = false;
    qint64 maxBody = kMaxDocumentBytes;
    // When set, the body of a 2xx response is written here instead of body.
    QIODevice* sink = nullptr;

    // Results of the last round.
    int status = 0;
    QString headerText; // status line, then "Name: value", each ended by CR LF
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // the body of a 2xx response (empty when sink is set)
    QString url;     // the address of the last round

    // The value of a response header (name without regard to case), empty
    // when absent.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

// One exchange ("GET" or "HEAD") with redirects followed. True when the last
// round completed at the transport level, whatever its status; false on a
// connection failure, a time-out, a body over the cap, a refused address or
// redirect target, or too many redirects.
[[nodiscard]] bool HttpSend(THttpClient& client, const QByteArray& method, const QString& url);
// True when the status of the last response lies in 200 ... 299.
[[nodiscard]] bool HttpIsOK(const THttpClient& client);

// GET: the body of a 2xx response, decoded by its byte-order mark or else as
// UTF-8, with CR LF after every line; otherwise the empty text.
[[nodiscard]] QString HttpGetText(const QString& url);
// GET: with a 2xx status the body replaces the file (atomically, through a
// platform::StagedFile); with any other status nothing is written. Answers
// the transport result, so true for a 404 too: callers test that the file
// exists. False when the file cannot be created.
[[nodiscard]] bool HttpGetFile(const QString& url, const QString& file);

struct HttpStreamResult {
    std::optional<QByteArray> stream; // nullopt = nil: failed, non-2xx, or bad gzip
    QString header;                   // the response header text on success
    QString error;                    // set when a gzip body failed its checks
    [[nodiscard]] bool hasError() const { return !error.isEmpty(); }
};
// GET with compression accepted when asked; a body with Content-Encoding
// "gzip" is then checked and inflated (any other coding comes as it is).
[[nodiscard]] HttpStreamResult HttpGetStream(const QString& url, bool acceptCompressed = false);

// HEAD: true on a 2xx status.
[[nodiscard]] bool HttpHeadOK(const QString& url);
// HEAD: the response header text on a 2xx status, else the empty text.
[[nodiscard]] QString HttpHeadText(const QString& url);

// The value behind the first occurrence of name anywhere in the header text
// (case-sensitive), past the one character after it, up to the line end,
// trimmed; empty when name does not occur.
[[nodiscard]] QString GetHeaderValue(const QString& name, const QString& headerText);
// An RFC 822/1123 date (also RFC 850 and asctime forms) with its zone, as a
// point in time; invalid when it cannot be read.
[[nodiscard]] QDateTime ParseHttpDate(const QString& text);
// The document time of a header text: "Last-Modified", else "Date"; an
// invalid QDateTime when neither can be read.
[[nodiscard]] QDateTime DocumentDateTime(const QString& headerText);
// The same as a local TDateTime; 0 when neither can be read.
[[nodiscard]] TDateTime GetDocumentTime(const QString& headerText);

// Connection reuse for the calling thread. While on, the exchanges of this
// thread share one client handle and HTTP/1.0 requests carry "Connection:
// Keep-Alive", so the server keeps the connection open for the next exchange
// of any thread: a worker that fetches many small pictures from one server
// pays the connection set-up once. Off (the default) gives every exchange its
// own client and closes its http connection after the exchange (https
// connections stay open for every thread: HTTP/2 shares them). The handle is
// freed when the thread ends or when reuse is switched off.
void HttpKeepConnections(bool on);

// Quitting: StopHttpTransfers ends every exchange in flight at once (each
// fails as a transport failure, so a file being fetched is left as it was)
// and makes every later one fail at once, until ResumeHttpTransfers.
// Process-wide; any thread.
void StopHttpTransfers();
void ResumeHttpTransfers();
[[nodiscard]] bool HttpTransfersStopped();

// The certificate authorities https servers are checked against: a PEM file,
// or empty for the system's (the default). Process-wide; for catalogues of a
// private certificate authority, and the tests' own.
void SetHttpCaFile(const QString& file);

// The no-data time-out (90 s). Process-wide; tests shorten it.
[[nodiscard]] std::chrono::seconds HttpNoDataTimeout();
void SetHttpNoDataTimeout(std::chrono::seconds timeout);

} // namespace zarvelo
