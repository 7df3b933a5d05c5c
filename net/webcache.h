#pragma once

// The web cache: catalogue documents and pages kept as files in WebCacheDir(),
// each named by the SHA-256 of its whole address, so no server can make one
// address's entry stand for another's. The state lives in the files
// themselves: the last-write time is the time of the download or of the last
// reuse (or check), the document time the server gave (Last-Modified, else
// Date) is kept with the file (platform/filetimes.h). No index file.
//
// Catalogue documents (GetCachedStream) are reused without network access for
// HtmlKeepMin() minutes after their last write; after that a HEAD request
// tells whether the server has a newer document, and the copy is kept when the
// server cannot be reached. Pages (GetCachedFile) are reused for 60 seconds.
// The folder is held to its budget (platform/cachefolders.h): every stored
// file is noted, and a reused page is marked used.
//
// Thread contract: every function may run on any thread, at the same time as
// any other. Cache files are replaced atomically, so two fetches of one
// address at once write the file twice and a reader never sees half a file.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zarvelo {

// Minutes a cached catalogue document stays fresh: 300 until the server's
// setting replaces it. Process-wide.
[[nodiscard]] qint64 HtmlKeepMin();
void SetHtmlKeepMin(qint64 minutes);

// Seconds a cached page stays fresh.
inline constexpr qint64 kPageKeepSeconds = 60;

// The 64 upper-case hexadecimal digits of the SHA-256 of the address's UTF-8
// bytes.
[[nodiscard]] QString GetCacheName(const QString& url);

// A catalogue document through the cache: its bytes (possibly empty), or
// nullopt (nil) when it could not be fetched and no fresh copy was kept, or
// when a gzip body failed its checks. Without a WebCacheDir() the document is
// fetched and nothing is stored.
[[nodiscard]] std::optional<QByteArray> GetCachedStream(const QString& url);

// A page through the cache: the path of its cache file, whether or not a
// download succeeded (callers test that the file exists); empty when
// WebCacheDir() is not set.
[[nodiscard]] QString GetCachedFile(const QString& url);

} // namespace zarvelo
