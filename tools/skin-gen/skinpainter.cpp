/*
 * Paints every picture and cursor of the default skin with QPainter and writes them to a folder.
 * Each picture is a horizontal strip of equal-sized states described by a TSkinFileInfo. Strip
 * slices the image into cells and calls a per-name StatePainter for each cell with the state
 * index; 0 is normal, 1 is hover, and later indices are read by each painter in its own way.
 * AllPainters maps file names to painters built from small glyph helpers, and cursor names are
 * routed to DrawCursor instead. Captions are translated at draw time, so WriteSkinTranslation can
 * draw everything before and after installing a translator and write only what changed.
 */
#include "tools/skin-gen/skinpainter.h"

#include "ui/skin/skinfonts.h"
#include "ui/skin/skinpicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QTranslator>

#include <functional>
#include <map>

namespace zarvelo {

namespace {

// Palette of the default skin.
const QColor kAccent(kAccentColor);
// kAccentPale mostly fills hover (state 1) backgrounds, kAccentLight fills the states after it and
// the tip circles, and kAccentDark deepens the accent beyond hover.
const QColor kAccentDark(0x23, 0x8C, 0xE8);
const QColor kAccentLight(0xEA, 0xF5, 0xFF);
const QColor kAccentPale(0xF4, 0xF9, 0xFF);
const QColor kText(57, 57, 57);
const QColor kMuted(0x8A, 0x96, 0xA3);
const QColor kIcon(0x5B, 0x67, 0x73);
const QColor kBorder(0xD5, 0xDB, 0xE3);
const QColor kLine(0xE6, 0xEA, 0xEF);
const QColor kSurface(0xF5, 0xF7, 0xFA);
const QColor kRed(0xFF, 0x5A, 0x6A);
const QColor kCloseRed(0xE8, 0x11, 0x23);

using StatePainter = std::function<void(QPainter& p, const QRectF& r, int state)>;

// ---- shapes -----------------------------------------------------------

QPen Stroke(const QColor& color, qreal width = 1.6) {
    // Round caps and joins soften the ends of these short glyph strokes. Widths are in pixels of
    // the state cell.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Two diagonals through c, each reaching half along both axes, so the cross spans 2 × half on each
// side.
void Cross(QPainter& p, QPointF c, qreal half, const QColor& color, qreal width = 1.6) {
    p.setPen(Stroke(color, width));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

// A chevron pointing left (dir -1), right (1), up (-2) or down (2).
void Chevron(QPainter& p, QPointF c, qreal size, int dir, const QColor& color, qreal width = 1.8) {
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // With size 10, h is 5, and a left chevron runs from (2.5, -5) through its tip (-2.5, 0) to
    // (2.5, 5) around c. Size is the length of the open side, and the depth is half of that.
    const qreal h = size / 2;
    switch (dir) {
    case -1:
        path.moveTo(c + QPointF(h / 2, -h));
        path.lineTo(c + QPointF(-h / 2, 0));
        path.lineTo(c + QPointF(h / 2, h));
        break;
    case 1:
        path.moveTo(c + QPointF(-h / 2, -h));
        path.lineTo(c + QPointF(h / 2, 0));
        path.lineTo(c + QPointF(-h / 2, h));
        break;
    case -2:
        path.moveTo(c + QPointF(-h, h / 2));
        path.lineTo(c + QPointF(0, -h / 2));
        path.lineTo(c + QPointF(h, h / 2));
        break;
    // Every value other than -1, 1 and -2 falls through to the downward chevron, which callers
    // request with 2.
    default:
        path.moveTo(c + QPointF(-h, -h / 2));
        path.lineTo(c + QPointF(0, h / 2));
        path.lineTo(c + QPointF(h, -h / 2));
        break;
    }
    p.drawPath(path);
}

QPainterPath HeartPath(QPointF c, qreal size) {
    // The shape is authored on a 16-unit grid and scaled by s. At size 16 the tip sits 6 below c
    // and the notch 3.5 above it, and the two cubics are mirror images.
    const qreal s = size / 16.0;
    QPainterPath path;
    path.moveTo(c + QPointF(0, 6 * s));
    path.cubicTo(c + QPointF(-9 * s, 0), c + QPointF(-7 * s, -8 * s), c + QPointF(0, -3.5 * s));
    path.cubicTo(c + QPointF(7 * s, -8 * s), c + QPointF(9 * s, 0), c + QPointF(0, 6 * s));
    return path;
}

void Heart(QPainter& p, QPointF c, qreal size, const QColor& fill, const QColor& outline,
           qreal width = 1.5) {
    // An invalid QColor switches off the outline or the fill. Callers use this to get a
    // filled-only or outline-only heart.
    p.setPen(outline.isValid() ? Stroke(outline, width) : Qt::NoPen);
    p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    p.drawPath(HeartPath(c, size));
}

// Arrow down into a tray: download / save.
void Download(QPainter& p, QPointF c, qreal size, const QColor& color, qreal width = 1.6) {
    const qreal h = size / 2;
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    // The stem ends at 0.35 h. The chevron has size 0.9 h, so its own half is 0.45 h and its tip
    // lands at 0.1 h + 0.225 h = 0.325 h, just above the stem end. The tray below is open at the
    // top, from 0.45 h to h.
    p.drawLine(c + QPointF(0, -h), c + QPointF(0, h * 0.35));
    Chevron(p, c + QPointF(0, h * 0.1), h * 0.9, 2, color, width);
    QPainterPath tray;
    tray.moveTo(c + QPointF(-h, h * 0.45));
    tray.lineTo(c + QPointF(-h, h));
    tray.lineTo(c + QPointF(h, h));
    tray.lineTo(c + QPointF(h, h * 0.45));
    p.drawPath(tray);
}

void Folder(QPainter& p, const QRectF& r, const QColor& color, qreal width = 1.5) {
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top());
    // The tab runs flat to 40% of the width and slopes to 50% at 20% of the height. The body's top
    // continues from there, and closeSubpath draws the bottom edge back to the start.
    path.lineTo(r.left() + r.width() * 0.4, r.top());
    path.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.2);
    path.lineTo(r.right(), r.top() + r.height() * 0.2);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

void Magnifier(QPainter& p, QPointF c, qreal size, const QColor& color, qreal width = 1.8) {
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    const qreal radius = size * 0.32;
    // The lens is shifted up and left by a tenth of size so the handle can reach the corner c +
    // size/2. The handle starts 0.72 r along each axis, about 1.02 r from the lens centre, just
    // outside the rim.
    const QPointF centre = c + QPointF(-size * 0.1, -size * 0.1);
    p.drawEllipse(centre, radius, radius);
    p.drawLine(centre + QPointF(radius * 0.72, radius * 0.72), c + QPointF(size / 2, size / 2));
}

// A landscape picture glyph: frame, mountain and sun.
void PictureGlyph(QPainter& p, const QRectF& r, const QColor& color, qreal width = 2.0) {
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    // The corner radius, ridge points and sun are all fractions of the rectangle, so the glyph
    // keeps its proportions at any size. The ridge ends 8% in from each side and 12% above the
    // bottom so it stays off the frame.
    p.drawRoundedRect(r, r.width() * 0.08, r.width() * 0.08);
    QPainterPath hills;
    hills.moveTo(r.left() + r.width() * 0.08, r.bottom() - r.height() * 0.12);
    hills.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.45);
    hills.lineTo(r.left() + r.width() * 0.58, r.top() + r.height() * 0.68);
    hills.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.55);
    hills.lineTo(r.right() - r.width() * 0.08, r.bottom() - r.height() * 0.12);
    p.drawPath(hills);
    const qreal sun = r.width() * 0.09;
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.28), sun, sun);
}

