// Strip slicing, the state fallbacks, nine-slice geometry, cursor files,
// crisp drawing at device pixel ratio 1 and 2, and the Chinese font choice.
#include "ui/skin/dduibutton.h"
#include "ui/skin/skinfonts.h"
#include "ui/skin/skinpicture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace zarvelo {
namespace {

// One opaque colour per state. ColourStrip indexes this array by state, so strips here hold at
// most six states.
const QRgb kStateColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                             0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

// A strip of `count` states, state i filled with kStateColors[i].
QPixmap ColourStrip(int count, int stateWidth, int height) {
    // ARGB32 keeps the exact colour set in each pixel, which the slice checks compare against.
    QImage image(count * stateWidth, height, QImage::Format_ARGB32);
    for (int i = 0; i < count; ++i) {
        for (int x = 0; x < stateWidth; ++x) {
            for (int y = 0; y < height; ++y) {
                image.setPixel(i * stateWidth + x, y, kStateColors[i]);
            }
        }
    }
    return QPixmap::fromImage(image);
}

struct SliceCase {
    const char* Name;
    int StripWidth;
    // State count passed to SliceStrip.
    int Count;
    // How many slices SliceStrip should return; 0 for strips it rejects.
    int ExpectedSlices;
    // Width of each slice; the height is always 6.
    int ExpectedWidth;
};

void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.Name;
}

class StripSlicing : public ::testing::TestWithParam<SliceCase> {};

