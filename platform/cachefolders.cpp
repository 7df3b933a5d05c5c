#include "platform/cachefolders.h"

#include "platform/paths.h"

namespace zarvelo::platform {

namespace {

// A desktop copy being prepared (".wallpaper-XXXXXX<ext>"): an apply is
// about to give it its name. Stale ones go with the start-up sweep.
bool IsStagedDesktopCopy(const QString& path) {
    return path.startsWith(PicCacheDir() + QStringLiteral(".wallpaper-")) &&
           !path.mid(PicCacheDir().size()).contains(QLatin1Char('/'));
}

} // namespace

CacheBudget& PictureCache() {
    static CacheBudget cache(
        QStringLiteral("picture cache"),
        [] {
            return CacheTrimScope{PicCacheDir(), {ThumbDir()}, [](const QString& path) {
                                      return IsDesktopCopyName(path) || path == WallpaperFile() ||
                                             IsStagedDesktopCopy(path);
                                  }};
        },
        kDefaultPictureCacheMB * kMiB);
    return cache;
}

CacheBudget& ThumbnailCache() {
    static CacheBudget cache(
        QStringLiteral("thumbnail cache"),
        [] {
            return CacheTrimScope{ThumbDir(), {}, {}};
        },
        kThumbnailCacheBudget);
    return cache;
}

CacheBudget& WebCache() {
    static CacheBudget cache(
        QStringLiteral("web cache"),
        [] {
            return CacheTrimScope{WebCacheDir(), {}, {}};
        },
        kWebCacheBudget);
    return cache;
}

void TrimCachesSoon() {
    PictureCache().trimSoon();
    ThumbnailCache().trimSoon();
    WebCache().trimSoon();
}

} // namespace zarvelo::platform
