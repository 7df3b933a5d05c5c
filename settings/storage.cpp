/*
 * Picks and prepares where the program stores data: DataDir, and the picture cache root on a
 * chosen drive. ChooseDataDrive ranks drives through GetDriveFreeMB and a write test.
 * CacheRootOnDrive turns the chosen drive into a root, and SettleCacheRoot creates that root
 * through MakeFolder and the ownership check. Each function that takes a DriveList has an overload
 * that builds the system's list afresh on every call.
 */
#include "settings/storage.h"

#include "platform/debuglog.h"
#include "platform/ownfolder.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace zarvelo {

namespace {

// Both thresholds are in MiB, as GetDriveFreeMB returns them with megabytes set.
constexpr qint64 kLowFreeMB = 1000;
constexpr qint64 kSystemSpareMB = 5000;

// Clamps the -1 of an unusable drive to 0, so the comparisons below count it as having no free
// space.
qint64 FreeMBOrZero(const QString& drive, const platform::DriveList& drives) {
    return std::max<qint64>(GetDriveFreeMB(drive, true, drives), 0);
}

// The XDG base folders as this process sees them, each ending in '/'.
QStringList XdgBases() {
    QStringList bases;
    const std::pair<const char*, const char*> vars[] = {{"XDG_DATA_HOME", "/.local/share"},
                                                        {"XDG_CACHE_HOME", "/.cache"}};
    // An unset or relative variable falls back to the home folder: with home "/home/u" and
    // XDG_CACHE_HOME unset, the second base is "/home/u/.cache/".
    for (const auto& [var, fallback] : vars) {
        QString base = qEnvironmentVariable(var);
        if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
            base = QDir::homePath() + QLatin1String(fallback);
        }
        bases.append(WithTrailingSlash(QDir::cleanPath(base)));
    }
    return bases;
}

} // namespace

bool MakeFolder(const QString& folder) {
    // The trailing slash lets the prefix test match a base itself and folders under it, but not a
    // sibling such as "/home/u/.cachex".
    const QString clean = WithTrailingSlash(QDir::cleanPath(folder));
    for (const QString& base : XdgBases()) {
        // Only a base that is missing gets owner-only rights; an existing base keeps its rights.
        if (clean.startsWith(base) && !QFileInfo::exists(base) && QDir().mkpath(base)) {
            QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        }
    }
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

bool SettleCacheRoot(const QString& root) {
    // cleanPath drops the trailing slash, so absolutePath gives the folder holding root:
    // "/m/Zarvelo/" gives "/m".
    const QString parent = QFileInfo(QDir::cleanPath(root)).absolutePath();
    if (!QFileInfo(parent).isDir() && !MakeFolder(parent)) {
        platform::DebugLog(QStringLiteral("cache folder %1: cannot create its parent").arg(root));
        return false;
    }
    // The folders are made and checked in this order; the first one that is not the user's own
    // stops the loop, and later ones are never created.
    for (const QString& folder :
         {root, root + QStringLiteral("wpcache/"), root + QStringLiteral("wpcache/wpthumb/")}) {
        const platform::FolderCheck check = platform::MakeOwnFolder(folder);
        if (check != platform::FolderCheck::Own) {
            platform::DebugLog(QStringLiteral("cache folder %1 refused: it %2")
                                   .arg(folder, platform::FolderCheckText(check)));
            return false;
        }
    }
    return true;
}

void CreateDataDir() {
    using namespace std::chrono_literals;
    const QString dir = DataDir();
    if (dir.isEmpty() || QFileInfo(dir).isDir()) {
        return;
    }
    // The second try resolves a relative DataDir against the current folder.
    if (!MakeFolder(dir) && !MakeFolder(QFileInfo(dir).absoluteFilePath())) {
        platform::DebugLog(QStringLiteral("cannot create the data folder %1").arg(dir));
    }
    std::this_thread::sleep_for(10ms);
}

qint64 GetDriveFreeMB(const QString& drive, bool megabytes, const platform::DriveList& drives) {
    if (!QDir::isAbsolutePath(drive) || !drives.folderExists(drive)) {
        return -1;
    }
    const qint64 bytes = drives.freeBytes(drive);
    // A negative count passes through as the failure value; otherwise the division truncates, so
    // 1610612736 bytes gives 1536.
    if (bytes < 0 || !megabytes) {
        return bytes;
    }
    return bytes / 1024 / 1024;
}

qint64 GetDriveFreeMB(const QString& drive, bool megabytes) {
    return GetDriveFreeMB(drive, megabytes, *platform::CreateSystemDriveList());
}

QString ChooseDataDrive(const platform::DriveList& drives) {
    const QString system = drives.systemDrive();
    QString best = system;
    qint64 bestFree = 0;
    // bestFree starting at 0 means a drive with no free space or a failed query never wins.
    for (const platform::DriveEntry& d : drives.drives()) {
        if (d.type != platform::DriveType::Fixed || !drives.folderExists(d.root)) {
            continue;
        }
        const qint64 free = GetDriveFreeMB(d.root, true, drives);
        // The strict comparison keeps the earlier of two equal drives; the system drive is never a
        // candidate here, only the starting fallback.
        if (free <= bestFree || d.root == system) {
            continue;
        }
        if (!drives.createAndRemoveFolder(d.root + QLatin1String(kWriteTestFolder))) {
            platform::DebugLog(QStringLiteral("drive %1 failed the write test").arg(d.root));
            continue;
        }
        best = d.root;
        bestFree = free;
    }
    // Example: best drive 800 MB free and system 6000 MB free gives the system drive; with the
    // system at 4000 MB, the 800 MB drive stays.
    if (FreeMBOrZero(best, drives) < kLowFreeMB && FreeMBOrZero(system, drives) > kSystemSpareMB) {
        best = system;
    }
    return best;
}

QString ChooseDataDrive() {
    return ChooseDataDrive(*platform::CreateSystemDriveList());
}

QString CacheRootOnDrive(const QString& drive, const platform::DriveList& drives) {
    // The system drive's cache goes under its cache home, not under its mount point.
    if (drive == drives.systemDrive()) {
        return WithTrailingSlash(drives.systemCacheHome()) + QStringLiteral("Zarvelo/");
    }
    return WithTrailingSlash(drive) + QStringLiteral("Zarvelo/");
}

} // namespace zarvelo
