#pragma once

// Storage locations beyond the fixed paths of paths.h: creating DataDir and
// choosing the drive of the picture cache.
//
// Drives on Linux are mounted filesystems named by their mount point
// (platform/drives.h). The picture cache goes to "<mount point>/Zarvelo/" of
// the chosen drive, or to "$XDG_CACHE_HOME/Zarvelo/" when the chosen drive is
// the system drive (the one holding the cache home).
//
// Thread contract: GUI thread (the write test creates and removes folders).

#include "platform/drives.h"

#include <QString>

namespace zarvelo {

// The folder of the write test, created in the root of each candidate drive.
inline constexpr const char* kWriteTestFolder = "DERUV_Write_Test";

// Creates a folder with its missing parents. When the folder lies under
// $XDG_DATA_HOME or $XDG_CACHE_HOME and that base folder is missing, the base
// is created first with mode 0700. True when the folder exists afterwards.
bool MakeFolder(const QString& folder);

// Makes root the picture cache root (ending in '/'): creates its missing
// parents as MakeFolder does, then the root and its "wpcache/" and
// "wpcache/wpthumb/" with mode 0700 where missing, and checks each with lstat
// (platform/ownfolder.h): a real folder, not a link, of this user, that no
// one else may write into. Nothing is followed that another user could have
// planted. False (the reason logged) when any of them fails.
[[nodiscard]] bool SettleCacheRoot(const QString& root);

// Creates DataDir with its parents when missing (then, failing that, its
// fully expanded form), then waits 10 ms. Failure is logged only.
void CreateDataDir();

// The root of the writable fixed drive, other than the system drive, with the
// most free space (a tie keeps the drive listed first); the system drive when
// there is none, or when the best one has less than 1000 MB free while the
// system drive has more than 5000 MB free.
[[nodiscard]] QString ChooseDataDrive(const platform::DriveList& drives);
[[nodiscard]] QString ChooseDataDrive();

// Where the picture cache goes on this drive (see the top of this file).
[[nodiscard]] QString CacheRootOnDrive(const QString& drive, const platform::DriveList& drives);

// Free space available to this user on the filesystem of the folder `drive`
// (a mount point, or any absolute folder on it); divided by 1024 twice when
// megabytes is set. -1 when drive is not an absolute path, the folder does
// not exist, or the query fails.
[[nodiscard]] qint64 GetDriveFreeMB(const QString& drive, bool megabytes,
                                    const platform::DriveList& drives);
[[nodiscard]] qint64 GetDriveFreeMB(const QString& drive, bool megabytes);

} // namespace zarvelo
