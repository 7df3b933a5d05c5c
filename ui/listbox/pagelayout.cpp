/*
 * Turns a page kind, a width and a cell count into cell rectangles and a page height. Mosaic pages
 * go through Half and Mosaic, which choose one of three arrangements by width. Grid and avatar
 * pages go through GridColumns and a row-by-row fill. LayOutPage then centres the block
 * horizontally and derives the height from the lowest cell bottom. PageHeightFor and
 * SpannedColumns build on those results.
 */
#include "ui/listbox/pagelayout.h"

#include <algorithm>

namespace zarvelo {

namespace {

constexpr int kCellGap = 10;
constexpr int kMosaicRowGap = 20;
// With the header's sizes the pitches are 158 + 15 = 173 for avatars and 205 + 10 = 215 for small
// cells: one cell plus the gap to the next.
constexpr int kAvatarPitch = kAvatarCellSize + 15;
constexpr int kSmallPitch = kSmallCellWidth + kCellGap;
// One mosaic half: a big cell and two columns of two small cells.
constexpr int kHalfWidth = kBigCellWidth + 2 * kSmallCellWidth + 2 * kCellGap;
// The widths (cells plus the margins) from which the mosaic grows.
constexpr int kSixColumnBlock = kHalfWidth + kCellGap + kBigCellWidth;
// With the header's sizes a half is 852 wide, the six-column block 1284 and the eight-column block
// 1714. kWideFrom is 1304. Mosaic uses the single band only from 1714 plus both margins, that is
// 1734.
constexpr int kEightColumnBlock = 2 * kHalfWidth + kCellGap;
constexpr int kWideFrom = kSixColumnBlock + 2 * kCellGap;

// The five cells of a half at (left, top), in page order.
std::array<QRect, 5> Half(int left, int top, bool bigFirst) {
    // The lower small row starts one small height plus a gap below top, so its bottom (top + 240)
    // stays within the big cell's 242.
    const int lowerTop = top + kSmallCellHeight + kCellGap;
    const int second = left + kBigCellWidth + kCellGap; // big first: the small cells
    const int middle = left + kSmallCellWidth + kCellGap;
    // The right column of small cells is 647 right of left in both arrangements: with the big cell
    // in the middle, middle + 422 + 10 gives the same x.
    const int last = left + kBigCellWidth + kSmallCellWidth + 2 * kCellGap;
    const QRect big = bigFirst ? QRect(left, top, kBigCellWidth, kBigCellHeight)
                               : QRect(middle, top, kBigCellWidth, kBigCellHeight);
    // Page order is either the big cell then its neighbouring small column, or the left small
    // column then the big cell; the right column comes last either way.
    return {bigFirst ? big : QRect(left, top, kSmallCellWidth, kSmallCellHeight),
            bigFirst ? QRect(second, top, kSmallCellWidth, kSmallCellHeight)
                     : QRect(left, lowerTop, kSmallCellWidth, kSmallCellHeight),
            bigFirst ? QRect(second, lowerTop, kSmallCellWidth, kSmallCellHeight) : big,
            QRect(last, top, kSmallCellWidth, kSmallCellHeight),
            QRect(last, lowerTop, kSmallCellWidth, kSmallCellHeight)};
}

// As many columns as fit between margins of one gap.
int GridColumns(TPageKind kind, int width) {
    const bool avatars = kind == TPageKind::Avatars;
    const int pitch = avatars ? kAvatarPitch : kSmallPitch;
    const int spacing = pitch - (avatars ? kAvatarCellSize : kSmallCellWidth);
    // Adding one spacing accounts for a row having one gap fewer than cells. Example: width 1000
    // with small cells gives (1000 - 20 + 10) / 215 = 4 columns, which need 850 of the 980 between
    // margins. A width too narrow for one column still gets one.
    return std::max(1, (width - 2 * kCellGap + spacing) / pitch);
}

// The mosaic's cells; blockWidth receives the width of the whole block.
std::vector<QRect> Mosaic(int width, int count, std::array<bool, 2> bigFirst, int& blockWidth) {
    std::vector<QRect> cells;
    // take drops each cell past count, so a partial mosaic page keeps its first cells in page
    // order.
    const auto take = [&](const QRect& r) {
        if (static_cast<int>(cells.size()) < count) {
            cells.push_back(r);
        }
    };
    const std::array<QRect, 5> first = Half(0, kCellGap, bigFirst[0]);
    for (const QRect& r : first) {
        take(r);
    }
    // From 1734 both halves stand in one band, the second starting one gap right of the first.
    if (width >= kEightColumnBlock + 2 * kCellGap) {
        for (const QRect& r : Half(kHalfWidth + kCellGap, kCellGap, bigFirst[1])) {
            take(r);
        }
        blockWidth = kEightColumnBlock;
    } else if (width >= kWideFrom) {
        // The second half's big cell beside the first half, its small cells
        // in a centred row under both.
        const int bigIndex = bigFirst[1] ? 0 : 2;
        // Row top is 10 + 242 + 20 = 272. The four small cells span 4 * 215 - 10 = 850 and start
        // at (1284 - 850) / 2 = 217, which centres them under the block.
        const int rowTop = kCellGap + kBigCellHeight + kMosaicRowGap;
        const int rowWidth = 4 * kSmallPitch - kCellGap;
        int x = (kSixColumnBlock - rowWidth) / 2;
        // k runs over the second half's five cells in page order, so the big cell keeps index 0 or
        // 2 and the small cells fill the row left to right around it.
        for (int k = 0; k < 5; ++k) {
            if (k == bigIndex) {
                take(QRect(kHalfWidth + kCellGap, kCellGap, kBigCellWidth, kBigCellHeight));
            } else {
                take(QRect(x, rowTop, kSmallCellWidth, kSmallCellHeight));
                x += kSmallPitch;
            }
        }
        blockWidth = kSixColumnBlock;
    } else {
        // Below 1304 the second half starts at y = 262, ten below the first half's bottom at 252.
        for (const QRect& r : Half(0, kBigCellHeight + kMosaicRowGap, bigFirst[1])) {
            take(r);
        }
        blockWidth = kHalfWidth;
    }
    return cells;
}

} // namespace

TPageLayout LayOutPage(TPageKind kind, int width, int count, int fullCount,
                       std::array<bool, 2> bigFirst) {
    TPageLayout layout;
    int blockWidth = 0;
    if (kind == TPageKind::Mosaic) {
        layout.Cells = Mosaic(width, count, bigFirst, blockWidth);
    } else {
        const bool avatars = kind == TPageKind::Avatars;
        const int columns = GridColumns(kind, width);
        const int pitch = avatars ? kAvatarPitch : kSmallPitch;
        const QSize cell = avatars ? QSize(kAvatarCellSize, kAvatarCellSize)
                                   : QSize(kSmallCellWidth, kSmallCellHeight);
        // Cells go row by row at x = column * pitch and y = row * (cell height + gap) + gap; the
        // inset is added later.
        for (int i = 0; i < count; ++i) {
            layout.Cells.emplace_back(QPoint((i % columns) * pitch,
                                             (i / columns) * (cell.height() + kCellGap) + kCellGap),
                                      cell);
        }
        // A partial first row is laid out as a full one would be.
        blockWidth = columns * pitch - (pitch - cell.width());
    }
    // Narrow widths keep at least one gap of margin. Example: a small grid at width 1000 has 4
    // columns, a block of 850 and an inset of 75.
    const int inset = std::max(kCellGap, (width - blockWidth) / 2);
    int bottom = 0;
    for (QRect& r : layout.Cells) {
        r.translate(inset, 0);
        // QRect::bottom is the last row inside the rectangle, hence the + 1.
        bottom = std::max(bottom, r.bottom() + 1);
    }
    // For a partial grid page, rows * (cell height + gap) equals the bottom of a full page's last
    // row. Example: fullCount 10 in 4 columns gives 3 rows and a bottom of 375.
    if (kind != TPageKind::Mosaic && count < fullCount) {
        const int columns = GridColumns(kind, width);
        const int rows = (fullCount + columns - 1) / columns;
        const int cellHeight = kind == TPageKind::Avatars ? kAvatarCellSize : kSmallCellHeight;
        bottom = rows * (cellHeight + kCellGap);
    }
    // Adding the row gap minus the top gap leaves ten below the last cell. For example, the
    // single-band mosaic ends at 252 and gets height 262.
    layout.Height = bottom + kMosaicRowGap - kCellGap;
    return layout;
}

int PageHeightFor(TPageKind kind, int width, int fullCount, int baseHeight) {
    if (width < kWideFrom) {
        return baseHeight;
    }
    // The default bigFirst is used. Both arrangements of a half have the same extent, so the
    // height does not depend on it.
    return LayOutPage(kind, width, fullCount, fullCount).Height;
}

int SpannedColumns(const std::vector<QRect>& cells) {
    if (cells.empty()) {
        return 0;
    }
    int left = cells.front().left();
    int right = cells.front().right();
    for (const QRect& r : cells) {
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    // Adding a gap before dividing by the small pitch turns widths back into columns. A big cell
    // gives (422 + 10) / 215 = 2, a half gives 4 and the eight-column block gives 8.
    return (right + 1 - left + kCellGap) / kSmallPitch;
}

} // namespace zarvelo
