#pragma once

// Draws the demo catalogue's pictures: gradients, shapes and landscapes, each
// picture fixed by its style, seed and colour class. The drawing is made in
// proportions of the picture, so the same arguments give the same picture at
// any size. Pure function; safe from any thread (QImage painting only).

#include <QImage>
#include <QSize>
#include <QString>

namespace zarvelo::server {

enum class ArtStyle {
    Landscape,
    Ocean,
    NightSky,
    City,
    Bokeh,
    Geometric,
    Minimal,
    Flowers,
    Desert,
    Forest,
    Planet,
    Avatar,
};

// colourIndex is the colour class (0 … 11) the picture is painted around.
[[nodiscard]] QImage PaintWallpaper(ArtStyle style, quint64 seed, int colourIndex, QSize size);

// A tool button's skin picture: the button in its three states side by side
// (normal, hovered, pressed; 28 × 28 each), or its 48 × 48 logo. Each name
// gets its own colour.
[[nodiscard]] QImage PaintToolSkin(const QString& name, bool logo);

} // namespace zarvelo::server
