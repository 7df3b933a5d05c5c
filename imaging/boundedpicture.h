#pragma once

// Reading pictures that come from outside the program (a server's
// thumbnails, viewer pictures, avatars and skin files, a partner's logo) with
// a bound on the size the picture declares: a file of a few kilobytes that
// declares a giant picture is refused before it is decoded, so it never costs
// the memory of one. A picture aimed at a box (a list cell, the viewer's
// frame) is read scaled down to fit the box, keeping its proportions (a
// smaller one keeps its size), so what is kept costs no more than the box.
//
// Free functions without state, safe on any thread (the image plug-ins need
// a QGuiApplication or QCoreApplication to be found).

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;
class QImageReader;

namespace zarvelo {

// The largest picture a read takes, as it is declared in the file.
struct TPictureBound {
    int maxSide = 0;      // width and height each at most this
    qint64 maxPixels = 0; // width × height at most this
};

// The bound of a picture that may come in any size and is decoded whole
// before it is fitted (skin pictures, a partner logo, the viewer picture):
// 4096 pixels a side and 16 megapixels (64 MiB decoded); a 4K picture fits.
inline constexpr TPictureBound kWholePictureBound{4096, qint64(4096) * 4096};

// The bound of a whole wallpaper shown in a box (an album's cell shows the
// album's wallpaper): up to 8K (7680 × 4320) and a little more.
inline constexpr TPictureBound kWallpaperPictureBound{8192, qint64(36) * 1000 * 1000};

// How many times its box a picture made for that box may be on each side:
// room for pictures drawn for screens of twice the density and then some (a
// 205 × 115 thumbnail may come as 820 × 460, no larger).
inline constexpr int kBoxOversize = 4;

// The bound of a picture made for box (a thumbnail, a strip picture,
// an avatar): kBoxOversize times the box a side, never more than
// kWholePictureBound; kWholePictureBound for an empty box.
[[nodiscard]] TPictureBound BoundForBox(QSize box);

// Whether a declared size lies within the bound (a size of no pixels does
// not).
[[nodiscard]] bool WithinBound(QSize declared, TPictureBound bound);

// Readies a reader for a bounded read: false (and the reason in why) when
// its declared size is over the bound; a reader that cannot tell its size
// before decoding is let through (Qt's process-wide decoder limit, 256 MiB
// by default, still holds; QImageReader's limit is one value for the whole
// process, so it is not narrowed per picture).
[[nodiscard]] bool PrepareBoundedRead(QImageReader& reader, TPictureBound bound,
                                      QString* why = nullptr);

// The picture of a device or file within the bound, scaled down to fit box
// when box is not empty. A null image (and the reason in why) when it cannot
// be read or is over the bound.
[[nodiscard]] QImage ReadBoundedPicture(QIODevice* device, TPictureBound bound, QSize box = {},
                                        QString* why = nullptr);
[[nodiscard]] QImage ReadBoundedPicture(const QString& file, TPictureBound bound, QSize box = {},
                                        QString* why = nullptr);

} // namespace zarvelo
