#pragma once

// Applying a picture file as the desktop background through the desktop
// background service (platform/desktopbackground.h).
//
// The desktop copy lives in PicCacheDir as "wallpaper" + the extension of the
// picture's real type (GIF and PNG are converted to ".bmp"; a type without
// extension gives no extension). Desktops cache pictures by path, so a copy
// that would land on the path the desktop already shows takes the alternate
// name "wallpaper-1" + extension instead; the desktop's value thus changes at
// every apply and it reloads. WallpaperFile() always names the copy the
// desktop was last told to show, and the previous copy is removed once the
// desktop took the new one.
//
// Thread contract: PrepareWallpaperCopy may run on any thread (it decodes and
// converts); ApplyWallpaperCopy, SetDesktopWallpaper, GetDesktopWallpaper and
// IsOwnWallpaperShown run on the GUI thread only.

#include "platform/desktopbackground.h"

#include <QString>

#include <memory>
#include <optional>

namespace zarvelo {

// The desktop copy of a picture, ready to be applied: a staged file in
// PicCacheDir and the extension the copy will carry.
struct PreparedWallpaper {
    QString staged;
    QString ext;
};

// The service used from now on; tests and benches pass their own.
void SetDesktopBackgroundService(std::unique_ptr<platform::DesktopBackground> service);
// The service in use; chosen from the session on first use.
[[nodiscard]] platform::DesktopBackground& DesktopBackgroundService();

// Copies or converts source into a staged desktop copy. nullopt when the
// source does not exist or the copy or conversion failed (logged).
[[nodiscard]] std::optional<PreparedWallpaper> PrepareWallpaperCopy(const QString& source);
// Gives the staged copy its desktop name and tells the desktop. True only
// when the desktop reads back that it shows the copy; otherwise the copy is
// removed and WallpaperFile stays as it was. A call made while another apply
// runs is dropped (false).
[[nodiscard]] bool ApplyWallpaperCopy(const PreparedWallpaper& prepared);
// PrepareWallpaperCopy + ApplyWallpaperCopy.
[[nodiscard]] bool SetDesktopWallpaper(const QString& file);

// The picture the desktop shows (empty when it cannot tell).
[[nodiscard]] QString GetDesktopWallpaper();
// True when the desktop shows WallpaperFile.
[[nodiscard]] bool IsOwnWallpaperShown();

} // namespace zarvelo
