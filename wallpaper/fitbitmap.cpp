#include "wallpaper/fitbitmap.h"

#include "imaging/boundedpicture.h"
#include "platform/debuglog.h"

#include <QImageReader>
#include <QPainter>

namespace zarvelo {

namespace {
// The crop step: the top-left part within the box when crop is set.
QImage CropToBox(const QImage& image, int W, int H, bool crop) {
    const int width = crop && W < image.width() ? W : image.width();
    const int height = crop && H < image.height() ? H : image.height();
    if (width == image.width() && height == image.height()) {
        return image;
    }
    return image.copy(0, 0, width, height);
}

// Draws image stretched to rect, keeping only its top-left part within box,
// with bilinear filtering (sound down to half the size).
QImage ScaleInto(const QImage& image, QSize rect, QSize box) {
    const bool alpha = image.hasAlphaChannel();
    QImage result(rect.boundedTo(box),
                  alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (alpha) {
        result.fill(Qt::transparent);
    }
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), rect), image);
    painter.end();
    return result;
}
} // namespace

QSize FitRect(QSize picture, QSize box) {
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    const qint64 W = box.width();
    const qint64 H = box.height();
    if (w <= W / 2 && h <= H / 2) {
        return box;
    }
    if (w <= W && h <= H) {
        return picture;
    }
    if (w <= 0 || h <= 0) {
        return box;
    }
    if (W < H * w / h || W < w) {
        return QSize(static_cast<int>(W), static_cast<int>(W * h / w));
    }
    return QSize(static_cast<int>(H * w / h), static_cast<int>(H));
}

void FitBitmap(QImage& bitmap, int W, int H, bool crop) {
    if (bitmap.isNull() || W <= 0 || H <= 0) {
        return;
    }
    const QSize rect = FitRect(bitmap.size(), QSize(W, H));
    if (rect.isEmpty()) {
        bitmap = QImage();
        return;
    }
    if (rect != bitmap.size()) {
        bitmap = bitmap.scaled(rect, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    bitmap = CropToBox(bitmap, W, H, crop);
}

bool LoadPicFit(QImage& png, int W, int H, const QString& file) {
    QImageReader reader(file);
    QString why;
    if (!PrepareBoundedRead(reader, kWholePictureBound, &why)) {
        platform::DebugLog(QStringLiteral("picture not shown: %1: %2").arg(file, why));
        return false;
    }
    const QSize size = reader.size();
    const QSize rect = size.isValid() && W > 0 && H > 0 ? FitRect(size, QSize(W, H)) : QSize();
    if (!rect.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // JPEG decodes at 1/2, 1/4 or 1/8 in the DCT domain, skipping most
        // of its work. Asked for exactly that size the reader scales no
        // further; the largest reduction still at least as large as the
        // fitted rectangle is taken.
        int reduction = 1;
        while (reduction < 8) {
            const int next = reduction * 2;
            if (size.width() % next != 0 || size.height() % next != 0 ||
                size.width() / next < rect.width() || size.height() / next < rect.height()) {
                break;
            }
            reduction = next;
        }
        if (reduction > 1) {
            reader.setScaledSize(size / reduction);
        } else if (rect.width() * 2 <= size.width() && rect.height() * 2 <= size.height()) {
            // No exact reduction (odd sizes): the reader reduces and scales.
            reader.setScaledSize(rect);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    if (!rect.isEmpty() && image.size() == rect) {
        image = CropToBox(image, W, H, true);
    } else if (!rect.isEmpty() && image.width() <= rect.width() * 2 &&
               image.height() <= rect.height() * 2 && image.width() >= rect.width() &&
               image.height() >= rect.height()) {
        // At most halving what is left: bilinear filtering draws straight
        // into the cropped result, without an intermediate picture.
        image = ScaleInto(image, rect, QSize(W, H));
    } else {
        FitBitmap(image, W, H, true);
    }
    image.convertTo(QImage::Format_ARGB32);
    png = std::move(image);
    return true;
}

} // namespace zarvelo
