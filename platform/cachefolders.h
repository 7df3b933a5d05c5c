#pragma once

// The size budgets of the program's cache folders, each a CacheBudget
// (platform/cachebudget.h) over the folder as the process-wide paths give it
// now:
//   - the picture cache: PicCacheDir without ThumbDir (wallpapers in the
//     screen's size, avatars). The desktop copies ("wallpaper",
//     "wallpaper-1" + extension) and WallpaperFile() are never removed;
//     budget [Main] PicCacheMB, kDefaultPictureCacheMB until the settings
//     give one;
//   - the thumbnail cache: ThumbDir (list, viewer and strip pictures);
//   - the web cache: WebCacheDir.
// The server skin folder is held to kServerSkinBudget by the skin pass
// itself (remote/srvskin.h). Files the user saves go to the temp path itself, outside
// every cache folder, and are never touched.
//
// Thread contract: any thread.

#include "platform/cachebudget.h"

namespace zarvelo::platform {

inline constexpr qint64 kMiB = 1024 * 1024;
inline constexpr qint64 kDefaultPictureCacheMB = 500;
inline constexpr qint64 kThumbnailCacheBudget = 200 * kMiB;
inline constexpr qint64 kWebCacheBudget = 50 * kMiB;
inline constexpr qint64 kServerSkinBudget = 64 * kMiB;

[[nodiscard]] CacheBudget& PictureCache();
[[nodiscard]] CacheBudget& ThumbnailCache();
[[nodiscard]] CacheBudget& WebCache();

// Walks the three caches now (start-up), each on its own thread.
void TrimCachesSoon();

} // namespace zarvelo::platform
