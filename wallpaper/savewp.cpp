/*
 * Saves a wallpaper. SaveWPFile, on the GUI thread, creates the event object, starts the screen
 * watcher and hands the record and save folder to a worker. The worker obtains the picture with
 * GetWPFile and copies it under SavedFileName. It then posts the outcome to the GUI thread, which
 * selects the file or calls the failure handler and emits saveFinished.
 */
#include "wallpaper/savewp.h"

#include "imaging/pictype.h"
#include "platform/debuglog.h"
#include "platform/filemanager.h"
#include "platform/guidispatch.h"
#include "platform/paths.h"
#include "wallpaper/guithread.h"
#include "wallpaper/screen.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>

#include <mutex>

namespace zarvelo {

namespace {
// Guards failedHandler, which SetSaveFailedHandler replaces while posted save results read it.
std::mutex handlerLock;
SaveFailedHandler failedHandler;

// The handler is copied under the lock and called outside it, so a handler that calls
// SetSaveFailedHandler does not deadlock.
void SaveFailed() {
    const QString text = QCoreApplication::translate("TSaveWP", kSaveFailedText);
    platform::DebugLog(QStringLiteral("save: ") + text);
    SaveFailedHandler handler;
    {
        std::lock_guard guard(handlerLock);
        handler = failedHandler;
    }
    if (handler) {
        handler(text);
    }
}

void SaveOnWorker(const TWP_UnitPtr& record, const QString& folder) {
    QString cached;
    // When the picture cannot be obtained, nothing is copied and saveFinished carries an empty
    // target with no failure message.
    if (!GetWPFile(*record, cached, wfWallpaper)) {
        platform::RunOnGuiThread(
            [] { Q_EMIT WallpaperEvents::instance()->saveFinished(QString(), false); });
        return;
    }
    const QString target = folder + SavedFileName(*record, cached);
    // A failed mkpath is only logged; the copy is still tried, and a failed save is reported
    // below.
    if (!QDir().mkpath(folder)) {
        platform::DebugLog(QStringLiteral("save: the folder cannot be made: ") + folder);
    }
    // QFile::copy does not overwrite, so an earlier file under the same name is removed first.
    QFile::remove(target);
    const bool copied = QFile::copy(cached, target);
    platform::RunOnGuiThread([&] {
        // Saved needs both the copy's result and the file on disk.
        const bool saved = copied && QFileInfo::exists(target);
        if (saved) {
            SelectInExplorer(target);
        } else {
            SaveFailed();
        }
        Q_EMIT WallpaperEvents::instance()->saveFinished(target, saved);
    });
}
} // namespace

void SetSaveFailedHandler(SaveFailedHandler handler) {
    std::lock_guard guard(handlerLock);
    failedHandler = std::move(handler);
}

// Cached "a.jpg" of record 42 gives "42.jpg", or "vexa_42.jpg" with source "vexa".
// "a.jpg_1920_1080" and a name without a dot both take the extension of the picture's detected
// type.
QString SavedFileName(const TWP_Unit& record, const QString& cachedFile) {
    const QString name = QFileInfo(cachedFile).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot < 0 ? QString() : name.mid(dot);
    // Partner pictures are cached as "<name>.jpg_<W>_<H>": such a tail is no
    // extension, so the picture's real type names the file instead.
    static const QRegularExpression plainExt(QStringLiteral("^\\.[A-Za-z0-9]{1,5}$"));
    if (!plainExt.match(ext).hasMatch()) {
        ext = GetPicTypeExt(GetPicType(cachedFile));
    }
    const QString id = QString::number(record.id);
    return (record.source.isEmpty() ? id : SafeSegment(record.source) + QLatin1Char('_') + id) +
           ext;
}

// A null record ends the call with no event. The event object and the folder are made here, on the
// GUI thread, before the worker runs.
void SaveWPFile(const TWP_UnitPtr& record) {
    if (!record) {
        return;
    }
    (void)WallpaperEvents::instance();
    WatchPrimaryScreen(); // the worker reads the screen's size
    const QString folder = SaveFolder();
    WallpaperWorkers().start([record, folder] { SaveOnWorker(record, folder); });
}

QString SaveFolder() {
    return PicturesDir() + QStringLiteral("Zarvelo/");
}

void SelectInExplorer(const QString& path) {
    (void)WallpaperEvents::instance();
    // Only a Failed result raises showInFolderFailed. The callback holds its own copy of the path.
    platform::ShowItemInFileManager(path, [path](platform::ShowItemResult result) {
        if (result == platform::ShowItemResult::Failed) {
            Q_EMIT WallpaperEvents::instance()->showInFolderFailed(path);
        }
    });
}

} // namespace zarvelo
