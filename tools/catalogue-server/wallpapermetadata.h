#pragma once

// Readers of the metadata that ships with the wallpapers installed on a
// machine: the desktops' wallpaper list files (an XML list of wallpapers with
// their names and picture files, a picture file possibly being an XML
// background description with one picture per size), and wallpaper packages
// (a folder with metadata.json or metadata.desktop and its pictures as
// contents/images/<W>x<H>.<ext>).
//
// The files are not ours: every reader caps the bytes it reads, the number of
// entries it takes and the sizes it believes, and answers nothing (not an
// error) for a file it cannot use. Pure functions; safe from any thread.

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace zarvelo::server {

// Caps on what is read from metadata files.
inline constexpr qint64 kMetadataMaxBytes = 1024 * 1024;
inline constexpr int kMetadataMaxEntries = 1000;
inline constexpr int kPackageMaxSizes = 64;
// The largest side and area of a picture that is served.
inline constexpr int kPictureMaxSide = 16384;
inline constexpr qint64 kPictureMaxPixels = qint64(200) * 1000 * 1000;

// Whether a picture of this size is served at all.
[[nodiscard]] bool PictureSizeAllowed(QSize size);

struct ListedWallpaper {
    QString name;
    QString file;     // a picture, or a background description (".xml")
    QString darkFile; // the dark-style variant, empty for none
    QString artist;
};

// The wallpapers of a wallpaper list file, without those marked deleted.
[[nodiscard]] std::vector<ListedWallpaper> ReadWallpaperList(const QString& path);

struct SizedPicture {
    QSize size;
    QString file;
};

// The pictures of a background description's first still picture: each of
// its sizes, largest first (one entry without a size when none is given).
[[nodiscard]] std::vector<SizedPicture> ReadBackgroundDescription(const QString& path);

struct WallpaperPackage {
    QString name;                       // the Chinese name when the metadata has one
    QString author;                     // the first author
    std::vector<SizedPicture> pictures; // largest first
};

// The package in this folder; nullopt when it has no metadata or no picture.
[[nodiscard]] std::optional<WallpaperPackage> ReadWallpaperPackage(const QString& folder);

// Whether the file name ends as a picture the server can read (".svg" too).
[[nodiscard]] bool IsPictureName(const QString& fileName);
[[nodiscard]] bool IsVectorName(const QString& fileName);

} // namespace zarvelo::server
