#include "platform/cachefolders.h"

#include "platform/paths.h"

namespace zarvelo::platform {

CacheBudget& PictureCache() {
    static CacheBudget cache(
        QStringLiteral("picture cache"),
        [] {
            return CacheTrimScope{PicCacheDir(), {ThumbDir()}, [](const QString& path) {
                                      return IsDesktopCopyName(path) || path == WallpaperFile();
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
