/*
 * Paints synthetic wallpapers and tool skins with QPainter. PaintWallpaper seeds one Rng, derives
 * a Palette from the colour index, and hands a Canvas over the image to one style painter. Each
 * painter works in unit coordinates that Canvas scales to pixels. No draw depends on the pixel
 * size, so variants of other sizes follow the same sequence of choices. The palette takes the
 * first draws and the painter the rest, so adding a draw anywhere shifts every later shape.
 * PaintToolSkin uses no Rng; it takes its hue from a hash of the tool name.
 */
#include "tools/catalogue-server/wallpaperart.h"

#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/rng.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace zarvelo::server {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Four colours derived from one hue. The painters use only these, apart from a few fixed colours.
struct Palette {
    QColor base;   // the colour the picture is about
    QColor light;  // skies, highlights
    QColor dark;   // foregrounds, shadows
    QColor accent; // sun, lights, petals
};

// Blends each channel in a straight line: t = 0 gives a, 1 gives b, 0.5 the midpoint. Alpha is not
// blended; the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor Hsv(double h, double s, double v, int alpha = 255) {
    // Wraps hues from -1 upward into [0, 1), so jittered hues past either end come round: -0.01
    // becomes 0.99 and 1.05 becomes 0.05. Saturation and value are clamped, so callers may scale
    // them past 1.
    h = std::fmod(h + 1.0, 1.0);
    return QColor::fromHsvF(float(h), float(std::clamp(s, 0.0, 1.0)),
                            float(std::clamp(v, 0.0, 1.0)), float(alpha) / 255.0f);
}

Palette MakePalette(int colourIndex, Rng& rng) {
    // The random hue is drawn for every index, so the draw order that follows is the same whatever
    // the colour. Indexes 9 to 11 keep this hue at a low saturation with fixed values; any other
    // index starts from ColourSwatch and jitters it.
    const double hue = rng.unit();
    switch (colourIndex) {
    case 9: // white
        return {Hsv(hue, 0.04, 0.96), Hsv(hue, 0.02, 1.0), Hsv(hue, 0.12, 0.78),
                Hsv(hue, 0.35, 0.92)};
    case 10: // black
        return {Hsv(hue, 0.35, 0.09), Hsv(hue, 0.35, 0.24), Hsv(hue, 0.3, 0.03),
                Hsv(hue, 0.55, 0.75)};
    case 11: // grey
        return {Hsv(hue, 0.06, 0.52), Hsv(hue, 0.05, 0.72), Hsv(hue, 0.08, 0.33),
                Hsv(hue, 0.25, 0.85)};
    default:
        break;
    }
    float h = 0;
    float s = 0;
    float v = 0;
    ColourSwatch(colourIndex).getHsvF(&h, &s, &v);
    // Example: a swatch value of 0.8 gives a base value between 0.68 and 0.8. light raises that by
    // 15 % (capped at 1) at 55 % of the saturation and dark halves it. accent gets its own hue
    // jitter of up to 0.08, at saturation 0.35 and full value.
    const double bh = h + rng.real(-0.012, 0.012);
    const double bs = s * rng.real(0.85, 1.0);
    const double bv = v * rng.real(0.85, 1.0);
    return {Hsv(bh, bs, bv), Hsv(bh, bs * 0.55, std::min(1.0, bv * 1.15)),
            Hsv(bh, std::min(1.0, bs * 1.05), bv * 0.5),
            Hsv(bh + rng.real(-0.08, 0.08), 0.35, 1.0)};
}

// Smooth ridge line in [-1, 1] from a few sines with random phases.
struct Ridge {
    std::array<double, 4> phase{};
    std::array<double, 4> freq{};
    // Base frequencies of 1.5, 3.8, 6.1 and 8.4 half-cycles per unit width, each scaled by 0.8 to
    // 1.25, with a random phase each.
    explicit Ridge(Rng& rng) {
        for (std::size_t i = 0; i < phase.size(); ++i) {
            phase[i] = rng.real(0, 2 * kPi);
            freq[i] = (1.5 + double(i) * 2.3) * rng.real(0.8, 1.25);
        }
    }
    [[nodiscard]] double at(double x) const {
        // Each term has half the amplitude of the one before (0.55, 0.275, 0.1375, 0.06875). The
        // lowest frequency shapes the line and the others roughen it; the sum stays within
        // ±1.03125.
        double y = 0;
        double amp = 0.55;
        for (std::size_t i = 0; i < phase.size(); ++i) {
            y += amp * std::sin(freq[i] * x * kPi + phase[i]);
            amp *= 0.5;
        }
        return y;
    }
};

