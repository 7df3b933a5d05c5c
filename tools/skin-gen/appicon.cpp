/*
 * Renders one icon design, a gradient rounded tile with a sun and two hills clipped inside it,
 * both as a raster QImage at any pixel size and as an SVG document, from the same shape constants.
 * All geometry lives in a 256-unit design box. The raster path scales the painter by size/256,
 * while the SVG keeps a 256 view box and writes the numbers unchanged. WriteAppIcons builds a
 * hicolor-style tree of one SVG plus one PNG per entry of kAppIconSizes, creating folders as it
 * goes and collecting failed paths instead of stopping.
 */
#include "tools/skin-gen/appicon.h"

#include <QColor>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>

#include <initializer_list>
#include <vector>

namespace zarvelo {

namespace {

// Every shape in the 256 × 256 design box.
constexpr double kBox = 256.0;

// A rounded square inset 16 units on each side (16 + 224 + 16 = 256), filled with a vertical
// gradient from top to bottom. The colours are hex strings so the same text feeds both QColor and
// SVG attributes.
struct Tile {
    double x = 16, y = 16, size = 224, radius = 48;
    const char* top = "#6CC3FF";
    const char* bottom = "#2A7BD6";
};

struct Circle {
    double cx, cy, r;
    const char* colour;
};

struct Polygon {
    std::vector<QPointF> points;
    const char* colour;
};

const Tile kTile;
const Circle kSun{172, 88, 28, "#FFD45C"};

// Back to front: the far hills, then the near one.
const std::vector<Polygon>& Hills() {
    // Built once on first call. Both outputs walk it in order, so later hills cover earlier ones.
    // The bottom points run along y 240 out to the tile's square corners, which the tile clip
    // trims to the rounded outline.
    static const std::vector<Polygon> hills{
        {{{16, 184}, {80, 118}, {124, 160}, {168, 112}, {240, 178}, {240, 240}, {16, 240}},
         "#9FD2FF"},
        {{{16, 212}, {96, 166}, {160, 198}, {240, 158}, {240, 240}, {16, 240}}, "#FFFFFF"},
    };
    return hills;
}

QPainterPath TilePath() {
    QPainterPath path;
    path.addRoundedRect(QRectF(kTile.x, kTile.y, kTile.size, kTile.size), kTile.radius,
                        kTile.radius);
    return path;
}

// Six significant digits in 'g' form, so whole values print without decimals (224 gives "224") and
// SVG attributes read like the constants.
QByteArray Number(double v) {
    return QByteArray::number(v, 'g', 6);
}

// QSaveFile replaces path only on commit, so a failed open, a short write or a failed commit
// returns false and leaves any existing file as it was.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 256-unit design box onto the image: at size 16 the scale is 0.0625, so the tile
    // covers pixels 1 to 15.
    p.scale(size / kBox, size / kBox);
    p.setPen(Qt::NoPen);

    const QPainterPath tile = TilePath();
    // The gradient runs in design units from the tile top (y 16) to its bottom (y 240), the same
    // absolute span the SVG gradient uses.
    QLinearGradient sky(0, kTile.y, 0, kTile.y + kTile.size);
    sky.setColorAt(0, QColor(QLatin1String(kTile.top)));
    sky.setColorAt(1, QColor(QLatin1String(kTile.bottom)));
    p.fillPath(tile, sky);

    // Clipping to the rounded tile keeps everything outside it transparent. The sun goes first so
    // the hills paint over it where they overlap.
    p.setClipPath(tile);
    p.setBrush(QColor(QLatin1String(kSun.colour)));
    p.drawEllipse(QPointF(kSun.cx, kSun.cy), kSun.r, kSun.r);
    for (const Polygon& hill : Hills()) {
        p.setBrush(QColor(QLatin1String(hill.colour)));
        p.drawPolygon(QPolygonF(QList<QPointF>(hill.points.begin(), hill.points.end())));
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray AppIconSvg() {
    // One attribute string serves both the clip rectangle and the filled tile, so the two cannot
    // drift apart.
    const QByteArray tileRect = "x=\"" + Number(kTile.x) + "\" y=\"" + Number(kTile.y) +
                                "\" width=\"" + Number(kTile.size) + "\" height=\"" +
                                Number(kTile.size) + "\" rx=\"" + Number(kTile.radius) + "\"";
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 256 256\">\n";
    svg += "  <defs>\n";
    // userSpaceOnUse makes y1 and y2 absolute view-box coordinates (16 and 240), matching the
    // QLinearGradient axis.
    svg += "    <linearGradient id=\"sky\" x1=\"0\" y1=\"" + Number(kTile.y) + "\" x2=\"0\" y2=\"" +
           Number(kTile.y + kTile.size) + "\" gradientUnits=\"userSpaceOnUse\">\n";
    svg += "      <stop offset=\"0\" stop-color=\"" + QByteArray(kTile.top) + "\"/>\n";
    svg += "      <stop offset=\"1\" stop-color=\"" + QByteArray(kTile.bottom) + "\"/>\n";
    svg += "    </linearGradient>\n";
    svg += "    <clipPath id=\"tile\"><rect " + tileRect + "/></clipPath>\n";
    svg += "  </defs>\n";
    svg += "  <rect " + tileRect + " fill=\"url(#sky)\"/>\n";
    svg += "  <g clip-path=\"url(#tile)\">\n";
    svg += "    <circle cx=\"" + Number(kSun.cx) + "\" cy=\"" + Number(kSun.cy) + "\" r=\"" +
           Number(kSun.r) + "\" fill=\"" + QByteArray(kSun.colour) + "\"/>\n";
    for (const Polygon& hill : Hills()) {
        QByteArray points;
        // Writes "x,y" pairs separated by single spaces, for example "16,184 80,118 …". The
        // separator is added before every pair except the first.
        for (const QPointF& pt : hill.points) {
            if (!points.isEmpty()) {
                points += ' ';
            }
            points += Number(pt.x()) + ',' + Number(pt.y());
        }
        svg +=
            "    <polygon points=\"" + points + "\" fill=\"" + QByteArray(hill.colour) + "\"/>\n";
    }
    svg += "  </g>\n";
    svg += "</svg>\n";
    return svg;
}

QStringList WriteAppIcons(const QString& dir, const QString& name) {
    QStringList failed;
    const QString scalable = dir + QStringLiteral("/scalable/apps/");
    const QString svgFile = scalable + name + QStringLiteral(".svg");
    // A failed mkpath or write records the SVG path and carries on with the PNGs.
    if (!QDir().mkpath(scalable) || !WriteFile(svgFile, AppIconSvg())) {
        failed << svgFile;
    }
    for (const int size : kAppIconSizes) {
        // %1 appears twice and arg fills both places, so size 48 gives dir + "/48x48/apps/".
        const QString folder = dir + QStringLiteral("/%1x%1/apps/").arg(size);
        const QString pngFile = folder + name + QStringLiteral(".png");
        // Each size is rendered at its own pixel size. A failure adds that PNG's path, and the
        // loop continues with the next size.
        if (!QDir().mkpath(folder) || !DrawAppIcon(size).save(pngFile, "PNG")) {
            failed << pngFile;
        }
    }
    return failed;
}

} // namespace zarvelo
