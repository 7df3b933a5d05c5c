#pragma once

// The application icon of the viewer: a wallpaper picture (sky, sun, hills)
// on a rounded tile in the skin's accent colour. One description of the
// shapes gives both the scalable SVG and the raster sizes, so the two agree.
//
// Thread contract: any thread (QPainter on a QImage, no fonts).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

namespace zarvelo {

// The sizes of the hicolor theme that get a PNG.
inline constexpr std::array<int, 7> kAppIconSizes{16, 24, 32, 48, 64, 128, 256};

// The icon drawn at size × size pixels (ARGB, transparent outside the tile).
[[nodiscard]] QImage DrawAppIcon(int size);

// The same icon as an SVG document (view box 0 0 256 256).
[[nodiscard]] QByteArray AppIconSvg();

// Writes the hicolor tree under dir: scalable/apps/<name>.svg and
// <n>x<n>/apps/<name>.png for every size. Returns the files that could not be
// written; empty on success.
[[nodiscard]] QStringList WriteAppIcons(const QString& dir, const QString& name);

} // namespace zarvelo
