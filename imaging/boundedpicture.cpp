#include "imaging/boundedpicture.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace zarvelo {

namespace {

void SetWhy(QString* why, const QString& text) {
    if (why != nullptr) {
        *why = text;
    }
}

QString SizeText(QSize size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

TPictureBound BoundForBox(QSize box) {
    if (box.isEmpty()) {
        return kWholePictureBound;
    }
    const qint64 width =
        std::min<qint64>(qint64(box.width()) * kBoxOversize, kWholePictureBound.maxSide);
    const qint64 height =
        std::min<qint64>(qint64(box.height()) * kBoxOversize, kWholePictureBound.maxSide);
    return {int(std::max(width, height)), std::min(width * height, kWholePictureBound.maxPixels)};
}

bool WithinBound(QSize declared, TPictureBound bound) {
    return !declared.isEmpty() && declared.width() <= bound.maxSide &&
           declared.height() <= bound.maxSide &&
           qint64(declared.width()) * declared.height() <= bound.maxPixels;
}

bool PrepareBoundedRead(QImageReader& reader, TPictureBound bound, QString* why) {
    // No decoder allocation limit here: QImageReader's limit is one value for
    // the whole process, so one picture's bound would cut off every other
    // decode running at the time (the desktop copy among them). The declared
    // size is checked instead, and the decode is scaled to its box.
    const QSize declared = reader.size();
    if (declared.isValid() && !WithinBound(declared, bound)) {
        SetWhy(why, QStringLiteral("picture of %1 over the bound of %2 pixels a side, %3 pixels")
                        .arg(SizeText(declared))
                        .arg(bound.maxSide)
                        .arg(bound.maxPixels));
        return false;
    }
    return true;
}

QImage ReadBoundedPicture(QIODevice* device, TPictureBound bound, QSize box, QString* why) {
    QImageReader reader(device);
    if (!PrepareBoundedRead(reader, bound, why)) {
        return {};
    }
    const QSize declared = reader.size();
    if (!box.isEmpty() && declared.isValid() &&
        (declared.width() > box.width() || declared.height() > box.height())) {
        reader.setScaledSize(declared.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        SetWhy(why, QStringLiteral("cannot read the picture: ") + reader.errorString());
        return {};
    }
    if (!declared.isValid()) {
        // Told only by decoding: the allocation limit held it near the bound.
        if (!WithinBound(image.size(), bound)) {
            SetWhy(why, QStringLiteral("picture of %1 over the bound").arg(SizeText(image.size())));
            return {};
        }
        if (!box.isEmpty() && (image.width() > box.width() || image.height() > box.height())) {
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    return image;
}

QImage ReadBoundedPicture(const QString& file, TPictureBound bound, QSize box, QString* why) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        SetWhy(why, QStringLiteral("cannot open \"%1\": %2").arg(file, in.errorString()));
        return {};
    }
    return ReadBoundedPicture(&in, bound, box, why);
}

} // namespace zarvelo