// Wraps a QPainter on an image in unit coordinates: at(x, y) maps (0..1, 0..1) to pixels.
// Antialiasing is on and the pen is off, so shapes fill without outlines. Painters that set a pen
// reset it to Qt::NoPen, since disc, glow and ridgeFill rely on that. p, w and h are public for
// painters that draw directly.
class Canvas {
public:
    explicit Canvas(QImage& image) : p(&image), w(image.width()), h(image.height()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
    }
    [[nodiscard]] QPointF at(double x, double y) const { return {x * w, y * h}; }

    void verticalGradient(const QColor& top, const QColor& bottom, double y0 = 0, double y1 = 1) {
        QLinearGradient g(at(0, y0), at(0, y1));
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(QRectF(at(0, y0), at(1, y1)), g);
    }
    void glow(double x, double y, double r, const QColor& core, double spread = 3.0) {
        // Radii are fractions of the shorter side, so circles stay round at any aspect. The
        // gradient reaches out to r × spread: a solid core up to r, a step down to alpha 70 just
        // beyond, then a fade to clear. Example with spread 3: solid to 1/3 of the radius, alpha
        // 70 at about 0.38, clear at the edge.
        const double rr = r * std::min(w, h);
        QRadialGradient g(at(x, y), rr * spread);
        QColor edge = core;
        edge.setAlpha(0);
        g.setColorAt(0, core);
        g.setColorAt(1.0 / spread, core);
        QColor mid = core;
        mid.setAlpha(70);
        g.setColorAt(1.0 / spread + 0.05, mid);
        g.setColorAt(1, edge);
        p.setBrush(g);
        p.drawEllipse(at(x, y), rr * spread, rr * spread);
    }
    void disc(double x, double y, double r, const QColor& c) {
        const double rr = r * std::min(w, h);
        p.setBrush(c);
        p.drawEllipse(at(x, y), rr, rr);
    }
    // A filled band from the bottom edge up to a ridge line.
    void ridgeFill(const Ridge& ridge, double base, double amp, const QColor& c) {
        // The path starts and ends just below the bottom edge, so antialiasing leaves no seam
        // along it. 161 samples across the width trace the ridge, and a positive ridge value lifts
        // the line, since y grows downward.
        QPainterPath path(at(0, 1.01));
        for (int i = 0; i <= 160; ++i) {
            const double x = double(i) / 160.0;
            path.lineTo(at(x, base - amp * ridge.at(x)));
        }
        path.lineTo(at(1, 1.01));
        path.closeSubpath();
        p.fillPath(path, c);
    }

    QPainter p;
    double w;
    double h;
};

void Stars(Canvas& c, Rng& rng, int count, double maxY) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.unit();
        const double y = rng.unit() * maxY;
        // Radii are fractions of the shorter side: about 0.6 to 2.2 px per thousand px.
        const double r = rng.real(0.0006, 0.0022);
        c.disc(x, y, r, QColor(255, 255, 255, rng.range(90, 255)));
    }
}

void Landscape(Canvas& c, Rng& rng, const Palette& pal) {
    // A sky gradient over the top three quarters and a sun glow, then four ridges drawn back to
    // front, each lower, flatter and darker than the last. Example: k = 0 has base 0.5, amplitude
    // 0.14 and 25 % dark; k = 3 has base 0.89, amplitude 0.065 and 85 % dark.
    c.verticalGradient(pal.base, pal.light, 0, 0.75);
    c.p.fillRect(QRectF(c.at(0, 0.75), c.at(1, 1)), pal.light);
    c.glow(rng.real(0.2, 0.8), rng.real(0.18, 0.35), 0.05, pal.accent);
    for (int k = 0; k < 4; ++k) {
        const Ridge ridge(rng);
        const double t = double(k) / 3.0;
        c.ridgeFill(ridge, 0.5 + 0.13 * k, 0.14 - 0.025 * k,
                    Mix(pal.base, pal.dark, 0.25 + 0.6 * t));
    }
}

