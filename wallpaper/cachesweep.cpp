/*
 * Removes the leftover temporary files of interrupted runs from the cache folders. IsTempFileName
 * decides which names qualify, RemoveStaleTempFiles deletes those older than a cutoff under a
 * folder tree, and SweepCacheFolders runs that walk over the picture and web caches on a wallpaper
 * worker.
 */
#include "wallpaper/cachesweep.h"

#include "platform/cachefolders.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/stagedfile.h"
#include "wallpaper/guithread.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>

namespace zarvelo {

bool IsTempFileName(const QString& name) {
    // Six letters or digits after ".wallpaper-", then an optional extension such as ".bmp".
    static const QRegularExpression staged(
        QStringLiteral("^\\.wallpaper-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]+)?$"));
    return platform::IsStagedFileName(name) || staged.match(name).hasMatch();
}

int RemoveStaleTempFiles(const QString& folder, std::chrono::seconds maxAge, const QDateTime& now) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return 0;
    }
    // With maxAge 24h and now at noon, the limit is noon the day before; a file modified exactly
    // then is kept.
    const QDateTime limit = now.addSecs(-maxAge.count());
    int removed = 0;
    // Hidden is needed because the staged names start with a dot; NoSymLinks leaves symbolic links
    // out.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!IsTempFileName(info.fileName()) || info.lastModified() >= limit) {
            continue;
        }
        if (QFile::remove(info.filePath())) {
            ++removed;
        } else {
            platform::DebugLog(
                QStringLiteral("cache: cannot remove the stale file %1").arg(info.filePath()));
        }
    }
    return removed;
}

void SweepCacheFolders() {
    // The folder paths are read here and copied into the worker's lambda.
    const QStringList folders{PicCacheDir(), WebCacheDir()};
    platform::TrimCachesSoon();
    WallpaperWorkers().start([folders] {
        for (const QString& folder : folders) {
            if (const int removed = RemoveStaleTempFiles(folder, kStaleTempAge)) {
                platform::DebugLog(QStringLiteral("cache: removed %1 stale temporary files in %2")
                                       .arg(removed)
                                       .arg(folder));
            }
        }
    });
}

} // namespace zarvelo
