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
// desktop took the new one. Both names count as our copy when the desktop
// is asked what it shows, also after a restart (when WallpaperFile starts
// again from "wallpaper.jpg").
//
// Thread contract: any thread, and meant for the wallpaper workers: asking
// and telling the desktop runs its helper programs and D-Bus calls, which
// may take seconds. PrepareWallpaperCopy runs in parallel on several
// workers; a worker that checks what the desktop shows and applies holds
// LockDesktop() for the whole step (check, apply and recording it), so two
// workers never apply at once and the second one sees what the first did.
// LockDesktop is never taken on the GUI thread (a worker holding it may wait
// for the GUI thread). ApplyWallpaperCopy also drops a call that arrives
// while another apply runs (a nested call from the desktop service, or an
// apply made without the lock).

#include "platform/desktopbackground.h"
#include "platform/paths.h" // IsDesktopCopyName: the names of the copy
#include "wallpaper/screenlayout.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zarvelo {

// The desktop copy of a picture, ready to be applied: a staged file in
// PicCacheDir and the extension the copy will carry.
struct PreparedWallpaper {
    QString staged;
    QString ext;
};

// Serialises the workers' check-and-apply steps (see the thread contract).
[[nodiscard]] std::unique_lock<std::mutex> LockDesktop();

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
// Shows file on the screens (the primary one first, as ReadScreenAreas gives
// them) as the desktop can: each screen its own copy stretched to its size
// (named "wallpaper-m<N>" for screen N ≥ 1), or one picture spanning them all
// with file stretched onto each screen's place. With one screen, or a desktop
// that shows one picture everywhere, the same as SetDesktopWallpaper.
[[nodiscard]] bool SetDesktopWallpaperOnScreens(const QString& file,
                                                const std::vector<ScreenArea>& screens);
// The same with a picture file per screen: files[i] for screen i, the first
// file for screens past the end of files. A desktop that shows one picture
// everywhere gets the first file. False when a file cannot be read.
[[nodiscard]] bool SetDesktopWallpapersOnScreens(const QStringList& files,
                                                 const std::vector<ScreenArea>& screens);

// The picture the desktop shows (empty when it cannot tell).
[[nodiscard]] QString GetDesktopWallpaper();
// True when the desktop shows our copy: WallpaperFile, or the other of the
// two copy names when that file exists (the desktop kept the copy of an
// earlier run). In that case WallpaperFile takes that name, so the next apply
// replaces that copy.
[[nodiscard]] bool IsOwnWallpaperShown();

} // namespace zarvelo