TEST_P(StripSlicing, CutsEqualStatesInOrder) {
    const SliceCase& c = GetParam();
    // States of 8 pixels, as many as fit the strip width, coloured in order.
    const QPixmap strip =
        c.StripWidth > 0 ? ColourStrip((c.StripWidth + 7) / 8, 8, 6).copy(0, 0, c.StripWidth, 6)
                         : QPixmap();
    // (StripWidth + 7) / 8 rounds up, so 26 pixels build four 8-wide states (32 pixels) that are
    // then cropped back to 26, and a width of 0 gives a null pixmap. The cases expect each slice
    // to be the strip width divided by the count, rounded down: 3 / 4 = 0 gives no slices.
    const std::vector<QPixmap> slices = SliceStrip(strip, c.Count);
    ASSERT_EQ(static_cast<int>(slices.size()), c.ExpectedSlices);
    for (int i = 0; i < c.ExpectedSlices; ++i) {
        const QImage slice = slices[static_cast<size_t>(i)].toImage();
        EXPECT_EQ(slice.size(), QSize(c.ExpectedWidth, 6));
        // Colours are checked at the first and last pixel of full 8-pixel states only, proving
        // that slice i comes from the i-th 8-pixel block.
        if (c.ExpectedWidth == 8) {
            EXPECT_EQ(slice.pixel(0, 0), kStateColors[i]) << "state " << i;
            EXPECT_EQ(slice.pixel(7, 5), kStateColors[i]) << "state " << i;
        }
    }
    // StateSize is compared only when slicing succeeds; the rejected cases leave its answer
    // unchecked.
    if (c.ExpectedSlices > 0) {
        EXPECT_EQ(StateSize(strip, c.Count), QSize(c.ExpectedWidth, 6));
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, StripSlicing,
                         ::testing::Values(SliceCase{"one state", 8, 1, 1, 8},
                                           SliceCase{"two states", 16, 2, 2, 8},
                                           SliceCase{"three states", 24, 3, 3, 8},
                                           SliceCase{"four check states", 32, 4, 4, 8},
                                           SliceCase{"five button states", 40, 5, 5, 8},
                                           // 26 / 3 = 8: the two pixels left over are dropped.
                                           SliceCase{"remainder dropped", 26, 3, 3, 8},
                                           SliceCase{"fewer pixels than states", 3, 4, 0, 0},
                                           SliceCase{"no state count", 16, 0, 0, 0},
                                           SliceCase{"null strip", 0, 2, 0, 0}));

// From the table: Over needs 2 states, Down 3 and Disable 4, and with fewer they fall back to
// state 0. Select takes state 4 when there are 5 states and otherwise the last state, count − 1. A
// count of 0 gives −1 for any status.
TEST(StateSliceIndex, MissingStatesFallBack) {
    struct Case {
        TButtonStatus Status;
        int Count;
        int Expected;
    };
    const Case cases[] = {
        {bsNormal, 1, 0},  {bsOver, 1, 0},    {bsOver, 2, 1},    {bsDown, 2, 0},   {bsDown, 3, 2},
        {bsDisable, 3, 0}, {bsDisable, 4, 3}, {bsSelect, 5, 4},  {bsSelect, 3, 2}, {bsSelect, 2, 1},
        {bsSelect, 1, 0},  {bsNormal, 0, -1}, {bsSelect, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateSliceIndex(c.Status, c.Count), c.Expected)
            << "status " << c.Status << " of " << c.Count << " states";
    }
}

struct NineSliceCase {
    const char* Name;
    QSize Source;
    QRect Target;
    TSplit Split;
    std::vector<TSlicePart> Expected;
};

void PrintTo(const NineSliceCase& c, std::ostream* os) {
    *os << c.Name;
}

// Compares only Source and Target, which is all the expectations below list.
bool operator==(const TSlicePart& a, const TSlicePart& b) {
    return a.Source == b.Source && a.Target == b.Target;
}

class NineSlice : public ::testing::TestWithParam<NineSliceCase> {};

// NineSliceParts is expected to list parts row by row, from top-left to bottom-right, leaving out
// any part whose size would be zero.
TEST_P(NineSlice, PartsKeepFixedEdgesAtTheirSize) {
    const NineSliceCase& c = GetParam();
    // When the corners alone exceed the target, as 10 + 10 does in a 10-wide target, each corner
    // is halved to 5 and the empty middle parts drop out, leaving four parts.
    const std::vector<TSlicePart> parts = NineSliceParts(c.Source, c.Target, c.Split);
    ASSERT_EQ(parts.size(), c.Expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i] == c.Expected[i])
            << "part " << i << ": source " << parts[i].Source.x() << ',' << parts[i].Source.y()
            << ' ' << parts[i].Source.width() << 'x' << parts[i].Source.height() << " target "
            << parts[i].Target.x() << ',' << parts[i].Target.y() << ' ' << parts[i].Target.width()
            << 'x' << parts[i].Target.height();
    }
    // Together the parts cover the target exactly once.
    int area = 0;
    // Each part must lie inside the target, and the areas must add up to the target's: 100 × 60 =
    // 6000 in the first case.
    for (const TSlicePart& part : parts) {
        area += part.Target.width() * part.Target.height();
        EXPECT_TRUE(c.Target.contains(part.Target));
    }
    EXPECT_EQ(area, c.Target.width() * c.Target.height());
}

