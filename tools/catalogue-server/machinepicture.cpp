/*
 * Answers the local catalogue's questions about one picture file: whether its kind is passed on
 * unchanged, the size it is offered at, and its pixels drawn into a requested box. SVG files go
 * through OpenVector, which turns away oversized or invalid files, and are rendered straight into
 * the box. Bitmaps go through QImageReader with their stored rotation applied, and are decoded
 * smaller when that still covers twice the box. Every size is checked with PictureSizeAllowed, and
 * any failure gives an empty QSize or a null QImage.
 */
#include "tools/catalogue-server/machinepicture.h"

#include "tools/catalogue-server/wallpapermetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace zarvelo::server {

namespace {

std::unique_ptr<QSvgRenderer> OpenVector(const QString& file) {
    const QFileInfo info(file);
    // The byte cap is checked before QSvgRenderer parses anything.
    if (!info.isFile() || info.size() > kVectorMaxBytes) {
        return nullptr;
    }
    auto renderer = std::make_unique<QSvgRenderer>(file);
    // An empty default size gives no aspect ratio to scale, so such a file counts as unreadable.
    if (!renderer->isValid() || renderer->defaultSize().isEmpty()) {
        return nullptr;
    }
    return renderer;
}

// The rectangle a picture of `size` takes to cover `box`, centred on it.
QRectF CoverRect(QSizeF size, QSizeF box) {
    // Worked: a 1000x500 picture covering a 400x400 box becomes 800x400 at x = -200, y = 0, so the
    // overflow is split evenly and clipped by the image.
    const QSizeF covered = size.scaled(box, Qt::KeepAspectRatioByExpanding);
    return {(box.width() - covered.width()) / 2, (box.height() - covered.height()) / 2,
            covered.width(), covered.height()};
}

} // namespace

bool ServedAsItIs(const QString& file) {
    static const QStringList kKinds{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("png"), QStringLiteral("gif"),
                                    QStringLiteral("bmp")};
    return kKinds.contains(QFileInfo(file).suffix().toLower());
}

QSize MachinePictureSize(const QString& file) {
    QSize size;
    if (IsVectorName(file)) {
        const auto renderer = OpenVector(file);
        if (renderer == nullptr) {
            return {};
        }
        size = renderer->defaultSize();
        // A 1920x1080 SVG is offered at 3840x2160; the height is held to kPictureMaxSide.
        if (size.width() < kVectorOfferedWidth) {
            size = size.scaled(kVectorOfferedWidth, kPictureMaxSide, Qt::KeepAspectRatio);
        }
    } else {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        size = reader.size();
        // reader.size() is in stored orientation, so a quarter turn swaps the sides to match what
        // autoTransform reads.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
            size.transpose();
        }
    }
    return PictureSizeAllowed(size) ? size : QSize();
}

QImage ReadMachinePicture(const QString& file, QSize box, bool fill) {
    if (box.isEmpty() || !PictureSizeAllowed(box)) {
        return {};
    }
    if (IsVectorName(file)) {
        const auto renderer = OpenVector(file);
        if (renderer == nullptr) {
            return {};
        }
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target rect alone fixes the shape: with fill it keeps the aspect ratio and overflows
        // the box, without fill the picture is stretched.
        renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer->render(&painter, fill ? CoverRect(renderer->defaultSize(), box)
                                        : QRectF(QPointF(0, 0), QSizeF(box)));
        return image;
    }
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    const bool turned = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
    if (!PictureSizeAllowed(size)) {
        return {};
    }
    // Worked: a 6000x4000 photo for an 800x600 box decodes at 1800x1200. A turned picture is
    // decoded in full, since size is in stored orientation while box is in displayed orientation.
    const QSize decode = size.scaled(box * 2, Qt::KeepAspectRatioByExpanding);
    if (!turned && decode.width() < size.width()) {
        reader.setScaledSize(decode);
    }
    const QImage read = reader.read();
    if (read.isNull()) {
        return {};
    }
    if (!fill) {
        return read.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QImage covered =
        read.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts the centre: 1800x1200 covering 800x600 becomes 900x600, cut from x = 50.
    return covered.copy((covered.width() - box.width()) / 2, (covered.height() - box.height()) / 2,
                        box.width(), box.height());
}

} // namespace zarvelo::server
