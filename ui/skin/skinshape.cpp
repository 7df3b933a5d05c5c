/*
 * Builds a window mask from a skin picture when no compositing manager runs. The picture is
 * nine-slice drawn into a transparent image of the window's size. Each row is then scanned for
 * runs of pixels with alpha of at least kSolidAlpha, and each run becomes a one-pixel-high
 * rectangle of the mask region.
 */
#include "ui/skin/skinshape.h"

#include "platform/compositing.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace zarvelo {

namespace {
constexpr int kSolidAlpha = 0xE0;
} // namespace

void SetSkinShape(QWidget& window, const QPixmap& picture, const TSplit& split) {
    // Any of these cases leaves the window unmasked, so a mask from an earlier call does not
    // linger.
    if (picture.isNull() || !picture.hasAlphaChannel() || window.size().isEmpty() ||
        platform::ScreenComposited()) {
        window.clearMask();
        return;
    }
    // Premultiplied ARGB32 stores one 32-bit pixel per QRgb, so the scan below can read alpha
    // straight from each row.
    QImage drawn(window.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        DrawNineSlice(painter, QRect(QPoint(0, 0), window.size()), picture, split);
    }
    // Only the nearly opaque pixels: without compositing a half-clear edge
    // pixel shows over black, as a dark fringe.
    QRegion shape;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        int x = 0;
        while (x < drawn.width()) {
            // Skips a clear stretch; the next loop takes the solid run after it, so each row
            // alternates clear and solid runs up to its end.
            while (x < drawn.width() && qAlpha(row[x]) < kSolidAlpha) {
                ++x;
            }
            const int start = x;
            while (x < drawn.width() && qAlpha(row[x]) >= kSolidAlpha) {
                ++x;
            }
            if (x > start) {
                shape += QRect(start, y, x - start, 1);
            }
        }
    }
    window.setMask(shape);
}

} // namespace zarvelo