void Ocean(Canvas& c, Rng& rng, const Palette& pal) {
    const double horizon = rng.real(0.5, 0.62);
    c.verticalGradient(pal.light, pal.base, 0, horizon);
    c.glow(rng.real(0.25, 0.75), horizon - 0.06, 0.045, pal.accent);
    c.verticalGradient(pal.base, pal.dark, horizon, 1);
    QColor foam = pal.light;
    foam.setAlpha(110);
    QPen pen(foam);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < 40; ++i) {
        // The power of 1.6 bunches the strokes near the horizon, and their length and width grow
        // with the distance below it. Example: 0.4 below the horizon gives length 0.078 and width
        // 0.0064 of the height, about 7 px on a 1080-px picture; the width is never under 1 px.
        const double y = horizon + (1 - horizon) * std::pow(rng.unit(), 1.6);
        const double x = rng.unit();
        const double len = 0.03 + 0.12 * (y - horizon);
        pen.setWidthF(std::max(1.0, c.h * 0.004 * (y - horizon) * 4));
        c.p.setPen(pen);
        QPainterPath wave(c.at(x - len, y));
        wave.quadTo(c.at(x, y - 0.01), c.at(x + len, y));
        c.p.drawPath(wave);
    }
    c.p.setPen(Qt::NoPen);
}

void NightSky(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.dark.darker(300), Mix(pal.dark, pal.base, 0.5));
    // The band is drawn in a translated, rotated frame between save and restore, so the stars,
    // glow and ridge after it use the plain frame again.
    c.p.save();
    c.p.translate(c.at(0.5, 0.45));
    c.p.rotate(rng.real(-35, 35));
    QRadialGradient band(QPointF(0, 0), c.w * 0.6);
    QColor a = pal.accent;
    a.setAlpha(80);
    band.setColorAt(0, a);
    a.setAlpha(0);
    band.setColorAt(1, a);
    c.p.setBrush(band);
    c.p.drawEllipse(QPointF(0, 0), c.w * 0.7, c.h * 0.12);
    c.p.restore();
    Stars(c, rng, 320, 1.0);
    c.glow(rng.real(0.15, 0.85), rng.real(0.12, 0.3), 0.04, pal.light, 2.2);
    c.ridgeFill(Ridge(rng), 0.88, 0.05, pal.dark.darker(160));
}

void City(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.light, pal.base, 0, 0.8);
    c.p.fillRect(QRectF(c.at(0, 0.8), c.at(1, 1)), pal.dark);
    // Layer 0 is the taller, lighter back row; layer 1 is the darker front row with lit windows.
    // Each row starts just left of the edge and adds buildings until x reaches 1, so the last one
    // may stand past the right edge.
    for (int layer = 0; layer < 2; ++layer) {
        const QColor body = layer == 0 ? Mix(pal.base, pal.dark, 0.4) : pal.dark;
        double x = -0.01;
        while (x < 1) {
            const double bw = rng.real(0.03, 0.08);
            const double top = rng.real(layer == 0 ? 0.3 : 0.45, layer == 0 ? 0.6 : 0.75);
            c.p.fillRect(QRectF(c.at(x, top), c.at(x + bw, 0.85)), body);
            if (layer == 1) {
                for (double wy = top + 0.02; wy < 0.82; wy += 0.03) {
                    for (double wx = x + 0.006; wx < x + bw - 0.008; wx += 0.012) {
                        // Each window slot is lit with chance 0.45. The test draws from the Rng
                        // for every slot, so the number of draws depends on the building heights.
                        if (rng.unit() < 0.45) {
                            c.p.fillRect(QRectF(c.at(wx, wy), c.at(wx + 0.005, wy + 0.012)),
                                         pal.accent);
                        }
                    }
                }
            }
            x += bw + rng.real(0.0, 0.01);
        }
    }
}

