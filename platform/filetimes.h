#pragma once

// File times for the web cache. The last-write time is the file's
// modification time. The document time (the time the server gave the cached
// document) is kept in the extended attribute "user.zarvelo.doctime" as
// milliseconds since 1970-01-01 UTC in decimal text, because Linux has no
// settable creation time. Where the filesystem keeps no user attributes the
// file's birth time (the time it was written, from statx) stands in for it,
// and failing that the document time cannot be read.
//
// Free functions without state, safe on any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace zarvelo::platform {

// The modification time, or nullopt when the file cannot be read.
[[nodiscard]] std::optional<QDateTime> FileLastWriteTime(const QString& path);
[[nodiscard]] bool SetFileLastWriteTime(const QString& path, const QDateTime& time);

// The document time as described above, or nullopt.
[[nodiscard]] std::optional<QDateTime> FileDocumentTime(const QString& path);
// Stores the document time on a file by name or on an open file descriptor.
// False when the filesystem keeps no user attributes (see the fallback above).
[[nodiscard]] bool SetFileDocumentTime(const QString& path, const QDateTime& time);
[[nodiscard]] bool SetFileDocumentTime(int fd, const QDateTime& time);

} // namespace zarvelo::platform
