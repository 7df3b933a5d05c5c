#include "wallpaper/desktopwallpaper.h"

#include "imaging/bmpwriter.h"
#include "imaging/pictype.h"
#include "platform/cachefolders.h"
#include "platform/debuglog.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <atomic>
#include <mutex>

namespace zarvelo {

namespace {
std::mutex desktopLock;
std::mutex serviceLock;
std::unique_ptr<platform::DesktopBackground> service;

std::atomic<bool> busy{false};

// Clears the busy flag however the apply ends.
class BusyGuard {
public:
    BusyGuard() : owned_(!busy.exchange(true)) {}
    ~BusyGuard() {
        if (owned_) {
            busy.store(false);
        }
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    [[nodiscard]] bool owned() const { return owned_; }

private:
    bool owned_;
};

QString DesktopCopyName(const QString& ext, const QString& shown) {
    const QString primary = PicCacheDir() + QStringLiteral("wallpaper") + ext;
    const bool primaryInUse =
        shown == primary || (WallpaperFile() == primary && QFileInfo::exists(primary));
    return primaryInUse ? PicCacheDir() + QStringLiteral("wallpaper-1") + ext : primary;
}
} // namespace

std::unique_lock<std::mutex> LockDesktop() {
    return std::unique_lock(desktopLock);
}

void SetDesktopBackgroundService(std::unique_ptr<platform::DesktopBackground> next) {
    std::lock_guard guard(serviceLock);
    service = std::move(next);
}

platform::DesktopBackground& DesktopBackgroundService() {
    std::lock_guard guard(serviceLock);
    if (!service) {
        service = platform::CreateDesktopBackground();
    }
    return *service;
}

std::optional<PreparedWallpaper> PrepareWallpaperCopy(const QString& source) {
    if (!QFileInfo(source).isFile()) {
        platform::DebugLog(QStringLiteral("wallpaper: no picture file %1").arg(source));
        return std::nullopt;
    }
    const TPicType type = GetPicType(source);
    const bool convert = type == ptGIF || type == ptPNG;
    PreparedWallpaper prepared{QString(), convert ? QStringLiteral(".bmp") : GetPicTypeExt(type)};

    QDir().mkpath(PicCacheDir());
    // A unique staged name: several workers may prepare at once.
    QTemporaryFile staged(PicCacheDir() + QStringLiteral(".wallpaper-XXXXXX") + prepared.ext);
    staged.setAutoRemove(false);
    if (!staged.open()) {
        platform::DebugLog(
            QStringLiteral("wallpaper: cannot create a file in %1").arg(PicCacheDir()));
        return std::nullopt;
    }
    prepared.staged = staged.fileName();

    bool done = false;
    if (convert) {
        // Decoded and written straight into the staged file: it is renamed into
        // place when applied, so it needs no durable write of its own (a synced
        // write costs more than the decoding).
        QImageReader reader(source);
        reader.setAutoTransform(false);
        const QImage image = reader.read();
        done = !image.isNull() && WriteBmp32(image, staged) && staged.flush();
        if (!done) {
            platform::DebugLog(
                QStringLiteral("wallpaper: converting %1 failed: %2")
                    .arg(source, image.isNull() ? reader.errorString() : staged.errorString()));
        }
        staged.close();
    } else {
        staged.close();
        QFile::remove(prepared.staged);
        done = QFile::copy(source, prepared.staged);
        if (!done) {
            platform::DebugLog(QStringLiteral("wallpaper: copying %1 failed").arg(source));
        }
    }
    if (!done) {
        QFile::remove(prepared.staged);
        return std::nullopt;
    }
    // The copy replaces the previous one once applied; until then both count.
    platform::PictureCache().noteWrite(QFileInfo(prepared.staged).size());
    return prepared;
}

bool ApplyWallpaperCopy(const PreparedWallpaper& prepared) {
    const BusyGuard guard;
    if (!guard.owned()) {
        platform::DebugLog(QStringLiteral("wallpaper: an apply is running; dropped"));
        QFile::remove(prepared.staged);
        return false;
    }
    platform::DesktopBackground& desktop = DesktopBackgroundService();
    const QString previous = WallpaperFile();
    const QString target = DesktopCopyName(prepared.ext, desktop.CurrentPicture());
    QFile::remove(target);
    if (!QFile::rename(prepared.staged, target)) {
        platform::DebugLog(QStringLiteral("wallpaper: cannot write %1").arg(target));
        QFile::remove(prepared.staged);
        return false;
    }
    if (!desktop.SetPicture(target)) {
        platform::DebugLog(QStringLiteral("wallpaper: the desktop (%1) does not show %2")
                               .arg(desktop.Name(), target));
        QFile::remove(target);
        return false;
    }
    SetWallpaperFile(target);
    if (previous != target) {
        QFile::remove(previous);
    }
    return true;
}

bool SetDesktopWallpaper(const QString& file) {
    if (busy.load()) {
        platform::DebugLog(QStringLiteral("wallpaper: an apply is running; dropped"));
        return false;
    }
    const auto prepared = PrepareWallpaperCopy(file);
    return prepared && ApplyWallpaperCopy(*prepared);
}

QString GetDesktopWallpaper() {
    return DesktopBackgroundService().CurrentPicture();
}

bool IsOwnWallpaperShown() {
    const QString shown = GetDesktopWallpaper();
    if (shown.isEmpty()) {
        return false;
    }
    if (shown == WallpaperFile()) {
        return true;
    }
    if (!IsDesktopCopyName(shown) || !QFileInfo(shown).isFile()) {
        return false;
    }
    SetWallpaperFile(shown);
    return true;
}

} // namespace zarvelo
