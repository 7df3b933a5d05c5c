#pragma once

// Drives: the mounted filesystems of this machine, the stand-in for the
// logical drives of the original system. A drive is named by its mount point
// (its "root", ending in '/').
//
// Linux meaning (see the README, "Storage"): a drive is "fixed" when it is
// backed by a block device that is not removable and its filesystem is not a
// network, optical or pseudo filesystem. The "system drive" is the filesystem
// that holds the user's cache home ($XDG_CACHE_HOME, default ~/.cache).
// Free space is what statvfs reports as available to this user.
//
// Thread contract: a DriveList holds no state that changes; any thread.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace zarvelo::platform {

enum class DriveType { Fixed, Removable, Network, Optical, Other };

struct DriveEntry {
    QString root; // mount point, ending in '/'
    DriveType type = DriveType::Other;
    QString device; // "major:minor"
};

class DriveList {
public:
    virtual ~DriveList() = default;
    // Every drive once (a filesystem mounted twice counts at its first
    // mount point), in the order the system lists them.
    [[nodiscard]] virtual QList<DriveEntry> drives() const = 0;
    // Root of the drive that holds the cache home.
    [[nodiscard]] virtual QString systemDrive() const = 0;
    // The user's cache home, ending in '/': where the system drive keeps the
    // picture cache.
    [[nodiscard]] virtual QString systemCacheHome() const = 0;
    // Bytes available to this user on the drive with this root; -1 on failure.
    [[nodiscard]] virtual qint64 freeBytes(const QString& root) const = 0;
    [[nodiscard]] virtual bool folderExists(const QString& path) const = 0;
    // The write test: creates the folder (with missing parents) and removes it
    // again; true when both worked.
    [[nodiscard]] virtual bool createAndRemoveFolder(const QString& path) const = 0;
};

// The drives of this machine (from /proc/self/mountinfo).
[[nodiscard]] std::unique_ptr<DriveList> CreateSystemDriveList();

// Parses the text of /proc/self/mountinfo into drives, in file order, each
// filesystem once. isRemovable answers for a block device "major:minor" (or
// its device file when the filesystem shows an anonymous device number).
[[nodiscard]] QList<DriveEntry>
ParseMountInfo(const QByteArray& text, const std::function<bool(const QString&)>& isRemovable);

} // namespace zarvelo::platform