// Split holds the left, top, right and bottom cut positions in the source, and the right and
// bottom parts run from their cut to the edge. In the first case a 30-wide source cut at 10 and 20
// gives 10-pixel edges, so a 100-wide target keeps 10 + 80 + 10. In the frame case the right part
// is 200 − 95 = 105 and the bottom 240 − 172 = 68, leaving a middle of 900 − 8 − 105 = 787 by 667
// − 30 − 68 = 569. A zero cut means no edge on that side, and a cut past the picture is clamped to
// it.
INSTANTIATE_TEST_SUITE_P(
    Geometry, NineSlice,
    ::testing::Values(NineSliceCase{"corners keep their size",
                                    {30, 30},
                                    {5, 5, 100, 60},
                                    {10, 10, 20, 20},
                                    {{{0, 0, 10, 10}, {5, 5, 10, 10}},
                                     {{10, 0, 10, 10}, {15, 5, 80, 10}},
                                     {{20, 0, 10, 10}, {95, 5, 10, 10}},
                                     {{0, 10, 10, 10}, {5, 15, 10, 40}},
                                     {{10, 10, 10, 10}, {15, 15, 80, 40}},
                                     {{20, 10, 10, 10}, {95, 15, 10, 40}},
                                     {{0, 20, 10, 10}, {5, 55, 10, 10}},
                                     {{10, 20, 10, 10}, {15, 55, 80, 10}},
                                     {{20, 20, 10, 10}, {95, 55, 10, 10}}}},
                      NineSliceCase{"uneven corners (frame split 8, 30, 95, 172)",
                                    {200, 240},
                                    {0, 0, 900, 667},
                                    {8, 30, 95, 172},
                                    {{{0, 0, 8, 30}, {0, 0, 8, 30}},
                                     {{8, 0, 87, 30}, {8, 0, 787, 30}},
                                     {{95, 0, 105, 30}, {795, 0, 105, 30}},
                                     {{0, 30, 8, 142}, {0, 30, 8, 569}},
                                     {{8, 30, 87, 142}, {8, 30, 787, 569}},
                                     {{95, 30, 105, 142}, {795, 30, 105, 569}},
                                     {{0, 172, 8, 68}, {0, 599, 8, 68}},
                                     {{8, 172, 87, 68}, {8, 599, 787, 68}},
                                     {{95, 172, 105, 68}, {795, 599, 105, 68}}}},
                      NineSliceCase{"left/right only (button split 25, 34)",
                                    {53, 30},
                                    {0, 0, 80, 30},
                                    {25, 0, 34, 0},
                                    {{{0, 0, 25, 30}, {0, 0, 25, 30}},
                                     {{25, 0, 9, 30}, {25, 0, 36, 30}},
                                     {{34, 0, 19, 30}, {61, 0, 19, 30}}}},
                      NineSliceCase{"top/bottom only (panel split top 1, bottom 2)",
                                    {16, 4},
                                    {0, 0, 300, 100},
                                    {0, 1, 0, 2},
                                    {{{0, 0, 16, 1}, {0, 0, 300, 1}},
                                     {{0, 1, 16, 1}, {0, 1, 300, 97}},
                                     {{0, 2, 16, 2}, {0, 98, 300, 2}}}},
                      NineSliceCase{"no split stretches the whole picture",
                                    {20, 10},
                                    {3, 4, 50, 30},
                                    {0, 0, 0, 0},
                                    {{{0, 0, 20, 10}, {3, 4, 50, 30}}}},
                      NineSliceCase{"target smaller than the corners shrinks them evenly",
                                    {30, 30},
                                    {0, 0, 10, 10},
                                    {10, 10, 20, 20},
                                    {{{0, 0, 10, 10}, {0, 0, 5, 5}},
                                     {{20, 0, 10, 10}, {5, 0, 5, 5}},
                                     {{0, 20, 10, 10}, {0, 5, 5, 5}},
                                     {{20, 20, 10, 10}, {5, 5, 5, 5}}}},
                      NineSliceCase{
                          "split beyond the picture is clamped",
                          {10, 10},
                          {0, 0, 40, 10},
                          {4, 0, 95, 0},
                          {{{0, 0, 4, 10}, {0, 0, 4, 10}}, {{4, 0, 6, 10}, {4, 0, 36, 10}}}}));

