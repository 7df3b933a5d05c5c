// Pictures from outside read within a bound on their declared size, scaled
// down to their box: a small file declaring a giant picture is refused before
// it is decoded.
#include "imaging/boundedpicture.h"

#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

enum class Content { Png, Jpeg, Text };

struct ReadCase {
    const char* name;
    Content content;
    QSize picture;
    QSize box;      // empty: the loose bound, no scaling
    QSize expected; // empty: refused
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// The JPEG save is checked with EXPECT, so a missing encoder shows in the test instead of an empty
// file.
QByteArray Encoded(const ReadCase& c) {
    switch (c.content) {
    case Content::Png: {
        const std::string png = test::SolidPng(c.picture.width(), c.picture.height());
        return QByteArray(png.data(), qsizetype(png.size()));
    }
    case Content::Jpeg: {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(QColor(10, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "jpg"));
        return bytes;
    }
    case Content::Text:
        return "<html>not found</html>";
    }
    return {};
}

class BoundedRead : public test::TempHomeTest, public ::testing::WithParamInterface<ReadCase> {};

// The bound comes from the box, so each case tests both the bound and the scaling; a refused read
// must leave a null image and a reason in why.
TEST_P(BoundedRead, SizeKeptScaledOrRefused) {
    const ReadCase& c = GetParam();
    const QString file = home_.root() + QStringLiteral("picture");
    ASSERT_TRUE(test::WriteFile(file, Encoded(c)));
    QString why;
    const QImage image = ReadBoundedPicture(file, BoundForBox(c.box), c.box, &why);
    if (c.expected.isEmpty()) {
        EXPECT_TRUE(image.isNull());
        EXPECT_FALSE(why.isEmpty());
        return;
    }
    EXPECT_EQ(image.size(), c.expected) << why.toStdString();
}

// The thumbnail cell; BoundForBox allows four cells of it, 820 x 460.
const QSize kCell(205, 115);

// Scaled sizes use integer division: 600 x 340 into 205 x 115 gives 202 x 115 (115 x 600 / 340),
// and 800 x 450 gives 204 x 115; 821 wide is one past four cell widths.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedRead,
    ::testing::Values(
        ReadCase{"small_png_keeps_its_size", Content::Png, {100, 50}, kCell, {100, 50}},
        ReadCase{"png_over_the_cell_is_read_at_cell_size",
                 Content::Png,
                 {600, 340},
                 kCell,
                 QSize(600, 340).scaled(kCell, Qt::KeepAspectRatio)},
        ReadCase{"jpeg_over_the_cell_is_read_at_cell_size",
                 Content::Jpeg,
                 {800, 450},
                 kCell,
                 QSize(800, 450).scaled(kCell, Qt::KeepAspectRatio)},
        ReadCase{"huge_png_is_refused", Content::Png, {5600, 5600}, kCell, {}},
        ReadCase{"just_over_four_cells_wide_is_refused", Content::Png, {821, 100}, kCell, {}},
        ReadCase{"large_picture_without_box_is_kept", Content::Png, {2000, 1000}, {}, {2000, 1000}},
        ReadCase{"long_strip_without_box_is_refused", Content::Png, {5000, 10}, {}, {}},
        ReadCase{"huge_picture_without_box_is_refused", Content::Png, {5600, 5600}, {}, {}},
        ReadCase{"not_a_picture", Content::Text, {}, kCell, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureBound, BoxBoundIsFourCellsAndNeverOverTheLooseOne) {
    const TPictureBound cell = BoundForBox(kCell);
    // 820 is 4 x 205 and 460 is 4 x 115; 820 x 461 keeps both sides in range and is refused only
    // on its pixel count.
    EXPECT_EQ(cell.maxSide, 820);
    EXPECT_EQ(cell.maxPixels, 820 * 460);
    // A screen-sized box is capped by the loose bound, not by four times its own size.
    const TPictureBound screen = BoundForBox(QSize(3000, 2000));
    EXPECT_EQ(screen.maxSide, kWholePictureBound.maxSide);
    EXPECT_LE(screen.maxPixels, kWholePictureBound.maxPixels);
    // A zero side is out of bound, so no empty size is ever within it.
    EXPECT_FALSE(WithinBound(QSize(0, 10), cell));
    EXPECT_TRUE(WithinBound(QSize(820, 460), cell));
    EXPECT_FALSE(WithinBound(QSize(820, 461), cell));
}

} // namespace
} // namespace zarvelo
