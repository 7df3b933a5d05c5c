/*
 * Sorts colours into the twelve filter classes by thresholds on hue, saturation and value, and
 * gives a picture the class most of a fixed grid of its pixels falls in. The swatch and name
 * tables share the enum's order, and a class index is what callers store and send.
 */
#include "tools/catalogue-server/colourclass.h"

#include <array>

namespace zarvelo::server {

namespace {

// This order indexes kHexes and kNames and gives the values requests use, so reordering changes
// the meaning of every stored class.
enum Class { Red, Orange, Yellow, Green, Purple, Magenta, Cyan, Blue, Brown, White, Black, Grey };

constexpr std::array<const char*, kColourCount> kHexes{
    "#E11C12", "#FF6C00", "#FFC000", "#56A913", "#8A1DD2", "#D93DBC",
    "#00B7C9", "#005FFF", "#74340C", "#FFFFFF", "#000000", "#808080",
};

constexpr std::array<const char16_t*, kColourCount> kNames{
    u"红", u"橙", u"黄", u"绿", u"紫", u"紫红", u"青", u"蓝", u"褐", u"白", u"黑", u"灰",
};

constexpr int kGrid = 48;

} // namespace

QColor ColourSwatch(int index) {
    return (index >= 0 && index < kColourCount) ? QColor(QLatin1String(kHexes[index])) : QColor();
}

QString ColourName(int index) {
    return (index >= 0 && index < kColourCount) ? QString::fromUtf16(kNames[index]) : QString();
}

int ColourClassOf(const QColor& colour) {
    float h = 0;
    float s = 0;
    float v = 0;
    colour.getHsvF(&h, &s, &v);
    // Darkness wins first: any colour with value under 0.2 is black whatever its hue.
    if (v < 0.2f) {
        return Black;
    }
    // Weakly saturated colours: value 0.9 gives white, 0.5 grey, and 0.25 still black.
    if (s < 0.2f) {
        if (v > 0.85f) {
            return White;
        }
        return v < 0.3f ? Black : Grey;
    }
    // getHsvF gives hue -1 for achromatic colours; those count as hue 0.
    const float deg = h < 0 ? 0 : h * 360.0f;
    // Brown is tested before the hue bands: hue 30° at value 0.5 is brown, at value 0.7 it reaches
    // Orange below; hue 11° at value 0.4 is brown rather than red.
    if (deg >= 10 && deg < 45 && v < 0.6f) {
        return Brown;
    }
    if (deg < 12 || deg >= 340) {
        return Red;
    }
    if (deg < 40) {
        return Orange;
    }
    if (deg < 70) {
        return Yellow;
    }
    if (deg < 165) {
        return Green;
    }
    if (deg < 200) {
        return Cyan;
    }
    if (deg < 255) {
        return Blue;
    }
    if (deg < 290) {
        return Purple;
    }
    return Magenta;
}

int ColourClassOf(const QImage& picture) {
    if (picture.isNull()) {
        return Grey;
    }
    std::array<int, kColourCount> counts{};
    for (int gy = 0; gy < kGrid; ++gy) {
        // The centre of each of the 48×48 cells: for a 960-pixel-high picture gy 0 gives y 10 and
        // gy 47 gives 950, so samples stay inside the picture.
        const int y = (2 * gy + 1) * picture.height() / (2 * kGrid);
        for (int gx = 0; gx < kGrid; ++gx) {
            const int x = (2 * gx + 1) * picture.width() / (2 * kGrid);
            ++counts[ColourClassOf(picture.pixelColor(x, y))];
        }
    }
    // Strict > keeps the first maximum, so ties go to the lower index.
    int best = 0;
    for (int i = 1; i < kColourCount; ++i) {
        if (counts[i] > counts[best]) {
            best = i;
        }
    }
    return best;
}

} // namespace zarvelo::server
