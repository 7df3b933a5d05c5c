#pragma once

// Process-wide paths. Every folder path ends in '/'.
//
// Program and data paths are set once at start (InitProgramPaths, then
// InitDataPaths) on the GUI thread before any worker exists. The cache paths
// (PicCacheDir, ThumbDir, WallpaperFile) change whenever the temp path is set
// and may be read from any thread: each accessor returns a copy taken under a
// lock.

#include <QString>

namespace zarvelo {

// Folder of the program file: the program, the service program "kvex_srv".
[[nodiscard]] QString AppDir();
// AppDir + "Skin/Default/".
[[nodiscard]] QString SkinDir();
// $XDG_DATA_HOME (default ~/.local/share) + "/Zarvelo/".
[[nodiscard]] QString DataDir();
[[nodiscard]] QString ConfigFile();    // DataDir + "Config.dat"
[[nodiscard]] QString FavFile();       // DataDir + "wwpfav.dat"
[[nodiscard]] QString HisFile();       // DataDir + "wwphis.dat"
[[nodiscard]] QString LocFile();       // DataDir + "wwploc.dat"
[[nodiscard]] QString HeadFile();      // DataDir + "wwphead.dat"
[[nodiscard]] QString UsrFile();       // DataDir + "wwpusr.dat"
[[nodiscard]] QString WebCacheDir();   // DataDir + "internetcache/"
[[nodiscard]] QString ServerSkinDir(); // DataDir + "srv_skin/"
// The temp path (root of the picture cache) as last given to SetCachePaths.
[[nodiscard]] QString TempRoot();
[[nodiscard]] QString PicCacheDir(); // TempRoot + "wpcache/"
[[nodiscard]] QString ThumbDir();    // PicCacheDir + "wpthumb/"
// PicCacheDir + "wallpaper.jpg" until the wallpaper code gives it another name.
[[nodiscard]] QString WallpaperFile();

// The user's pictures folder: XDG_PICTURES_DIR as the user's folder list
// ($XDG_CONFIG_HOME/user-dirs.dirs, what xdg-user-dir answers) names it, else
// ~/Pictures. Read anew on every call; the folder may not exist.
[[nodiscard]] QString PicturesDir();

// AppDir and SkinDir from the given program file, or from the running
// executable (its real file, links resolved) when programFile is empty.
// Logs the program folder, and the skin folder when it is missing.
void InitProgramPaths(const QString& programFile = QString());
// DataDir and the files under it, from the environment as it is now.
void InitDataPaths();
// Recomputes PicCacheDir, ThumbDir and WallpaperFile from a temp path that
// ends in '/'. Creates nothing.
void SetCachePaths(const QString& tempRoot);
// Gives the program's own desktop picture a new full name.
void SetWallpaperFile(const QString& path);
// True when path is one of the names of the program's own desktop copy in
// PicCacheDir: "wallpaper" or "wallpaper-1", with or without an extension.
[[nodiscard]] bool IsDesktopCopyName(const QString& path);

// A folder path with exactly one trailing '/'.
[[nodiscard]] QString WithTrailingSlash(const QString& folder);

} // namespace zarvelo
