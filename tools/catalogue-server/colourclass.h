#pragma once

// The twelve colour classes of the catalogue's colour filter, and the class of
// a picture taken from its own pixels. Pure functions; safe from any thread.

#include <QColor>
#include <QImage>
#include <QString>

namespace zarvelo::server {

// Number of colour classes; a class is an index 0 … 11.
inline constexpr int kColourCount = 12;

// The value a request sends for a class ("1", "2", "4", … "2048"): 1 << index.
[[nodiscard]] constexpr int ColourValue(int index) {
    return 1 << index;
}
// The swatch colour of a class.
[[nodiscard]] QColor ColourSwatch(int index);
// The display name of a class ("红", "橙", …).
[[nodiscard]] QString ColourName(int index);

// The class one colour falls in.
[[nodiscard]] int ColourClassOf(const QColor& colour);
// The class that covers most of the picture (ties go to the lower index);
// the picture is sampled on a grid, so its size does not matter.
[[nodiscard]] int ColourClassOf(const QImage& picture);

} // namespace zarvelo::server
