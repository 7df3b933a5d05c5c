// Page layouts at the widths a resizable window gives its list boxes, and
// where a stored window placement lands on the screens of now.
#include "ui/listbox/pagelayout.h"
#include "ui/mainwindow/windowplacement.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

struct LayoutCase {
    const char* name;
    TPageKind kind;
    int width;
    int count;
    int fullCount;
    int columns; // small-cell columns spanned
    int height;  // PageHeightFor with a base of 506
};

class PageLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Every page keeps its cells and their sizes; cells never overlap, stay
// inside the page's width and height, the block stands centred, and the
// number of columns grows with the width.
TEST_P(PageLayoutTest, CellsFitWithoutOverlapAndColumnsFollowTheWidth) {
    const LayoutCase& c = GetParam();
    for (const auto& bigFirst : {std::array{true, true}, std::array{false, false},
                                 std::array{true, false}, std::array{false, true}}) {
        const TPageLayout layout = LayOutPage(c.kind, c.width, c.count, c.fullCount, bigFirst);
        ASSERT_EQ(static_cast<int>(layout.Cells.size()), c.count);
        EXPECT_EQ(SpannedColumns(layout.Cells), c.columns);
        const int height = PageHeightFor(c.kind, c.width, c.fullCount, 506);
        EXPECT_EQ(height, c.height);
        int big = 0;
        int left = c.width;
        int right = 0;
        for (std::size_t i = 0; i < layout.Cells.size(); ++i) {
            const QRect& r = layout.Cells[i];
            big += r.width() == kBigCellWidth ? 1 : 0;
            EXPECT_GE(r.left(), 10) << i;
            EXPECT_LE(r.right(), c.width - 10) << i;
            EXPECT_LE(r.bottom(), height - 1) << i;
            left = std::min(left, r.left());
            right = std::max(right, r.right());
            for (std::size_t j = i + 1; j < layout.Cells.size(); ++j) {
                EXPECT_FALSE(r.intersects(layout.Cells[j])) << i << " " << j;
            }
        }
        // Only a full mosaic page has big cells: one per half.
        EXPECT_EQ(big, c.kind == TPageKind::Mosaic ? 2 : 0);
        // A partial page's row stands where a full page's would.
        if (c.count == c.fullCount) {
            EXPECT_LE(std::abs(left - (c.width - 1 - right)), 1) << "centred";
        }
        // The cell of each index keeps its size at every width.
        const TPageLayout narrow = LayOutPage(c.kind, 880, c.count, c.fullCount, bigFirst);
        for (std::size_t i = 0; i < layout.Cells.size(); ++i) {
            EXPECT_EQ(layout.Cells[i].size(), narrow.Cells[i].size()) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PageLayoutTest,
    testing::Values(
        // The window's smallest size: as the fixed window had it.
        LayoutCase{"mosaic_900", TPageKind::Mosaic, 886, 10, 10, 4, 506},
        LayoutCase{"mosaic_1100", TPageKind::Mosaic, 1086, 10, 10, 4, 506},
        LayoutCase{"mosaic_1400", TPageKind::Mosaic, 1386, 10, 10, 6, 397},
        LayoutCase{"mosaic_maximised", TPageKind::Mosaic, 1906, 10, 10, 8, 262},
        LayoutCase{"grid_900", TPageKind::Grid, 886, 16, 16, 4, 506},
        LayoutCase{"grid_1400", TPageKind::Grid, 1386, 16, 16, 6, 385},
        LayoutCase{"grid_maximised", TPageKind::Grid, 1906, 16, 16, 8, 260},
        LayoutCase{"partial_page_1400", TPageKind::Grid, 1386, 3, 10, 3, 260},
        LayoutCase{"avatars_900", TPageKind::Avatars, 886, 15, 15, 4, 506},
        LayoutCase{"avatars_maximised", TPageKind::Avatars, 1906, 15, 15, 8, 346}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct PlacementCase {
    const char* name;
    QRect stored;
    QList<QRect> screens;
    QRect expected;
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, StoredPlaceOrCentredOnThePrimaryScreen) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(PlaceOnScreens(c.stored, QSize(900, 667), c.screens, c.screens.front()), c.expected);
}

const QRect kPrimary(0, 0, 1920, 1080);
const QRect kSecond(1920, 0, 1280, 1024);

INSTANTIATE_TEST_SUITE_P(
    Screens, PlacementTest,
    testing::Values(
        PlacementCase{"kept", QRect(100, 50, 1400, 900), {kPrimary}, QRect(100, 50, 1400, 900)},
        PlacementCase{"on_the_second_screen",
                      QRect(2000, 100, 1000, 700),
                      {kPrimary, kSecond},
                      QRect(2000, 100, 1000, 700)},
        // The second monitor is gone: centred on the primary one.
        PlacementCase{
            "screen_removed", QRect(2000, 100, 1000, 700), {kPrimary}, QRect(460, 190, 1000, 700)},
        // Only a sliver of the caption band would be on the screen.
        PlacementCase{"caption_off_screen",
                      QRect(1880, 100, 900, 667),
                      {kPrimary},
                      QRect(510, 206, 900, 667)},
        PlacementCase{"caption_above_screen",
                      QRect(100, -500, 900, 667),
                      {kPrimary},
                      QRect(510, 206, 900, 667)},
        // Larger than the screen now: as large as the screen, never below
        // the smallest size.
        PlacementCase{
            "shrunk_to_the_screen", QRect(0, 0, 2560, 1440), {kPrimary}, QRect(0, 0, 1920, 1080)},
        PlacementCase{"never_below_the_minimum",
                      QRect(10, 10, 300, 200),
                      {kPrimary},
                      QRect(10, 10, 900, 667)}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(WindowPlacementFile, RoundTripAndNonsenseIsIgnored) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Viewer.ini"));
    EXPECT_FALSE(ReadWindowPlacement(file).has_value());
    const TWindowPlacement stored{QRect(-30, 40, 1400, 900), true};
    ASSERT_TRUE(WriteWindowPlacement(file, stored));
    EXPECT_EQ(ReadWindowPlacement(file), stored);
    for (const char* width : {"0", "-5", "99999", "abc"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Window]\nLeft=0\nTop=0\nHeight=700\nWidth=") + width + "\n");
        f.close();
        EXPECT_FALSE(ReadWindowPlacement(file).has_value()) << width;
    }
}

} // namespace
} // namespace zarvelo