void Bokeh(Canvas& c, Rng& rng, const Palette& pal) {
    QLinearGradient g(c.at(0, 0), c.at(1, 1));
    g.setColorAt(0, pal.base);
    g.setColorAt(1, pal.dark);
    c.p.fillRect(QRectF(c.at(0, 0), c.at(1, 1)), g);
    for (int i = 0; i < 45; ++i) {
        const double r = rng.real(0.02, 0.13) * std::min(c.w, c.h);
        const QPointF centre = c.at(rng.unit(), rng.unit());
        QColor in = rng.unit() < 0.5 ? pal.light : pal.accent;
        in.setAlpha(rng.range(30, 110));
        QColor out = in;
        out.setAlpha(in.alpha() / 4);
        // Each circle is flat out to 85 % of its radius, then falls to a quarter of its alpha at
        // the rim.
        QRadialGradient rg(centre, r);
        rg.setColorAt(0, in);
        rg.setColorAt(0.85, in);
        rg.setColorAt(1, out);
        c.p.setBrush(rg);
        c.p.drawEllipse(centre, r, r);
    }
}

void Geometric(Canvas& c, Rng& rng, const Palette& pal) {
    constexpr int kCols = 12;
    constexpr int kRows = 8;
    std::array<std::array<QPointF, kCols + 1>, kRows + 1> pts;
    // A 13 × 9 grid of points. Inner points move by up to 0.35 of a cell; edge points stay put, so
    // the triangles still cover the image from edge to edge.
    for (int y = 0; y <= kRows; ++y) {
        for (int x = 0; x <= kCols; ++x) {
            const bool edgeX = x == 0 || x == kCols;
            const bool edgeY = y == 0 || y == kRows;
            const double jx = edgeX ? 0 : rng.real(-0.35, 0.35);
            const double jy = edgeY ? 0 : rng.real(-0.35, 0.35);
            pts[y][x] = c.at((x + jx) / kCols, (y + jy) / kRows);
        }
    }
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x) {
            // Runs from 0 at the top-left cell to about 0.9 at the bottom-right ((11/12 + 7/8) /
            // 2), so the shading goes from light to dark along the diagonal.
            const double t = (double(x) / kCols + double(y) / kRows) / 2;
            for (int half = 0; half < 2; ++half) {
                QPolygonF tri;
                if (half == 0) {
                    tri << pts[y][x] << pts[y][x + 1] << pts[y + 1][x];
                } else {
                    tri << pts[y][x + 1] << pts[y + 1][x + 1] << pts[y + 1][x];
                }
                const QColor fill = Mix(Mix(pal.light, pal.dark, t), pal.base, rng.real(0.3, 0.8));
                c.p.setBrush(fill);
                // A 1-px outline in the fill colour closes the antialiased seams between
                // neighbouring triangles.
                c.p.setPen(QPen(fill, 1));
                c.p.drawPolygon(tri);
            }
        }
    }
    c.p.setPen(Qt::NoPen);
}

void Minimal(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.light, pal.base);
    const double x = rng.real(0.2, 0.8);
    const double y = rng.real(0.3, 0.6);
    c.disc(x, y, rng.real(0.12, 0.25), Mix(pal.base, pal.accent, 0.5));
    c.p.fillRect(QRectF(c.at(0, 0.78), c.at(1, 1)), Mix(pal.base, pal.dark, 0.3));
    // A thin light line, 0.2 % of the height, along the top of the ground band.
    c.p.fillRect(QRectF(c.at(0, 0.78), c.at(1, 0.782)), pal.light);
}

void Flowers(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.base, Mix(pal.base, pal.dark, 0.5));
    for (int f = 0; f < 9; ++f) {
        const QPointF centre = c.at(rng.unit(), rng.real(0.15, 0.95));
        const double r = rng.real(0.05, 0.12) * std::min(c.w, c.h);
        const int petals = rng.range(5, 8);
        const double turn = rng.real(0, 360);
        const QColor petal = rng.unit() < 0.5 ? pal.light : Mix(pal.accent, pal.base, 0.4);
        c.p.save();
        c.p.translate(centre);
        for (int i = 0; i < petals; ++i) {
            c.p.save();
            c.p.rotate(turn + 360.0 * i / petals);
            c.p.setBrush(petal);
            // Each petal is an ellipse centred 0.55 r out along the rotated axis, so its inner end
            // reaches the flower's centre. The centre disc after the loop uses a fixed colour, not
            // the palette.
            c.p.drawEllipse(QPointF(r * 0.55, 0), r * 0.55, r * 0.22);
            c.p.restore();
        }
        c.p.setBrush(Hsv(0.13, 0.7, 0.95));
        c.p.drawEllipse(QPointF(0, 0), r * 0.16, r * 0.16);
        c.p.restore();
    }
}

