#pragma once

// Reading the picture files of this machine, as the local catalogue needs
// them: their size, a small rendering for the colour class, and their pixels
// at a size asked for. Vector pictures (SVG) are rendered at the asked size
// rather than scaled from a bitmap. Files beyond the caps of
// wallpapermetadata.h, or that cannot be read, give an empty answer.
//
// Pure functions; safe from any thread (QImage and QSvgRenderer only).

#include <QImage>
#include <QSize>
#include <QString>

namespace zarvelo::server {

// The longer side vector pictures are offered at when their own size is
// smaller: they are sharp at any size.
inline constexpr int kVectorOfferedWidth = 3840;
inline constexpr qint64 kVectorMaxBytes = 16 * 1024 * 1024;

// Whether a picture file is served as it is (JPEG, PNG, GIF, BMP: kinds
// every viewer reads) rather than as a JPEG made from it (WebP, SVG).
[[nodiscard]] bool ServedAsItIs(const QString& file);

// The size a picture is offered at (rotation from its metadata applied);
// empty when it is unreadable or too large.
[[nodiscard]] QSize MachinePictureSize(const QString& file);

// The picture drawn into `box`: scaled to cover it and cut evenly (fill), or
// stretched to it. A bitmap is decoded at about twice the box when that is
// smaller than the picture.
[[nodiscard]] QImage ReadMachinePicture(const QString& file, QSize box, bool fill);

} // namespace zarvelo::server
