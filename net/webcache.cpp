#include "net/webcache.h"

#include "net/http.h"
#include "platform/cachefolders.h"
#include "platform/cachetrim.h"
#include "platform/debuglog.h"
#include "platform/filetimes.h"
#include "platform/paths.h"
#include "platform/stagedfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <limits>

namespace zarvelo {

namespace {

std::atomic<qint64> g_htmlKeepMin{300};

void CacheLog(const QString& line) {
    platform::DebugLog(QStringLiteral("webcache: ") + line);
}

QDateTime Now() {
    return QDateTime::currentDateTimeUtc();
}

// lastWrite + minutes, saturating for the very large values a server may send.
QDateTime Expiry(const QDateTime& lastWrite, qint64 minutes) {
    constexpr qint64 kMaxMinutes = qint64(1) << 40; // beyond any real date
    if (minutes > kMaxMinutes) {
        return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 2, Qt::UTC);
    }
    return lastWrite.addSecs(std::max<qint64>(minutes, -kMaxMinutes) * 60);
}

// The cache folder, created when missing; empty when no cache folder is set.
QString CacheFolder() {
    const QString dir = WebCacheDir();
    if (!dir.isEmpty() && !QDir(dir).exists() && !QDir().mkpath(dir)) {
        CacheLog(QStringLiteral("cannot create %1").arg(dir));
    }
    return dir;
}

// Replaces the cache file with bytes, with the document time when one is
// known; failures are logged and otherwise ignored.
void Store(const QString& path, const QByteArray& bytes, const QDateTime& documentTime) {
    platform::StagedFile file(path);
    if (!file.open() || file.device().write(bytes) != bytes.size()) {
        CacheLog(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    if (documentTime.isValid() &&
        !platform::SetFileDocumentTime(file.device().handle(), documentTime)) {
        CacheLog(QStringLiteral("no document time kept for %1").arg(path));
    }
    if (!file.commit()) {
        CacheLog(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    platform::WebCache().noteWrite(bytes.size());
}

HttpStreamResult Download(const QString& url, const QString& path) {
    HttpStreamResult result = HttpGetStream(url, true);
    if (result.stream && !result.stream->isEmpty() && !path.isEmpty()) {
        Store(path, *result.stream, DocumentDateTime(result.header));
    }
    return result;
}

std::optional<QByteArray> ReadCacheFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// Downloads a page without compression into its cache file when it has bytes.
void DownloadPage(const QString& url, const QString& path) {
    const HttpStreamResult result = HttpGetStream(url, false);
    if (result.stream && !result.stream->isEmpty()) {
        Store(path, *result.stream, QDateTime());
    }
}

} // namespace

qint64 HtmlKeepMin() {
    return g_htmlKeepMin.load();
}
void SetHtmlKeepMin(qint64 minutes) {
    g_htmlKeepMin.store(minutes);
}

QString GetCacheName(const QString& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

std::optional<QByteArray> GetCachedStream(const QString& url) {
    const QString dir = CacheFolder();
    if (dir.isEmpty()) {
        return HttpGetStream(url, true).stream;
    }
    const QString path = dir + GetCacheName(url);
    const std::optional<QDateTime> lastWrite = platform::FileLastWriteTime(path);
    if (!lastWrite) {
        return Download(url, path).stream;
    }
    if (Expiry(*lastWrite, HtmlKeepMin()) < Now()) {
        // Stale: ask the server whether it has a newer document. A failed HEAD
        // gives no document time and the copy is kept.
        const QDateTime serverTime = DocumentDateTime(HttpHeadText(url));
        const QDateTime stored = platform::FileDocumentTime(path).value_or(QDateTime());
        if (serverTime.isValid() && (!stored.isValid() || stored < serverTime)) {
            HttpStreamResult result = Download(url, path);
            if (result.hasError()) {
                result = Download(url, path); // one more attempt; its error goes on
            }
            return result.stream;
        }
    }
    // Reuse. A copy that cannot be read is fetched again.
    if (!platform::SetFileLastWriteTime(path, Now())) {
        CacheLog(QStringLiteral("cannot touch %1").arg(path));
    }
    if (std::optional<QByteArray> bytes = ReadCacheFile(path)) {
        return bytes;
    }
    return Download(url, path).stream;
}

QString GetCachedFile(const QString& url) {
    const QString dir = CacheFolder();
    if (dir.isEmpty()) {
        return {};
    }
    const QString path = dir + GetCacheName(url);
    const std::optional<QDateTime> lastWrite = platform::FileLastWriteTime(path);
    const QDateTime now = Now();
    if (!lastWrite) {
        DownloadPage(url, path);
    } else if (lastWrite->secsTo(now) > kPageKeepSeconds) {
        const QDateTime serverTime = DocumentDateTime(HttpHeadText(url));
        if (serverTime.isValid() && *lastWrite < serverTime) {
            DownloadPage(url, path);
        } else if (!platform::SetFileLastWriteTime(path, now)) {
            CacheLog(QStringLiteral("cannot touch %1").arg(path));
        }
    } else {
        platform::MarkFileUsed(path);
    }
    return path;
}

} // namespace zarvelo