void Desert(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.light, pal.base, 0, 0.6);
    c.p.fillRect(QRectF(c.at(0, 0.6), c.at(1, 1)), pal.base);
    c.glow(rng.real(0.2, 0.8), rng.real(0.2, 0.4), 0.06, pal.accent);
    for (int k = 0; k < 4; ++k) {
        // Four dune bands from 0.6 to 0.9 down the picture, all with the same amplitude, each
        // mixed 20 % further toward dark.
        c.ridgeFill(Ridge(rng), 0.6 + 0.1 * k, 0.06, Mix(pal.base, pal.dark, 0.15 + 0.2 * k));
    }
}

void Forest(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.light, pal.base);
    // Four rows, back to front. After each row a translucent light layer covers the whole picture,
    // so row 0 lies under four fog layers and row 3 under one, and nearer rows look stronger.
    for (int row = 0; row < 4; ++row) {
        const double ground = 0.55 + 0.13 * row;
        const QColor tree = Mix(pal.base, pal.dark, 0.2 + 0.25 * row);
        for (double x = rng.real(-0.05, 0); x < 1.05; x += rng.real(0.025, 0.06)) {
            const double th = rng.real(0.15, 0.3) * (1 + 0.2 * row);
            const double tw = th * 0.18;
            QPolygonF tri;
            tri << c.at(x, ground - th) << c.at(x - tw, ground) << c.at(x + tw, ground);
            c.p.setBrush(tree);
            c.p.drawPolygon(tri);
        }
        // Fills the ground below the tree line so that the sky does not show between the trunks'
        // feet.
        c.p.fillRect(QRectF(c.at(0, ground), c.at(1, 1)), tree);
        QColor fog = pal.light;
        fog.setAlpha(60);
        c.p.fillRect(QRectF(c.at(0, 0), c.at(1, 1)), fog);
    }
}

void Planet(Canvas& c, Rng& rng, const Palette& pal) {
    c.verticalGradient(pal.dark.darker(150), pal.dark);
    Stars(c, rng, 260, 1.0);
    const QPointF centre = c.at(rng.real(0.3, 0.7), rng.real(0.4, 0.6));
    const double r = rng.real(0.25, 0.38) * std::min(c.w, c.h);
    // The gradient's centre is offset up and to the left and its radius is larger than the disc,
    // so the lit side is at the upper left and the rim never reaches the full dark stop.
    QRadialGradient body(centre - QPointF(r * 0.4, r * 0.4), r * 1.6);
    body.setColorAt(0, pal.light);
    body.setColorAt(0.5, pal.base);
    body.setColorAt(1, pal.dark);
    c.p.setBrush(body);
    c.p.drawEllipse(centre, r, r);
    c.p.save();
    c.p.translate(centre);
    c.p.rotate(rng.real(-25, 25));
    QColor ring = pal.accent;
    ring.setAlpha(170);
    c.p.setPen(QPen(ring, std::max(1.0, r * 0.05)));
    c.p.setBrush(Qt::NoBrush);
    // The ring is a complete ellipse outline with no brush, drawn over the planet in the rotated
    // frame.
    c.p.drawEllipse(QPointF(0, 0), r * 1.7, r * 0.35);
    c.p.restore();
    c.p.setPen(Qt::NoPen);
}

