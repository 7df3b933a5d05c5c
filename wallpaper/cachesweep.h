#pragma once

// Clearing the leftovers of interrupted runs from the cache folders. A
// download goes to a temporary "<name>.zvpart-XXXXXX" beside its file
// (platform/stagedfile.h) and is renamed into place when complete; a desktop
// copy is staged as ".wallpaper-XXXXXX<ext>" in PicCacheDir. A crash or a
// killed process leaves those files behind for good, so they are removed once
// they are older than a day (a younger one may belong to a transfer that is
// still running, in this process or another). Only these names of the
// program's own are ever removed: any other file stays, whatever its name.
//
// Thread contract: RemoveStaleTempFiles on any thread (a worker: it walks the
// whole folder tree); SweepCacheFolders on the GUI thread.

#include <QDateTime>
#include <QString>

#include <chrono>

namespace zarvelo {

inline constexpr std::chrono::hours kStaleTempAge{24};

// True for the name of such a temporary file.
[[nodiscard]] bool IsTempFileName(const QString& name);
// Removes the temporary files under folder (and its subfolders) last written
// more than maxAge before now; answers how many were removed.
int RemoveStaleTempFiles(const QString& folder, std::chrono::seconds maxAge,
                         const QDateTime& now = QDateTime::currentDateTimeUtc());
// Starts the sweep of the picture cache and the web cache on a wallpaper
// worker, for files older than kStaleTempAge, and a walk of every cache
// against its budget (platform/cachefolders.h). Called when the cache folder
// is settled at start-up.
void SweepCacheFolders();

} // namespace zarvelo