void Gear(QPainter& p, QPointF c, qreal size, const QColor& color) {
    p.setPen(Stroke(color, 1.6));
    p.setBrush(Qt::NoBrush);
    const qreal outer = size * 0.36;
    // Draws eight teeth at 45° steps. Each tooth is drawn straight up in a frame translated to c
    // and rotated. save/restore returns the painter to the unrotated state before the next tooth
    // and before the rims.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.drawLine(QPointF(0, -outer), QPointF(0, -outer - size * 0.13));
        p.restore();
    }
    p.drawEllipse(c, outer, outer);
    p.drawEllipse(c, size * 0.13, size * 0.13);
}

void Bubble(QPainter& p, QPointF c, qreal size, const QColor& color) {
    p.setPen(Stroke(color, 1.6));
    p.setBrush(Qt::NoBrush);
    // The body is size wide and 0.68 size tall, starting 0.42 size above c, so its middle line is
    // 0.08 size above c. The tail leans left from the bottom edge.
    const QRectF body(c.x() - size / 2, c.y() - size * 0.42, size, size * 0.68);
    QPainterPath path;
    path.addRoundedRect(body, 3, 3);
    p.drawPath(path);
    p.drawLine(QPointF(body.left() + size * 0.25, body.bottom()),
               QPointF(body.left() + size * 0.18, body.bottom() + size * 0.22));
    // The dots are single points that the round-capped 1.8 pen renders as small discs, spaced 0.22
    // size apart on the body's middle line.
    p.setPen(Stroke(color, 1.8));
    for (int i = -1; i <= 1; ++i) {
        p.drawPoint(QPointF(c.x() + i * size * 0.22, body.center().y()));
    }
}

