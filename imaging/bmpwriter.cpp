#include "imaging/bmpwriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

namespace zarvelo {

// A 32-bit uncompressed BMP (BITMAPINFOHEADER, bottom-up rows). An RGB32
// image already holds its pixels as B, G, R, X bytes, which is this format's
// row layout, so rows are written as they are, without a per-pixel pass.
bool WriteBmp32(const QImage& picture, QIODevice& out) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const quint32 rowBytes = static_cast<quint32>(image.width()) * 4;
    const quint32 pixelBytes = rowBytes * static_cast<quint32>(image.height());
    QByteArray header(54, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, header.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54 + pixelBytes); // file size
    put32(10, 54);             // offset of the pixels
    put32(14, 40);             // BITMAPINFOHEADER
    put32(18, static_cast<quint32>(image.width()));
    put32(22, static_cast<quint32>(image.height())); // positive: bottom-up
    put16(26, 1);                                    // planes
    put16(28, 32);                                   // bits per pixel
    put32(34, pixelBytes);                           // BI_RGB, image size
    put32(38, 2835);                                 // 72 dpi
    put32(42, 2835);
    if (out.write(header) != header.size()) {
        return false;
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
        if (out.write(row, rowBytes) != static_cast<qint64>(rowBytes)) {
            return false;
        }
    }
    return true;
}

} // namespace zarvelo