void Avatar(Canvas& c, Rng& rng, const Palette& pal) {
    QLinearGradient g(c.at(0, 0), c.at(1, 1));
    g.setColorAt(0, pal.light);
    g.setColorAt(1, pal.base);
    c.p.fillRect(QRectF(c.at(0, 0), c.at(1, 1)), g);
    // Half the avatars get a block pattern and the rest a face; this is the first draw after the
    // palette.
    if (rng.unit() < 0.5) {
        // A mirrored 5 × 5 block pattern.
        constexpr int kCells = 5;
        const double cell = 0.7 / kCells;
        for (int y = 0; y < kCells; ++y) {
            // Only columns 0 to 2 are drawn from the Rng. Each is painted with its mirror column 4
            // - x, and the middle column mirrors onto itself. The pattern spans 0.15 to 0.85 of
            // each side.
            for (int x = 0; x < (kCells + 1) / 2; ++x) {
                if (rng.unit() < 0.5) {
                    continue;
                }
                for (const int col : {x, kCells - 1 - x}) {
                    c.p.fillRect(QRectF(c.at(0.15 + col * cell, 0.15 + y * cell),
                                        c.at(0.15 + (col + 1) * cell, 0.15 + (y + 1) * cell)),
                                 pal.dark);
                }
            }
        }
        return;
    }
    // A round cartoon face.
    c.disc(0.5, 0.52, 0.32, Mix(pal.light, QColor(255, 230, 200), 0.6));
    c.disc(0.4, 0.46, 0.035, pal.dark);
    c.disc(0.6, 0.46, 0.035, pal.dark);
    QPen pen(pal.dark, std::max(1.0, c.w * 0.02));
    pen.setCapStyle(Qt::RoundCap);
    c.p.setPen(pen);
    c.p.setBrush(Qt::NoBrush);
    const double smile = rng.real(0.1, 0.16);
    // Qt angles are in sixteenths of a degree. The arc starts at 200° and spans 140° to 340°, the
    // lower part of the rectangle, which gives a smile.
    c.p.drawArc(QRectF(c.at(0.5 - smile, 0.5), c.at(0.5 + smile, 0.66)), 200 * 16, 140 * 16);
    c.p.setPen(Qt::NoPen);
}

} // namespace

QImage PaintWallpaper(ArtStyle style, quint64 seed, int colourIndex, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A null QImage, for instance from an empty size, is returned unpainted.
    if (image.isNull()) {
        return image;
    }
    // The black fill remains wherever a style leaves pixels uncovered, and for a style value the
    // switch does not handle.
    image.fill(Qt::black);
    Rng rng(seed);
    // The palette takes the first draws; the style painter then continues on the same Rng.
    const Palette pal = MakePalette(colourIndex, rng);
    Canvas c(image);
    switch (style) {
    case ArtStyle::Landscape:
        Landscape(c, rng, pal);
        break;
    case ArtStyle::Ocean:
        Ocean(c, rng, pal);
        break;
    case ArtStyle::NightSky:
        NightSky(c, rng, pal);
        break;
    case ArtStyle::City:
        City(c, rng, pal);
        break;
    case ArtStyle::Bokeh:
        Bokeh(c, rng, pal);
        break;
    case ArtStyle::Geometric:
        Geometric(c, rng, pal);
        break;
    case ArtStyle::Minimal:
        Minimal(c, rng, pal);
        break;
    case ArtStyle::Flowers:
        Flowers(c, rng, pal);
        break;
    case ArtStyle::Desert:
        Desert(c, rng, pal);
        break;
    case ArtStyle::Forest:
        Forest(c, rng, pal);
        break;
    case ArtStyle::Planet:
        Planet(c, rng, pal);
        break;
    case ArtStyle::Avatar:
        Avatar(c, rng, pal);
        break;
    }
    return image;
}

} // namespace zarvelo::server

namespace zarvelo::server {

QImage PaintToolSkin(const QString& name, bool logo) {
    constexpr int kCell = 28;
    constexpr int kLogo = 48;
    // qHash of the name with a fixed seed, reduced to whole degrees and then to a fraction of the
    // hue circle.
    const double hue = double(qHash(name, 7) % 360) / 360.0;
    // A logo is one 48-px square. A button is a strip of three 28-px cells, one per state, each
    // 0.12 lower in value than the last (0.95, 0.83, 0.71).
    QImage image(logo ? QSize(kLogo, kLogo) : QSize(kCell * 3, kCell), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int cells = logo ? 1 : 3;
    const int side = logo ? kLogo : kCell;
    for (int state = 0; state < cells; ++state) {
        // The 1.5-px inset keeps the 1-px outline inside its cell. Corners are rounded at a fifth
        // of the side, and the white dot's radius is 0.18 of the side.
        const QRectF box(state * side + 1.5, 1.5, side - 3, side - 3);
        p.setPen(QPen(Hsv(hue, 0.7, 0.45), 1));
        p.setBrush(Hsv(hue, 0.55, 0.95 - 0.12 * state));
        p.drawRoundedRect(box, side * 0.2, side * 0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(box.center(), side * 0.18, side * 0.18);
    }
    return image;
}

} // namespace zarvelo::server
