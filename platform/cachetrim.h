#pragma once

// Keeping a cache folder within a size budget: a walk over the folder that
// adds up the disk space its files and folders take (allocated blocks, so a
// flood of tiny files counts for what it costs) and, when that is over the
// budget, removes files in the order of their last use until they take no
// more than a lower target. A file's last use is the later of its access and
// modification times; MarkFileUsed sets the access time when the program
// reuses a cached file (explicitly, so mount options such as noatime do not
// matter). The walk never follows a link. Folders emptied and not changed for
// a minute are removed too.
//
// Free functions without state. Thread contract: any thread; several
// processes may trim one folder at once (a file already gone is skipped).

#include <QString>
#include <QStringList>

#include <functional>

namespace zarvelo::platform {

struct CacheTrimScope {
    QString folder;          // ends in '/'
    QStringList skipFolders; // folders (ending in '/') inside it that are not walked
    // Files counted but never removed; may be empty.
    std::function<bool(const QString& path)> keep;
};

struct CacheTrimResult {
    qint64 bytesBefore = 0; // disk use found by the walk
    qint64 bytesAfter = 0;  // what is left
    int removed = 0;        // files removed
};

// The files and folders under scope.folder take bytesBefore. When that is
// above budget, the least recently used files are removed until at most
// target is left; files the scope keeps, the most recently used file, and
// files whose names IsStagedFileName accepts (a transfer may be writing them)
// are never removed.
CacheTrimResult TrimCacheFolder(const CacheTrimScope& scope, qint64 budget, qint64 target);

// Records that the program has just used this cached file.
void MarkFileUsed(const QString& path);

} // namespace zarvelo::platform