void Clock(QPainter& p, QPointF c, qreal size, const QColor& color) {
    p.setPen(Stroke(color, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, size / 2, size / 2);
    p.drawLine(c, c + QPointF(0, -size * 0.3));
    p.drawLine(c, c + QPointF(size * 0.22, size * 0.1));
}

void Person(QPainter& p, QPointF c, qreal size, const QColor& color) {
    p.setPen(Stroke(color, 2.0));
    p.setBrush(Qt::NoBrush);
    // The head is a circle of radius 0.2 size centred 0.2 size above c. The shoulders are one
    // cubic rising from 0.45 size below c on each side toward 0.05 size.
    p.drawEllipse(c + QPointF(0, -size * 0.2), size * 0.2, size * 0.2);
    QPainterPath body;
    body.moveTo(c + QPointF(-size * 0.38, size * 0.45));
    body.cubicTo(c + QPointF(-size * 0.38, size * 0.05), c + QPointF(size * 0.38, size * 0.05),
                 c + QPointF(size * 0.38, size * 0.45));
    p.drawPath(body);
}

void Monitor(QPainter& p, QPointF c, qreal size, const QColor& color) {
    p.setPen(Stroke(color, 1.4));
    p.setBrush(Qt::NoBrush);
    // The screen spans 0.4 size above c to 0.22 below, and the stand line sits at 0.42 below,
    // leaving a gap under the screen.
    p.drawRoundedRect(QRectF(c.x() - size / 2, c.y() - size * 0.4, size, size * 0.62), 1.5, 1.5);
    p.drawLine(c + QPointF(-size * 0.22, size * 0.42), c + QPointF(size * 0.22, size * 0.42));
}

void Text(QPainter& p, const QRectF& r, const QString& text, const QColor& color, int pointSize,
          Qt::Alignment align = Qt::AlignCenter, bool bold = false) {
    p.setPen(color);
    // Alignment is combined with TextSingleLine, so callers pass only the placement and any line
    // break in a caption is kept on one line.
    p.setFont(SkinFont(pointSize, bold));
    p.drawText(r, align | Qt::TextSingleLine, text);
}

// ---- pictures ---------------------------------------------------------

QImage Strip(const TSkinFileInfo& info, const StatePainter& paint) {
    // Lays the states side by side. With StateSize 20 × 20 and StateCount 3, the image is 60 × 20
    // and state i is painted in a frame shifted i × 20 to the right.
    const QSize state = info.StateSize;
    QImage image(state.width() * info.StateCount, state.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < info.StateCount; ++i) {
        p.save();
        p.translate(i * state.width(), 0);
        // The clip keeps each state inside its own cell, so shapes deliberately drawn past the
        // rectangle (tabs, column ends) are cut at the cell edge. save/restore undoes both the
        // shift and the clip before the next state.
        p.setClipRect(QRect(QPoint(0, 0), state));
        // Every painter gets the same origin-based rectangle, so its coordinates are local to the
        // cell.
        paint(p, QRectF(QPointF(0, 0), QSizeF(state)), i);
        p.restore();
    }
    return image;
}

// Caption-bar buttons: white glyph; over: a light veil (red for close).
StatePainter CaptionButton(std::function<void(QPainter&, QPointF)> glyph, bool close = false) {
    return [glyph, close](QPainter& p, const QRectF& r, int state) {
        if (state == 1) {
            // Only state 1 gets a background; other states show just the glyph on transparency.
            // The close button uses an opaque red, the rest a white veil with alpha 46.
            p.fillRect(r, close ? kCloseRed : QColor(255, 255, 255, 46));
        }
        glyph(p, r.center());
    };
}

// Top tabs on the caption bar; selected (down) tabs join the white page.
// Captions are translated when drawn, so the same table draws every language.
QString Tr(const char* text) {
    // Looks up the "Skin" context in whatever translators are installed at the moment of drawing.
    // The table keeps only the source text, marked with QT_TRANSLATE_NOOP.
    return QCoreApplication::translate("Skin", text);
}

StatePainter TopTab(const char* caption) {
    return [caption](QPainter& p, const QRectF& r, int state) {
        // The body reaches 4 past the cell bottom, so the cell clip cuts off its lower corners and
        // the tab ends square. State 2 is opaque white with bold accent text, state 1 translucent
        // white, and state 0 has no fill.
        const QRectF body = r.adjusted(2, 2, -2, 4);
        if (state > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(state == 2 ? QColor(Qt::white) : QColor(255, 255, 255, 50));
            p.drawRoundedRect(body, 5, 5);
        }
        // The caption box drops 2 from the top, the same as the body's top inset, so the text
        // centres on the visible tab.
        Text(p, r.adjusted(0, 2, 0, 0), Tr(caption), state == 2 ? kAccent : QColor(Qt::white), 10,
             Qt::AlignCenter, state == 2);
    };
}

// Flat text tabs: nothing, a pale fill on hover, fill and an accent bar when
// pressed or selected. The caption comes from the button.
StatePainter FlatTab() {
    return [](QPainter& p, const QRectF& r, int state) {
        // State 0 leaves the cell fully transparent.
        if (state == 0) {
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(state == 1 ? kAccentPale : kAccentLight);
        p.drawRoundedRect(r.adjusted(1, 2, -1, -2), 4, 4);
        if (state == 2) {
            p.setBrush(kAccent);
            // Draws a 22 × 2.5 accent bar, centred horizontally, with its top 4 above the cell
            // bottom.
            p.drawRoundedRect(QRectF(r.center().x() - 11, r.bottom() - 4, 22, 2.5), 1.2, 1.2);
        }
    };
}

StatePainter Tips(const char* message, std::function<void(QPainter&, QPointF)> glyph) {
    return [message, glyph](QPainter& p, const QRectF& r, int) {
        // Positions are absolute. The circle at y 66 with radius 52 covers y 14 to 118, and the
        // message sits in a 30-tall band from y 132, so the cell must be tall enough for both. The
        // state is ignored.
        const QPointF c(r.center().x(), 66);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccentLight);
        p.drawEllipse(c, 52, 52);
        glyph(p, c);
        Text(p, QRectF(0, 132, r.width(), 30), Tr(message), kMuted, 10);
    };
}

StatePainter Placeholder() {
    return [](QPainter& p, const QRectF& r, int) {
        p.fillRect(r, kSurface);
        // The glyph is 34% of the shorter side wide and 0.8 of that tall. Its top is 0.4 w above
        // the centre, so it sits centred in the cell.
        const qreal w = std::min(r.width(), r.height()) * 0.34;
        PictureGlyph(p, QRectF(r.center().x() - w / 2, r.center().y() - w * 0.4, w, w * 0.8),
                     kBorder, 2.0);
    };
}

// The three viewer column backgrounds: which corners are rounded.
StatePainter ColumnBackground(bool roundTop, bool roundBottom) {
    return [roundTop, roundBottom](QPainter& p, const QRectF& r, int state) {
        // State 0 is nearly opaque white (alpha 235), state 1 pale accent, and any higher state
        // light accent.
        const QColor fill = state == 0   ? QColor(255, 255, 255, 235)
                            : state == 1 ? kAccentPale
                                         : kAccentLight;
        // A square end is made by pushing that edge 6 (the corner radius) outside the cell, so the
        // clip removes its rounded corners. Rounded ends are inset 0.5 so the 1-pixel border falls
        // on pixel centres.
        const QRectF body = r.adjusted(0.5, roundTop ? 0.5 : -6, -0.5, roundBottom ? -0.5 : 6);
        p.setPen(QPen(kBorder, 1));
        p.setBrush(fill);
        p.drawRoundedRect(body, 6, 6);
        // With an open top the border there is clipped away, so a kLine divider, inset 6 at each
        // end, marks the joint with the piece above.
        if (!roundTop) {
            p.setPen(QPen(kLine, 1));
            p.drawLine(QPointF(6, 0.5), QPointF(r.width() - 6, 0.5));
        }
    };
}

// Viewer column icons: normal grey, over accent, down darker accent.
StatePainter ColumnIcon(std::function<void(QPainter&, QPointF, const QColor&, int)> glyph) {
    return [glyph](QPainter& p, const QRectF& r, int state) {
        // The state is passed on as well, so a glyph can change shape and not just colour, as the
        // favourite heart does when pressed.
        const QColor color = state == 0 ? kIcon : state == 1 ? kAccent : kAccentDark;
        glyph(p, r.center(), color, state);
    };
}

QImage DrawCursor(const TSkinFileInfo& info, int dir) {
    // Every state gets the same drawing: a translucent white disc of radius 13 with a faint dark
    // outline, and a dark chevron pointing in dir, nudged 1 pixel that way (dir -1 shifts it
    // left).
    return Strip(info, [dir](QPainter& p, const QRectF& r, int) {
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(r.center(), 13, 13);
        Chevron(p, r.center() + QPointF(dir * 1.0, 0), 11, dir, kText, 2.4);
    });
}

using Painters = std::map<std::string_view, StatePainter>;

const Painters& AllPainters() {
    // Built once on first use. The keys are string literals viewed through string_view, so they
    // stay valid for the life of the program, and find compares them by content with info.Name.
    static const Painters painters = {
        {"Bkg_Frm.png",
         [](QPainter& p, const QRectF& r, int) {
             p.fillRect(r, Qt::white);
             // Draws a 30-pixel gradient caption band over a white page. Antialiasing is then
             // turned off so the integer border lands on whole pixels, from row 30 to the last row
             // and column.
             QLinearGradient caption(0, 0, 0, 30);
             caption.setColorAt(0, QColor(0x4A, 0xAE, 0xFF));
             caption.setColorAt(1, kAccent);
             p.fillRect(QRectF(0, 0, r.width(), 30), caption);
             p.setRenderHint(QPainter::Antialiasing, false);
             p.setPen(kBorder);
             p.setBrush(Qt::NoBrush);
             p.drawRect(
                 QRect(0, 30, static_cast<int>(r.width()) - 1, static_cast<int>(r.height()) - 31));
         }},
        {"Logo.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
             PictureGlyph(p, r.adjusted(4.5, 5.5, -4.5, -5.5), kAccent, 1.6);
         }},
        {"Btn_Close.png",
         CaptionButton([](QPainter& p, QPointF c) { Cross(p, c, 4.5, Qt::white, 1.5); }, true)},
        {"Btn_Min.png", CaptionButton([](QPainter& p, QPointF c) {
             p.setPen(Stroke(Qt::white, 1.5));
             p.drawLine(c + QPointF(-5, 0.5), c + QPointF(5, 0.5));
         })},
        {"Btn_Max.png", CaptionButton([](QPainter& p, QPointF c) {
             p.setPen(Stroke(Qt::white, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(c.x() - 5, c.y() - 4.5, 10, 9));
         })},
        {"Btn_Restore.png", CaptionButton([](QPainter& p, QPointF c) {
             p.setPen(Stroke(Qt::white, 1.5));
             p.setBrush(Qt::NoBrush);
             // Draws the front window as a rectangle, then the visible top and right edges of a
             // window behind it as an open polyline. The polyline starts on the front window's top
             // edge and ends on its right edge.
             p.drawRect(QRectF(c.x() - 5, c.y() - 2.5, 8, 7));
             p.drawPolyline(QPolygonF({c + QPointF(-2, -2.5), c + QPointF(-2, -5),
                                       c + QPointF(5, -5), c + QPointF(5, 2), c + QPointF(3, 2)}));
         })},
        {"Btn_Settings.png",
         CaptionButton([](QPainter& p, QPointF c) { Gear(p, c, 13, Qt::white); })},
        {"Btn_FeedBack.png",
         CaptionButton([](QPainter& p, QPointF c) { Bubble(p, c, 14, Qt::white); })},
        {"List_Tab_WP.png", TopTab(QT_TRANSLATE_NOOP("Skin", "壁纸库"))},
        {"List_Tab_User.png", TopTab(QT_TRANSLATE_NOOP("Skin", "我的壁纸"))},
        {"List_Tab_OEM.png", TopTab(QT_TRANSLATE_NOOP("Skin", "合作频道"))},
        {"Btn_LocalWP.png",
         [](QPainter& p, const QRectF& r, int state) {
             // Only hover (state 1) gets a light background and accent colours; every other state
             // draws the plain grey folder and dark text.
             if (state == 1) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(kAccentLight);
                 p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
             }
             const QColor color = state == 1 ? kAccent : kText;
             Folder(p, QRectF(8, 7, 14, 11), state == 1 ? kAccent : kIcon);
             // Calls translate in the "Skin" context directly rather than through Tr, which gives
             // the same draw-time lookup.
             Text(p, r.adjusted(28, 0, 0, 0), QCoreApplication::translate("Skin", "本地壁纸"),
                  color, 9, Qt::AlignLeft | Qt::AlignVCenter);
         }},
        {"Chk_AutoChange.png",
         [](QPainter& p, const QRectF& r, int state) {
             // Four states: 0 unchecked, 1 unchecked hover, 2 checked, 3 checked hover. State 3,
             // for example, is checked and odd, so the box fills with kAccentDark.
             const bool checked = state >= 2;
             const bool over = state % 2 == 1;
             const QRectF box(1.5, 2.5, 13, 13);
             p.setPen(QPen(checked ? (over ? kAccentDark : kAccent) : over ? kAccent : kBorder, 1));
             p.setBrush(checked ? (over ? kAccentDark : kAccent) : QColor(Qt::white));
             p.drawRoundedRect(box, 3, 3);
             if (checked) {
                 QPainterPath tick;
                 // The tick runs from the box's left middle down to near the bottom, then up to
                 // the top right, stroked white over the filled box.
                 tick.moveTo(box.left() + 3, box.center().y());
                 tick.lineTo(box.left() + 5.5, box.bottom() - 3.5);
                 tick.lineTo(box.right() - 3, box.top() + 3.5);
                 p.strokePath(tick, Stroke(Qt::white, 1.8));
             }
             Text(p, r.adjusted(20, 0, 0, 0), QCoreApplication::translate("Skin", "自动换壁纸"),
                  over ? kAccent : kText, 9, Qt::AlignLeft | Qt::AlignVCenter);
         }},
        {"MnBtn_AutoTime.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setPen(QPen(kBorder, 1));
             p.setBrush(Qt::white);
             p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
             p.setPen(QPen(kLine, 1));
             // The divider sits at x 78.5 and the chevron at 89.5 points up. The half-pixel x puts
             // the 1-pixel divider on a single pixel column.
             p.drawLine(QPointF(78.5, 4), QPointF(78.5, r.height() - 4));
             Chevron(p, QPointF(89.5, r.center().y()), 7, -2, kIcon, 1.5);
         }},
        {"PM_Bkg.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setRenderHint(QPainter::Antialiasing, false);
             p.fillRect(r, Qt::white);
             p.setPen(kBorder);
             p.drawRect(
                 QRect(0, 0, static_cast<int>(r.width()) - 1, static_cast<int>(r.height()) - 1));
         }},
        {"PM_Line.png",
         [](QPainter& p, const QRectF& r, int) { p.fillRect(QRectF(0, 3, r.width(), 1), kLine); }},
        {"PM_UpDown.png",
         [](QPainter& p, const QRectF& r, int state) {
             // State 0 points up; every other state points down.
             Chevron(p, r.center(), 8, state == 0 ? -2 : 2, kMuted, 1.6);
         }},
        {"ScrollBar_Back.png",
         [](QPainter& p, const QRectF& r, int) { p.fillRect(QRectF(3, 0, 3, r.height()), kLine); }},
        {"ScrollBar_Slider.png",
         [](QPainter& p, const QRectF& r, int state) {
             // One colour per state, indexed directly by state, so this strip must have at most
             // four states.
             const QColor colors[] = {QColor(0xC5, 0xCD, 0xD6), QColor(0xA9, 0xB4, 0xC1), kAccent,
                                      QColor(0xE3, 0xE7, 0xEC)};
             p.setPen(Qt::NoPen);
             p.setBrush(colors[state]);
             p.drawRoundedRect(QRectF(1, 1, 7, r.height() - 2), 3.5, 3.5);
         }},
        {"Btn_Cates.png", FlatTab()},
        {"Local_Tab.png", FlatTab()},
        {"Btn_Color.png",
         [](QPainter& p, const QRectF& r, int) {
             const QColor quarters[] = {QColor(0xFF, 0x5A, 0x6A), QColor(0xFF, 0xC1, 0x3B),
                                        QColor(0x3C, 0xC8, 0x7A), kAccent};
             p.setPen(Qt::NoPen);
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(quarters[i]);
                 // drawPie takes angles in sixteenths of a degree. Quarter i starts i × 90°
                 // counter-clockwise from the 3 o'clock direction, so the four colours fill the
                 // disc in order.
                 p.drawPie(r.adjusted(1, 1, -1, -1), i * 90 * 16, 90 * 16);
             }
         }},
        {"Edt_Bkg.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setPen(QPen(kBorder, 1));
             p.setBrush(kSurface);
             p.drawRoundedRect(r.adjusted(0.5, 0.5, 3.5, -0.5), 3, 3);
             p.drawRoundedRect(r.adjusted(-3.5, 0.5, -0.5, -0.5), 3, 3);
         }},
        {"Edt_Input.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setPen(QPen(kAccent, 1));
             p.setBrush(Qt::white);
             p.drawRoundedRect(r.adjusted(0.5, 0.5, 3.5, -0.5), 3, 3);
             p.drawRoundedRect(r.adjusted(-3.5, 0.5, -0.5, -0.5), 3, 3);
         }},
        {"Edt_Extra.png",
         [](QPainter& p, const QRectF& r, int state) {
             Magnifier(p, r.center(), 13, state == 0 ? kIcon : kAccent);
         }},
        {"Local_Fav_Logo.png",
         [](QPainter& p, const QRectF& r, int) { Heart(p, r.center(), 13, kRed, QColor()); }},
        {"Tips_NoneFound.png",
         Tips(QT_TRANSLATE_NOOP("Skin", "没有找到相关的壁纸"),
              [](QPainter& p, QPointF c) { Magnifier(p, c, 44, kAccent, 3); })},
        {"Tips_NoneAll.png", Tips(QT_TRANSLATE_NOOP("Skin", "还没有壁纸，去壁纸库看看吧"),
                                  [](QPainter& p, QPointF c) {
                                      PictureGlyph(p, QRectF(c.x() - 24, c.y() - 19, 48, 38),
                                                   kAccent, 3);
                                  })},
        {"Tips_NoneFav.png", Tips(QT_TRANSLATE_NOOP("Skin", "还没有收藏的壁纸"),
                                  [](QPainter& p, QPointF c) {
                                      Heart(p, c + QPointF(0, 2), 46, QColor(), kAccent, 3);
                                  })},
        {"Tips_NoneHistory.png", Tips(QT_TRANSLATE_NOOP("Skin", "还没有设置过壁纸"),
                                      [](QPainter& p, QPointF c) { Clock(p, c, 44, kAccent); })},
        {"Tips_NoneHead.png",
         Tips(QT_TRANSLATE_NOOP("Skin", "还没有头像"),
              [](QPainter& p, QPointF c) { Person(p, c + QPointF(0, 2), 48, kAccent); })},
        {"PrevBkgSmall.png", Placeholder()},
        {"PrevBkg.png", Placeholder()},
        {"PrevClose.png",
         [](QPainter& p, const QRectF& r, int state) {
             // Translucent black at rest, red on hover, and a darker red for any later state.
             const QColor fill = state == 0   ? QColor(0, 0, 0, 120)
                                 : state == 1 ? kCloseRed
                                              : QColor(0xB8, 0x0E, 0x1C);
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawEllipse(r.center(), 9, 9);
             Cross(p, r.center(), 3.5, Qt::white, 1.6);
         }},
        {"Pre_HotBkg.png",
         [](QPainter& p, const QRectF& r, int) {
             // The veil darkens from alpha 70 at the top to 150 at the bottom.
             QLinearGradient veil(0, 0, 0, r.height());
             veil.setColorAt(0, QColor(0, 0, 0, 70));
             veil.setColorAt(1, QColor(0, 0, 0, 150));
             p.fillRect(r, veil);
         }},
        {"PrevSetWP.png",
         [](QPainter& p, const QRectF& r, int) {
             Monitor(p, QPointF(9, r.center().y()), 12, Qt::white);
             Text(p, r.adjusted(19, 0, 0, 0), QCoreApplication::translate("Skin", "设为壁纸"),
                  Qt::white, 9, Qt::AlignLeft | Qt::AlignVCenter);
         }},
        {"PrevFav.png",
         [](QPainter& p, const QRectF& r, int state) {
             // Hover fills the white-outlined heart with red; other states pass an invalid fill
             // and leave it hollow.
             Heart(p, r.center(), 14, state == 1 ? kRed : QColor(), Qt::white, 1.4);
         }},
        {"PrevDown.png",
         [](QPainter& p, const QRectF& r, int) { Download(p, r.center(), 12, Qt::white, 1.5); }},
        {"PrevDownOpen.png",
         [](QPainter& p, const QRectF& r, int) {
             Folder(p, r.adjusted(2, 3, -2, -3), Qt::white);
             // A small down chevron sits 1.5 below the centre, inside the folder outline.
             Chevron(p, r.center() + QPointF(0, 1.5), 5, 2, Qt::white, 1.4);
         }},
        {"Viewer_Return.png",
         [](QPainter& p, const QRectF& r, int state) {
             if (state > 0) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(state == 1 ? kAccentPale : kAccentLight);
                 p.drawRoundedRect(r.adjusted(1, 2, -1, -2), 4, 4);
             }
             const QColor color = state == 0 ? kText : state == 1 ? kAccent : kAccentDark;
             // The chevron and caption share one colour, so the text changes with the state along
             // with the arrow.
             Chevron(p, QPointF(18, r.center().y()), 10, -1, color, 1.8);
             Text(p, r.adjusted(28, 0, 0, 0), QCoreApplication::translate("Skin", "返回"), color,
                  10, Qt::AlignLeft | Qt::AlignVCenter);
         }},
        {"Bkg_Viewer.png",
         [](QPainter& p, const QRectF& r, int) {
             // Draws four one-pixel rows from the top: line, surface, line and a slightly lighter
             // tone. Anything below row 3 stays transparent.
             p.fillRect(QRectF(0, 0, r.width(), 1), kLine);
             p.fillRect(QRectF(0, 1, r.width(), 1), kSurface);
             p.fillRect(QRectF(0, 2, r.width(), 1), kLine);
             p.fillRect(QRectF(0, 3, r.width(), 1), QColor(0xEF, 0xF2, 0xF5));
         }},
        {"Viewer_Btn_SetWP.png",
         [](QPainter& p, const QRectF& r, int state) {
             p.setPen(Qt::NoPen);
             p.setBrush(state == 0 ? kAccent : kAccentDark);
             // The corner radius of 20 gives the button rounded ends. The monitor icon sits at x
             // 38 and the bold caption starts at x 52.
             p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
             Monitor(p, QPointF(38, r.center().y()), 16, Qt::white);
             Text(p, r.adjusted(52, 0, 0, 0), QCoreApplication::translate("Skin", "设为壁纸"),
                  Qt::white, 11, Qt::AlignLeft | Qt::AlignVCenter, true);
         }},
        {"Viewer_Btn_Fav.png",
         ColumnIcon([](QPainter& p, QPointF c, const QColor& color, int state) {
             // Pressed draws a solid red heart; other states draw an outline in the state colour.
             if (state == 2) {
                 Heart(p, c, 20, kRed, kRed, 1.6);
             } else {
                 Heart(p, c, 20, QColor(), color, 1.8);
             }
         })},
        {"Viewer_Btn_Save.png", ColumnIcon([](QPainter& p, QPointF c, const QColor& color, int) {
             Download(p, c, 16, color, 1.8);
         })},
        {"Viewer_Btn_Info.png", ColumnIcon([](QPainter& p, QPointF c, const QColor& color, int) {
             p.setPen(Stroke(color, 1.8));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(c, 9, 9);
             // Draws a circle of radius 9 with a stem just below centre and a dot 4.5 above. The
             // round-capped pen turns the single point into a dot.
             p.drawLine(c + QPointF(0, -1), c + QPointF(0, 4.5));
             p.drawPoint(c + QPointF(0, -4.5));
         })},
        {"Viewer_Btn_Bkg.png", ColumnBackground(true, true)},
        {"Viewer_Btn_Bkg_Top.png", ColumnBackground(true, false)},
        {"Viewer_Btn_Bkg_Middle.png", ColumnBackground(false, false)},
        {"Viewer_Btn_Bkg_Bottom.png", ColumnBackground(false, true)},
        {"Viewer_Prev_Thumb.png",
         [](QPainter& p, const QRectF& r, int state) {
             // Hover and later states get a pale or light rounded background. The chevron is grey
             // only in state 0.
             if (state > 0) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(state == 1 ? kAccentPale : kAccentLight);
                 p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
             }
             Chevron(p, r.center(), 12, -1, state == 0 ? kIcon : kAccent, 2);
         }},
        {"Viewer_Next_Thumb.png",
         [](QPainter& p, const QRectF& r, int state) {
             if (state > 0) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(state == 1 ? kAccentPale : kAccentLight);
                 p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
             }
             Chevron(p, r.center(), 12, 1, state == 0 ? kIcon : kAccent, 2);
         }},
        {"Viewer_Prev.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0, 0, 0, 90));
             // Draws a translucent black rounded panel behind a large white chevron, the same in
             // every state.
             p.drawRoundedRect(r, 8, 8);
             Chevron(p, r.center(), 22, -1, Qt::white, 3);
         }},
        {"Viewer_Next.png",
         [](QPainter& p, const QRectF& r, int) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0, 0, 0, 90));
             p.drawRoundedRect(r, 8, 8);
             Chevron(p, r.center(), 22, 1, Qt::white, 3);
         }},
        {"Tip_bkg.png",
         [](QPainter& p, const QRectF& r, int) {
             QPainterPath bubble;
             // The bubble starts 6 below the top, leaving room for a triangular pointer from (8,
             // 7) up to (14, 0). Uniting the paths fills them as one shape with no seam. The
             // caption box runs from x 8 to 16 short of the right edge.
             bubble.addRoundedRect(QRectF(0, 6, r.width(), r.height() - 6), 6, 6);
             QPainterPath arrow;
             arrow.moveTo(8, 7);
             arrow.lineTo(14, 0);
             arrow.lineTo(20, 7);
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawPath(bubble.united(arrow));
             Text(p, QRectF(8, 6, r.width() - 24, r.height() - 6),
                  QCoreApplication::translate("Skin", "按颜色找壁纸"), Qt::white, 9,
                  Qt::AlignLeft | Qt::AlignVCenter);
         }},
        {"Tip_Close.png",
         [](QPainter& p, const QRectF& r, int state) {
             // Hover adds a white disc behind the cross and turns the cross accent; other states
             // draw a white cross only.
             if (state == 1) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(Qt::white);
                 p.drawEllipse(r.center(), 6, 6);
             }
             Cross(p, r.center(), 2.8, state == 1 ? kAccent : QColor(Qt::white), 1.4);
         }},
        {"Viewer_Hint_Bkg.png",
         [](QPainter& p, const QRectF& r, int) {
             QPainterPath panel;
             // The panel stops 7 short of the right edge. There, a pointer spanning y 12 to 24
             // with its tip at y 18 is united in, so a single outline traces both.
             panel.addRoundedRect(QRectF(0.5, 0.5, r.width() - 7, r.height() - 1), 6, 6);
             QPainterPath arrow;
             arrow.moveTo(r.width() - 7, 12);
             arrow.lineTo(r.width() - 0.5, 18);
             arrow.lineTo(r.width() - 7, 24);
             p.setPen(QPen(kBorder, 1));
             p.setBrush(Qt::white);
             p.drawPath(panel.united(arrow));
         }},
    };
    return painters;
}

} // namespace

