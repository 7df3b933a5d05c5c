#include "wallpaper/desktopwallpaper.h"

#include "imaging/bmpwriter.h"
#include "imaging/pictype.h"
#include "platform/cachefolders.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/screencopyname.h"
#include "wallpaper/screenlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <atomic>
#include <functional>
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

namespace {
// The name of screen index's own copy (index ≥ 1; the first screen takes the
// desktop copy's name): alternates like the desktop copy so that the desktop
// sees a new path at every apply.
QString ScreenCopyName(int index) {
    const QString base = PicCacheDir() + QStringLiteral("wallpaper-m%1").arg(index);
    const QString ext = QStringLiteral(".bmp");
    return QFileInfo::exists(base + ext) ? base + QStringLiteral("-1") + ext : base + ext;
}

// Writes image as a staged BMP copy.
std::optional<PreparedWallpaper> StageImage(const QImage& image) {
    QDir().mkpath(PicCacheDir());
    QTemporaryFile staged(PicCacheDir() + QStringLiteral(".wallpaper-XXXXXX.bmp"));
    staged.setAutoRemove(false);
    if (image.isNull() || !staged.open()) {
        return std::nullopt;
    }
    if (!WriteBmp32(image, staged) || !staged.flush()) {
        platform::DebugLog(QStringLiteral("wallpaper: writing %1 failed").arg(staged.fileName()));
        staged.close();
        QFile::remove(staged.fileName());
        return std::nullopt;
    }
    staged.close();
    return PreparedWallpaper{staged.fileName(), QStringLiteral(".bmp")};
}

// Renames the staged copy into place and lets tell show it (with the copies
// of the other screens, already in place); records it when the desktop took
// it. The extra copies are removed again when the desktop did not take them;
// when it did, every other screen copy goes (those of the apply before, and
// of screens since removed).
bool ApplyPrepared(const PreparedWallpaper& prepared,
                   const std::function<bool(platform::DesktopBackground&, const QString&)>& tell,
                   const QStringList& extras = {}) {
    const BusyGuard guard;
    const auto removeAll = [](const QStringList& files) {
        for (const QString& file : files) {
            QFile::remove(file);
        }
    };
    if (!guard.owned()) {
        platform::DebugLog(QStringLiteral("wallpaper: an apply is running; dropped"));
        QFile::remove(prepared.staged);
        removeAll(extras);
        return false;
    }
    platform::DesktopBackground& desktop = DesktopBackgroundService();
    const QString previous = WallpaperFile();
    const QString target = DesktopCopyName(prepared.ext, desktop.CurrentPicture());
    QFile::remove(target);
    if (!QFile::rename(prepared.staged, target)) {
        platform::DebugLog(QStringLiteral("wallpaper: cannot write %1").arg(target));
        QFile::remove(prepared.staged);
        removeAll(extras);
        return false;
    }
    if (!tell(desktop, target)) {
        platform::DebugLog(QStringLiteral("wallpaper: the desktop (%1) does not show %2")
                               .arg(desktop.Name(), target));
        QFile::remove(target);
        removeAll(extras);
        return false;
    }
    SetWallpaperFile(target);
    if (previous != target) {
        QFile::remove(previous);
    }
    const QDir cache(PicCacheDir());
    for (const QString& name : cache.entryList({QStringLiteral("wallpaper-m*")}, QDir::Files)) {
        const QString file = cache.filePath(name);
        if (IsScreenCopyName(file) && !extras.contains(file)) {
            QFile::remove(file);
        }
    }
    return true;
}
} // namespace

bool ApplyWallpaperCopy(const PreparedWallpaper& prepared) {
    return ApplyPrepared(prepared, [](platform::DesktopBackground& desktop, const QString& path) {
        return desktop.SetPicture(path);
    });
}

bool SetDesktopWallpaperOnScreens(const QString& file, const std::vector<ScreenArea>& screens) {
    return SetDesktopWallpapersOnScreens({file}, screens);
}

bool SetDesktopWallpapersOnScreens(const QStringList& files,
                                   const std::vector<ScreenArea>& screens) {
    if (files.isEmpty()) {
        return false;
    }
    const platform::MonitorLayout layout = DesktopBackgroundService().Layout();
    if (screens.size() < 2 || layout == platform::MonitorLayout::OnePicture) {
        return SetDesktopWallpaper(files.front());
    }
    if (busy.load()) {
        platform::DebugLog(QStringLiteral("wallpaper: an apply is running; dropped"));
        return false;
    }
    // Each file read once, however many screens show it.
    std::vector<QImage> sources;
    for (qsizetype i = 0; i < files.size() && i < qsizetype(screens.size()); ++i) {
        const qsizetype same = files.indexOf(files[i]);
        if (same < i) {
            sources.push_back(sources[size_t(same)]);
            continue;
        }
        QImageReader reader(files[i]);
        reader.setAutoTransform(false);
        sources.push_back(reader.read());
        if (sources.back().isNull()) {
            platform::DebugLog(QStringLiteral("wallpaper: cannot read %1: %2")
                                   .arg(files[i], reader.errorString()));
            return false;
        }
    }
    const auto sourceOf = [&sources](size_t screen) -> const QImage& {
        return sources[screen < sources.size() ? screen : 0];
    };
    if (layout == platform::MonitorLayout::Spanned) {
        const auto prepared = StageImage(ComposeSpanned(sources, screens));
        return prepared && ApplyPrepared(*prepared, [](platform::DesktopBackground& desktop,
                                                       const QString& path) {
                   return desktop.SetSpannedPicture(path);
               });
    }
    // Each screen its own copy at its size; the first screen's is the desktop
    // copy that WallpaperFile names.
    const auto first = StageImage(PictureForScreen(sourceOf(0), screens.front().pixels.size()));
    if (!first) {
        return false;
    }
    std::vector<platform::MonitorPicture> pictures{
        {screens.front().name, QString(), screens.front().origin}};
    QStringList extras;
    for (size_t i = 1; i < screens.size(); ++i) {
        const QString target = ScreenCopyName(static_cast<int>(i));
        const auto copy = StageImage(PictureForScreen(sourceOf(i), screens[i].pixels.size()));
        if (!copy || !QFile::rename(copy->staged, target)) {
            if (copy) {
                QFile::remove(copy->staged);
            }
            QFile::remove(first->staged);
            for (const QString& extra : extras) {
                QFile::remove(extra);
            }
            return false;
        }
        extras << target;
        pictures.push_back({screens[i].name, target, screens[i].origin});
    }
    return ApplyPrepared(
        *first,
        [&pictures](platform::DesktopBackground& desktop, const QString& path) {
            pictures.front().path = path;
            return desktop.SetMonitorPictures(pictures);
        },
        extras);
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
    if (IsScreenCopyName(shown) && QFileInfo(shown).isFile()) {
        // The desktop names another screen's copy first; the first screen's
        // copy is the one recorded.
        return QFileInfo(WallpaperFile()).isFile();
    }
    if (!IsDesktopCopyName(shown) || !QFileInfo(shown).isFile()) {
        return false;
    }
    SetWallpaperFile(shown);
    return true;
}

} // namespace zarvelo
