/*
 * Locates, loads and draws the pictures and cursors of the skin. Pictures are horizontal strips of
 * equal-width state slices: SliceStrip and StateSize cut them up, and StateSliceIndex maps a
 * button status to a slice. NineSliceParts splits a picture into up to nine source and target
 * rectangles, so corners keep their size while edges and centre stretch; DrawNineSlice and
 * DrawStripState paint with it. Cursor files are read and written by patching the .cur header into
 * an .ico header and back, so Qt's ico plugin can handle them.
 */
#include "ui/skin/skinpicture.h"

#include "imaging/boundedpicture.h"
#include "platform/paths.h"
#include "platform/uilanguage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace zarvelo {

namespace {

// A source span of the picture and the target span it is stretched onto, on one axis.
struct AxisPart {
    int SourceStart, SourceLength, TargetStart, TargetLength;
};

// Splits one axis into head, middle and tail parts (see the header).
std::array<AxisPart, 3> SplitAxis(int sourceLength, int targetStart, int targetLength, int a,
                                  int b) {
    // a and b are the source offsets where the middle starts and ends. When b <= a the axis is not
    // split, and the whole source is stretched over the target. For example, with source 9, a=3,
    // b=6 and target 20, the parts are 3, 14 and 3 long. When the target is too short for both
    // ends, they shrink in proportion: with target 4, head = 3*4/6 = 2 and tail = 2.
    a = std::clamp(a, 0, sourceLength);
    b = std::clamp(b, 0, sourceLength);
    if (b <= a) {
        return {{{0, 0, targetStart, 0},
                 {0, sourceLength, targetStart, targetLength},
                 {sourceLength, 0, targetStart + targetLength, 0}}};
    }
    int head = a;
    int tail = sourceLength - b;
    int middle = targetLength - head - tail;
    if (middle < 0) {
        const int fixed = head + tail;
        head = fixed > 0 ? head * targetLength / fixed : 0;
        tail = targetLength - head;
        middle = 0;
    }
    return {{{0, a, targetStart, head},
             {a, b - a, targetStart + head, middle},
             {b, sourceLength - b, targetStart + head + middle, tail}}};
}

// .cur / .ico directory header fields (little endian).
constexpr int kTypeOffset = 2;
constexpr int kCountOffset = 4;
constexpr int kEntryPlanesOffset = 6 + 4;
constexpr int kEntryBitsOffset = 6 + 6;

// Both word helpers expect offset+2 to lie within the array; callers first check the length is at
// least 22.
void PutWord(QByteArray& bytes, int offset, quint16 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

quint16 GetWord(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

} // namespace

QString SkinFile(const QString& name, const QString& dir) {
    // With a picture name such as Btn_Close.png, any language other than Chinese first tries the
    // language's subfolder of the skin folder, and falls back to the skin folder itself. An empty
    // name skips the language lookup.
    const QString folder = dir.isEmpty() ? SkinDir() : WithTrailingSlash(dir);
    // A picture with text may have a version in the language's folder.
    const platform::UiLanguage language = platform::CurrentUiLanguage();
    if (language != platform::UiLanguage::Chinese && !name.isEmpty()) {
        const QString translated =
            folder + platform::UiLanguageName(language) + QLatin1Char('/') + name;
        if (QFileInfo::exists(translated)) {
            return translated;
        }
    }
    return folder + name;
}

QPixmap LoadSkinPicture(const QString& name, const QString& dir) {
    if (name.isEmpty()) {
        return {};
    }
    // Server skin files come from outside: their size is bounded.
    return QPixmap::fromImage(ReadBoundedPicture(SkinFile(name, dir), kWholePictureBound));
}

// The slice width is rounded down, and leftover pixels at the right are dropped. For example, a
// strip 92 wide with 3 states gives slices of 30, and the last 2 columns go unused. A strip
// narrower than count gives no slices.
std::vector<QPixmap> SliceStrip(const QPixmap& strip, int count) {
    std::vector<QPixmap> slices;
    if (strip.isNull() || count < 1) {
        return slices;
    }
    const int width = strip.width() / count;
    if (width < 1) {
        return slices;
    }
    slices.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        slices.push_back(strip.copy(i * width, 0, width, strip.height()));
    }
    return slices;
}

QSize StateSize(const QPixmap& strip, int count) {
    if (strip.isNull() || count < 1) {
        return {};
    }
    return {strip.width() / count, strip.height()};
}

// A status is used directly as the slice index when the strip has that many slices. Otherwise a
// selected state falls back to the down slice, clamped to the last slice, and every other status
// falls back to slice 0. Without slices the result is -1.
int StateSliceIndex(TButtonStatus status, int count) {
    if (count < 1) {
        return -1;
    }
    const int own = static_cast<int>(status);
    if (own < count) {
        return own;
    }
    if (status == bsSelect) {
        return std::min(static_cast<int>(bsDown), count - 1);
    }
    return 0;
}

// Rows and columns from SplitAxis are crossed. Any part with an empty source or target span is
// skipped, so an unsplit picture yields a single part.
std::vector<TSlicePart> NineSliceParts(QSize source, const QRect& target, const TSplit& split) {
    std::vector<TSlicePart> parts;
    if (source.isEmpty() || target.isEmpty()) {
        return parts;
    }
    const auto columns =
        SplitAxis(source.width(), target.left(), target.width(), split.Left, split.Right);
    const auto rows =
        SplitAxis(source.height(), target.top(), target.height(), split.Top, split.Bottom);
    for (const AxisPart& row : rows) {
        for (const AxisPart& column : columns) {
            if (row.SourceLength <= 0 || column.SourceLength <= 0 || row.TargetLength <= 0 ||
                column.TargetLength <= 0) {
                continue;
            }
            parts.push_back(
                {QRect(column.SourceStart, row.SourceStart, column.SourceLength, row.SourceLength),
                 QRect(column.TargetStart, row.TargetStart, column.TargetLength,
                       row.TargetLength)});
        }
    }
    return parts;
}

void DrawNineSlice(QPainter& painter, const QRect& target, const QPixmap& picture,
                   const TSplit& split) {
    if (picture.isNull()) {
        return;
    }
    // Stretched parts are scaled without smoothing to keep hard pixel edges; the hint stays off on
    // the painter after the call.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const TSlicePart& part : NineSliceParts(picture.size(), target, split)) {
        painter.drawPixmap(part.Target, picture, part.Source);
    }
}