// Every pixel the control draws comes from the skin picture: no smoothing
// blends neighbouring colours at device pixel ratio 1 or 2.
TEST(CrispDrawing, ButtonsDrawOnlySourceColoursAtRatio1And2) {
    // Two states of 6 × 6 with hard 1-pixel stripes.
    QImage strip(12, 6, QImage::Format_ARGB32);
    // A checkerboard of two colours: any smoothing would mix them into a third colour and fail the
    // check below.
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 6; ++y) {
            strip.setPixel(x, y, (x + y) % 2 == 0 ? 0xFF102030 : 0xFFF0E0D0);
        }
    }
    const QSet<QRgb> allowed = {0xFF102030, 0xFFF0E0D0};
    for (const qreal ratio : {1.0, 2.0}) {
        // 6 × 6 is the natural state size, while 23 × 9 makes the control larger than a state, so
        // the picture must be stretched.
        for (const QSize size : {QSize(6, 6), QSize(23, 9)}) {
            TDDUIButton button;
            button.SetPicture(QPixmap::fromImage(strip));
            button.SetStateCount(2);
            button.SetSplit(2, 4);
            button.resize(size);
            // The image is sized in device pixels, so 23 × 9 at ratio 2 gives 46 × 18, while the
            // button paints in its own units.
            QImage target(size * ratio, QImage::Format_ARGB32);
            target.setDevicePixelRatio(ratio);
            target.fill(Qt::transparent);
            // The image starts transparent, and transparent is not an allowed colour, so the
            // button must paint every pixel itself.
            button.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
            for (int x = 0; x < target.width(); ++x) {
                for (int y = 0; y < target.height(); ++y) {
                    ASSERT_TRUE(allowed.contains(target.pixel(x, y)))
                        << "ratio " << ratio << " size " << size.width() << 'x' << size.height()
                        << " pixel " << x << ',' << y << " = " << std::hex << target.pixel(x, y);
                }
            }
            if (size == QSize(6, 6)) {
                // Unstretched at ratio 2: every source pixel is a 2 × 2 block.
                for (int x = 0; x < target.width(); ++x) {
                    for (int y = 0; y < target.height(); ++y) {
                        // x / ratio maps a device pixel back to a source pixel, so (5, 3) at ratio
                        // 2 reads strip pixel (2, 1). Only the first 6 columns, the first state,
                        // are ever reached.
                        EXPECT_EQ(target.pixel(x, y), strip.pixel(static_cast<int>(x / ratio),
                                                                  static_cast<int>(y / ratio)));
                    }
                }
            }
        }
    }
}

TEST(SkinCursor, WritesAndReadsTheHotspot) {
    QTemporaryDir dir;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(0xFF3EA6FF);
    // The cursor file keeps the hotspot given here, and loading reads it back unchanged.
    ASSERT_TRUE(WriteCursorFile(dir.filePath(QStringLiteral("a.cur")), image, QPoint(7, 21)));
    const QCursor cursor = LoadSkinCursor(QStringLiteral("a.cur"), dir.path());
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(7, 21));
    // A missing file gives the ordinary arrow.
    EXPECT_EQ(LoadSkinCursor(QStringLiteral("none.cur"), dir.path()).shape(), Qt::ArrowCursor);
    // An icon file is not a cursor.
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("b.cur")), "ICO"));
    EXPECT_EQ(LoadSkinCursor(QStringLiteral("b.cur"), dir.path()).shape(), Qt::ArrowCursor);
}

TEST(SkinFonts, ChineseCaptionsHaveGlyphsInTheSkinFont) {
    // The skin font at point size 9, the same size the button fonts are checked for below.
    const QFont font = SkinFont(9);
    const QFontMetrics metrics(font);
    // Each character of these captions must have a glyph in the chosen family, which the failure
    // message names.
    for (const QChar c : QStringLiteral("壁纸收藏足迹头像推荐自动更换")) {
        EXPECT_TRUE(metrics.inFont(c)) << "U+" << std::hex << static_cast<int>(c.unicode())
                                       << " missing in " << SkinFontFamily().toStdString();
    }
    const TStateFonts fonts = ButtonFonts();
    // Normal captions are dark grey, while hover and selected captions share the accent colour
    // 0x3EA6FF.
    EXPECT_EQ(fonts.FontNormal.Color, QColor(57, 57, 57));
    EXPECT_EQ(fonts.FontOver.Color, QColor(0x3E, 0xA6, 0xFF));
    EXPECT_EQ(fonts.FontSelect.Color, QColor(0x3E, 0xA6, 0xFF));
    EXPECT_EQ(fonts.FontNormal.Font.pointSize(), 9);
    // Links use a 12-pixel underlined font, and frame captions a bold one.
    EXPECT_EQ(LinkFonts().FontNormal.Font.pixelSize(), 12);
    EXPECT_TRUE(LinkFonts().FontNormal.Font.underline());
    EXPECT_TRUE(FrameCaptionFont().Font.bold());
}

} // namespace
} // namespace zarvelo
