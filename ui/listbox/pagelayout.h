#pragma once

// Where the cells of one thumbnail page stand for a given page width: pure
// arithmetic, so a window that is being resized lays its pages out again
// without touching a picture.
//
// A page keeps its records whatever the width; only their arrangement
// changes. The mosaic page (ten cells: two big ones and eight small ones in
// two halves of one big and four small cells) stands in two bands of halves
// up to a width of six small columns; from there the second half's big cell
// moves up beside the first half and its small cells form a row under them;
// from eight small columns both halves stand side by side in one band. Grid
// pages (local lists, partial pages) and avatar pages fill as many columns
// as the width takes. The block of cells is centred with even margins.
//
// Cell sizes never change, so a thumbnail already read at its cell's size is
// drawn as it is at every width.
//
// Thread contract: pure functions over values, any thread.

#include <QRect>

#include <array>
#include <vector>

namespace zarvelo {

inline constexpr int kSmallCellWidth = 205;
inline constexpr int kSmallCellHeight = 115;
inline constexpr int kBigCellWidth = 422;
inline constexpr int kBigCellHeight = 242;
inline constexpr int kAvatarCellSize = 158;

enum class TPageKind { Mosaic, Grid, Avatars };

struct TPageLayout {
    std::vector<QRect> Cells; // in page coordinates, in cell order
    // The height a full page of that kind needs at this width (cell bottoms
    // plus the gap to the next page).
    int Height = 0;
};

// bigFirst: per half of a mosaic page, whether its big cell comes first
// (else it stands in the middle); chosen once per page.
// fullCount: the number of cells of a full page (a partial grid page is laid
// out as a full one would be).
[[nodiscard]] TPageLayout LayOutPage(TPageKind kind, int width, int count, int fullCount,
                                     std::array<bool, 2> bigFirst = {true, true});

// The page height for a list of pages of that kind: baseHeight (what the
// box's owner set) below the width of six small columns, where every layout
// is that of the fixed-size window; from there the height the cells need.
[[nodiscard]] int PageHeightFor(TPageKind kind, int width, int fullCount, int baseHeight);

// The number of small-cell columns the cells span (a big cell spans two).
[[nodiscard]] int SpannedColumns(const std::vector<QRect>& cells);

} // namespace zarvelo
