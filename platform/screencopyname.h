#pragma once

// The names of the own copies of the screens after the first (the first
// screen's copy is the desktop copy, IsDesktopCopyName in paths.h).
//
// Thread contract: any thread (reads PicCacheDir).

#include <QString>

namespace zarvelo {

// True for "wallpaper-m<N>.bmp" or "wallpaper-m<N>-1.bmp" in PicCacheDir.
[[nodiscard]] bool IsScreenCopyName(const QString& path);

} // namespace zarvelo