QImage DrawSkinPicture(const TSkinFileInfo& info) {
    // Cursor names are handled before the table lookup. An unknown name yields a null QImage,
    // which WritePicture then reports as a failure.
    if (info.Name == "Viewer_Prev.cur") {
        return DrawCursor(info, -1);
    }
    if (info.Name == "Viewer_Next.cur") {
        return DrawCursor(info, 1);
    }
    const auto& painters = AllPainters();
    const auto it = painters.find(info.Name);
    return it == painters.end() ? QImage() : Strip(info, it->second);
}

namespace {

bool WritePicture(const QString& path, const QString& name, const QImage& image) {
    // A null image fails without touching the disk. Names ending in .cur go to WriteCursorFile
    // with the image centre as the point; everything else is saved as PNG.
    return !image.isNull() && (name.endsWith(QLatin1String(".cur"))
                                   ? WriteCursorFile(path, image, image.rect().center())
                                   : image.save(path, "PNG"));
}

} // namespace

QStringList WriteSkinTranslation(const QString& dir, QTranslator& translator) {
    QStringList failed;
    std::map<QString, QImage> asWritten;
    // The first pass draws every picture with the translators already installed, keyed by file
    // name, as the baseline.
    for (const TSkinFileInfo& info : kSkinFiles) {
        asWritten[QString::fromLatin1(info.Name.data(), info.Name.size())] = DrawSkinPicture(info);
    }
    // From here on, Tr and QCoreApplication::translate consult this translator, so the second pass
    // draws captions in its language.
    QCoreApplication::installTranslator(&translator);
    if (!QDir().mkpath(dir)) {
        failed << dir;
    }
    for (const TSkinFileInfo& info : kSkinFiles) {
        const QString name = QString::fromLatin1(info.Name.data(), info.Name.size());
        const QImage image = DrawSkinPicture(info);
        // Only pictures whose pixels differ from the baseline are written. A caption-free picture
        // such as Btn_Close.png, or a caption the translator does not cover, draws identically and
        // is skipped. The loop runs even after a failed mkpath has been recorded.
        if (image != asWritten[name] && !WritePicture(QDir(dir).filePath(name), name, image)) {
            failed << name;
        }
    }
    // Removing the translator returns later drawing to the translation state from before the call.
    QCoreApplication::removeTranslator(&translator);
    return failed;
}

QStringList WriteDefaultSkin(const QString& dir) {
    QStringList failed;
    // If the folder cannot be created, only its path is returned and no picture is drawn.
    if (!QDir().mkpath(dir)) {
        failed << dir;
        return failed;
    }
    for (const TSkinFileInfo& info : kSkinFiles) {
        const QString name = QString::fromLatin1(info.Name.data(), info.Name.size());
        // Each failure adds the file name rather than the full path, and the loop carries on with
        // the remaining pictures.
        if (!WritePicture(QDir(dir).filePath(name), name, DrawSkinPicture(info))) {
            failed << name;
        }
    }
    return failed;
}

} // namespace zarvelo