void DrawStripState(QPainter& painter, const QRect& target, const QPixmap& strip, int count,
                    int index, const TSplit& split) {
    const QSize size = StateSize(strip, count);
    if (size.isEmpty() || index < 0 || index >= count) {
        return;
    }
    // The state slice is cut out first, so split offsets are measured inside one state, not across
    // the whole strip.
    DrawNineSlice(painter, target, strip.copy(index * size.width(), 0, size.width(), size.height()),
                  split);
}

QCursor LoadSkinCursor(const QString& name, const QString& dir) {
    QFile file(SkinFile(name, dir));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // At most 1 MiB is read. The 22 bytes checked are the 6-byte header plus one 16-byte directory
    // entry: the first word must be 0, the type 2 (cursor), and the count at least 1.
    QByteArray bytes = file.read(1 << 20);
    if (bytes.size() < 22 || GetWord(bytes, 0) != 0 || GetWord(bytes, kTypeOffset) != 2 ||
        GetWord(bytes, kCountOffset) < 1) {
        return {};
    }
    // A cursor file keeps the hotspot in the first entry's fields that an icon uses for planes and
    // bit count.
    const QPoint hotspot(GetWord(bytes, kEntryPlanesOffset), GetWord(bytes, kEntryBitsOffset));
    // The icon reader takes the same layout with type 1 and plane/bit fields.
    PutWord(bytes, kTypeOffset, 1);
    PutWord(bytes, kEntryPlanesOffset, 1);
    PutWord(bytes, kEntryBitsOffset, 32);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    return QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
}

// The inverse of LoadSkinCursor: writes an ARGB32 icon through Qt's ico writer, then marks it as a
// cursor. The hotspot goes into the first entry's planes and bit-count fields. Returns false if
// encoding fails, the output is shorter than one header and entry, or the file is not fully
// written and flushed.
bool WriteCursorFile(const QString& path, const QImage& image, QPoint hotspot) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
            return false;
        }
    }
    if (bytes.size() < 22) {
        return false;
    }
    PutWord(bytes, kTypeOffset, 2);
    PutWord(bytes, kEntryPlanesOffset, static_cast<quint16>(hotspot.x()));
    PutWord(bytes, kEntryBitsOffset, static_cast<quint16>(hotspot.y()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace zarvelo
