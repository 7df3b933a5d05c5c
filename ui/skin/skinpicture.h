#pragma once

// Skin pictures: loading from the skin folder, cutting state strips into equal
// slices, choosing the slice for a control's status, and nine-slice drawing.
//
// Split values are the positions of the split lines inside one state picture,
// counted from its left and top edges (they are not border widths): the left
// and top parts are [0, Left) and [0, Top), the right and bottom parts
// [Right, width) and [Bottom, height), and the parts between them stretch.
// When Right <= Left (or Bottom <= Top) the picture is not split along that
// axis and stretches as a whole. A target smaller than the fixed parts
// shrinks them in proportion.
//
// Pictures are drawn without smoothing and at whole logical pixels, so they
// stay crisp at device pixel ratio 1 and 2.
//
// Thread contract: the free functions are re-entrant; pixmaps (and so every
// function here that makes one) belong to the GUI thread.

#include <QCursor>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class QPainter;

namespace zarvelo {

// Status of a skinned control, in the order of the slices of a state strip.
enum TButtonStatus { bsNormal = 0, bsOver = 1, bsDown = 2, bsDisable = 3, bsSelect = 4 };

struct TSplit {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TSplit&, const TSplit&) = default;
};

// One part of a nine-slice drawing: where it comes from and where it goes.
struct TSlicePart {
    QRect Source;
    QRect Target;
};

// Full path of a skin file: `dir` + name, SkinDir() when dir is empty; in a
// language other than the texts as written, the language's sub-folder
// ("en/" + name) when it holds the file.
[[nodiscard]] QString SkinFile(const QString& name, const QString& dir = QString());
// The picture of a skin file; a null pixmap when the file is missing or bad,
// or declares a picture over kWholePictureBound (imaging/boundedpicture.h).
[[nodiscard]] QPixmap LoadSkinPicture(const QString& name, const QString& dir = QString());

// Cuts a horizontal strip into `count` slices of equal width (width / count,
// the remainder on the right is dropped). Empty for a null strip or count < 1.
[[nodiscard]] std::vector<QPixmap> SliceStrip(const QPixmap& strip, int count);
// Size of one state of a strip of `count` states; empty for a null strip.
[[nodiscard]] QSize StateSize(const QPixmap& strip, int count);

// Index of the slice that shows `status` in a strip of `count` slices: the
// status's own slice when it exists; select falls back to down, then over;
// every other missing slice falls back to normal (0). -1 when count < 1.
[[nodiscard]] int StateSliceIndex(TButtonStatus status, int count);

// The nine (or fewer) parts that draw a picture of `source` size over
// `target` with `split`. Parts of zero size are left out.
[[nodiscard]] std::vector<TSlicePart> NineSliceParts(QSize source, const QRect& target,
                                                     const TSplit& split);
void DrawNineSlice(QPainter& painter, const QRect& target, const QPixmap& picture,
                   const TSplit& split);
// Draws slice `index` of a strip of `count` states with the split.
void DrawStripState(QPainter& painter, const QRect& target, const QPixmap& strip, int count,
                    int index, const TSplit& split = {});

// A cursor file (.cur): its picture with the hotspot from the file. The
// default arrow cursor when the file cannot be read.
[[nodiscard]] QCursor LoadSkinCursor(const QString& name, const QString& dir = QString());
// Writes `image` as a .cur file with the hotspot; false when it cannot.
[[nodiscard]] bool WriteCursorFile(const QString& path, const QImage& image, QPoint hotspot);

} // namespace zarvelo
