#pragma once

// Obtaining the pictures of a wallpaper record: GetWPFile builds the remote
// address and the local cache name of a picture variant and downloads it when
// it is not cached; for the desktop wallpaper it tries the sizes the server
// offers in their order of choice for the primary screen (SizeChoiceOrder). SetWPHistory and
// SetWPFavourite set a record's history and favourite flags and announce the
// change to the suite; they take the record's flags from the record files
// first (a record read back from them carries none).
//
// Local names built from server values (the record's source, the file name of
// an address) stay inside their cache folder: a separator, a control character
// or a "."/".." name cannot leave it.
//
// Every download counts towards the budget of its cache folder (the
// thumbnail cache for ThumbDir, the picture cache otherwise;
// platform/cachefolders.h), and a picture taken from the cache is marked used,
// so the least recently used pictures are the ones removed.
//
// Thread contract: any thread. GetWPFile blocks for its transfers, so the GUI
// thread calls it only for cached pictures or small ones; the wallpaper worker
// calls it for the wallpaper. A record's `resolutions` is read and written
// under the record's own lock. The screen size on a worker is the one last
// read on the GUI thread (wallpaper/screen.h). Notices are sent on the GUI
// thread: a worker hands them over and waits until they were sent.

#include "catalogue/wpunit.h"

#include <QString>

#include <cstdint>

namespace zarvelo {

enum TWPFileKind : uint8_t {
    wfThumb205 = 0,  // list thumbnail, "205_115_100"
    wfThumb422 = 1,  // large list cell, "422_242_100"
    wfView880 = 2,   // viewer page picture, "880_510_70"
    wfThumb79 = 3,   // viewer page strip, fetched as "79_58_100", named 79_44
    wfWallpaper = 4, // desktop wallpaper, size chosen for the screen
};

// True when the local file exists after the call. localPath is set whenever a
// local name could be built, also when the answer is false. The wallpaper
// variant is recorded in the history only when its picture was obtained.
[[nodiscard]] bool GetWPFile(TWP_Unit& record, QString& localPath, TWPFileKind kind);

// A record from the partner source "vexa77" (exact, case-sensitive).
[[nodiscard]] bool IsPartnerRecord(const TWP_Unit& record);
// The identity of a record as a wallpaper: id, or source + "_" + id.
[[nodiscard]] QString WallpaperKey(const TWP_Unit& record);

// Fills an empty `resolutions` from the record's own size.
void FillResolutions(TWP_Unit& record);
// The availability check of one wallpaper address: fetches it into
// localPath (the download is the check; a HEAD first would cost a round trip
// for every wallpaper). True when the picture is there; otherwise the size the
// address asks for is cut out of `resolutions` (partner and catalogue records
// alike), so it is not offered again, and the answer is false.
[[nodiscard]] bool DropFailedSize(TWP_Unit& record, const QString& address,
                                  const QString& localPath);
// The "W_H" size token of a sized address (see GetSizedUrl); empty when the
// address names no size.
[[nodiscard]] QString SizeTokenOfUrl(const TWP_Unit& record, const QString& address);

void SetWPHistory(TWP_Unit& record, bool value);
void SetWPFavourite(TWP_Unit& record, bool value);
// "移除" on the avatar list: clears the avatar flag with the history and
// favourite flags, and announces it once with the history notice (the lists
// of "我的壁纸" follow that notice).
void RemoveWPAvatar(TWP_Unit& record);

// One path segment made from a server value: '/', '\\' and control
// characters become '_', and "", "." and ".." get a leading '_'.
[[nodiscard]] QString SafeSegment(const QString& text);

} // namespace zarvelo
