#include "wallpaper/fitbitmap.h"

#include <QImageReader>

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
    const QSize size = reader.size();
    bool reduced = false;
    if (size.isValid() && W > 0 && H > 0) {
        const QSize rect = FitRect(size, QSize(W, H));
        // Decoding straight at the fitted size lets JPEG skip most of its work;
        // the picture then only needs the crop step.
        if (!rect.isEmpty() && rect.width() * 2 <= size.width() &&
            rect.height() * 2 <= size.height()) {
            reader.setScaledSize(rect);
            reduced = true;
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    if (reduced) {
        image = CropToBox(image, W, H, true);
    } else {
        FitBitmap(image, W, H, true);
    }
    png = image.convertToFormat(QImage::Format_ARGB32);
    return true;
}

} // namespace zarvelo
