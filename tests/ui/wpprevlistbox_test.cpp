// The thumbnail list box against the reference catalogue server on loopback:
// page shapes, the empty-state item, scrolling and its cancellation, the
// snap of the scroll bar, hints, hover tools per list kind, clicks, the
// keyboard, the accessibility interface, failing thumbnails and bad lists.
#include "catalogue/catalogueurls.h"
#include "net/urltext.h"
#include "net/webcache.h"
#include "platform/inifile.h"
#include "settings/servers.h"
#include "tests/catalogue/catalogueserver.h"
#include "tests/ui/listboxfixture.h"
#include "tests/ui/uievents.h"
#include "ui/listbox/albumbadge.h"
#include "ui/listbox/wpprevaccessible.h"

#include "tests/support/programfolder.h"
#include "tools/catalogue-server/servercatalogue.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace zarvelo::test {
namespace {

using server::FaultRule;
using server::ListFilter;

// Collects the ids of the records the server's catalogue selects for the filter, from position
// start, for up to count records, cut short at the end of the selection; for example, 11 records
// with start 10 and count 5 give one id. The tests use this as the expected cell order when no
// albums reorder the cells.
std::vector<int> ServerIds(const server::CatalogueServer& srv, const ListFilter& filter, int start,
                           int count) {
    std::vector<int> ids;
    const auto records = srv.catalogue().select(filter);
    for (int i = start; i < start + count && i < int(records.size()); ++i) {
        ids.push_back(records[size_t(i)]->id);
    }
    return ids;
}

// Builds a category filter, so ServerIds selects the same records that InitList shows for that
// category id.
ListFilter Category(int id) {
    ListFilter f(ListFilter::Kind::Category);
    f.categoryId = id;
    return f;
}

// One row of the page-shape table: the category to load, the expected page count, the cell counts
// on the first and last page, and whether the first page uses the mosaic layout with big cells.
struct ShapeCase {
    const char* Name;
    int Cid;
    int Pages;
    int FirstPageCells;
    int LastPageCells;
    bool Mosaic;
};

// Lets gtest name each parameter by its Name instead of dumping the struct's bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.Name;
}

class PageShapes : public ListBoxFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PageShapes, PagesCellsAndLayout) {
    const ShapeCase& c = GetParam();
    Start();
    // The spy must exist before InitAndWait so it catches the one OnListChange that loading
    // raises; argument 1 of that signal carries the category id.
    QSignalSpy change(box_.get(), &TWP_PrevListBox::OnListChange);
    InitAndWait(c.Cid);
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change[0][1].toInt(), c.Cid);
    ASSERT_EQ(box_->PageCount(), c.Pages);
    EXPECT_EQ(box_->Pages(0)->Count(), c.FirstPageCells);
    EXPECT_EQ(box_->Pages(c.Pages - 1)->Count(), c.LastPageCells);
    EXPECT_EQ(box_->Pages(0)->Name(), QStringLiteral("-1-"));

    const TWP_PrevPage* first = box_->Pages(0);
    int big = 0;
    for (int i = 0; i < first->Count(); ++i) {
        // A cell counts as big only by its width, kBigCellWidth; every other cell counts as small.
        big += first->Items(i)->Width() == kBigCellWidth ? 1 : 0;
    }
    // The cells stand centred: as much room left of them as right.
    const int pageWidth = first->ParentItem()->ItemRect().width();
    // Starting left at the page width and right at zero lets the min and max over the cells give
    // the span the cells occupy.
    int left = pageWidth;
    int right = 0;
    for (int i = 0; i < first->Count(); ++i) {
        left = std::min(left, first->Items(i)->Left());
        right = std::max(right, first->Items(i)->ItemRect().right() + 1);
    }
    if (c.Mosaic) {
        // One big cell per row, first (A) or third (B) of the row.
        ASSERT_EQ(big, 2);
        EXPECT_EQ(right - left, 852);
        // A one-pixel tolerance allows for an odd leftover width that cannot split evenly between
        // the two margins.
        EXPECT_LE(std::abs(left - (pageWidth - right)), 1) << left << " " << pageWidth - right;
        for (const int row : {0, 5}) {
            const TWPInfo* a = first->Items(row);
            const TWPInfo* b = first->Items(row + 2);
            // The second row starts at 262, 252 below the first row's top of 10.
            const int top = row == 0 ? 10 : 262;
            // In layout A the big cell is item 0 at the left edge; in layout B two small cells
            // stack on the left and the big cell is item 2, one column (215 = 205 + 10) to the
            // right.
            EXPECT_TRUE((a->Width() == 422 && a->Left() == left && a->Top() == top) ||
                        (b->Width() == 422 && b->Left() == left + 215 && b->Top() == top))
                << "row " << row;
            // The right column sits at left + 647 (422 + 10 + 205 + 10) in both layouts; its two
            // small cells stack at top and top + 125, which is a height of 115 plus a gap of 10.
            EXPECT_EQ(first->Items(row + 3)->ItemRect(), QRect(left + 647, top, 205, 115));
            EXPECT_EQ(first->Items(row + 4)->ItemRect(), QRect(left + 647, top + 125, 205, 115));
        }
    } else {
        EXPECT_EQ(big, 0);
        // Item 4 opens the second row at y 135 (10 + 115 + 10), which shows four cells per grid
        // row.
        EXPECT_EQ(first->Items(4)->ItemRect(), QRect(left, 135, 205, 115)); // 4 columns
        // Laid out as a full row of four would be.
        EXPECT_LE(std::abs(left - (pageWidth - (left + 4 * 215 - 10))), 1);
    }
    // Without albums the records fill the cells in order.
    EXPECT_EQ(ShownIds(0), ServerIds(*server_, Category(c.Cid), 0, c.FirstPageCells));
    if (c.Pages > 1) {
        // The second page starts at record 10 because the first page holds ten cells; for the
        // 11-record case this compares a single id.
        EXPECT_EQ(ShownIds(1), ServerIds(*server_, Category(c.Cid), 10, box_->Pages(1)->Count()));
    }
}

// 250 records give 20 pages rather than 25, because the box stops at twenty pages, a limit
// BadTotals also checks.
INSTANTIATE_TEST_SUITE_P(
    Lists, PageShapes,
    ::testing::Values(ShapeCase{"7 records: one grid page of 7", kCat7, 1, 7, 7, false},
                      ShapeCase{"10 records: one mosaic page", kCat10, 1, 10, 10, true},
                      ShapeCase{"11 records: mosaic and one small cell", kCat11, 2, 10, 1, true},
                      ShapeCase{"250 records: 20 pages", kCat250, 20, 10, 10, true}));

TEST_F(ListBoxFixture, ListErrorShowsTheEmptyStatePictureAfterListChange) {
    Start();
    QSignalSpy change(box_.get(), &TWP_PrevListBox::OnListChange);
    QSignalSpy ready(box_.get(), &TWP_PrevListBox::ListReady);
    // Category 999 ends in a list error (a nonzero Errno below), yet OnListChange and ListReady
    // still fire; the loading flag is already set when InitList returns.
    box_->InitList(999, QString());
    EXPECT_TRUE(box_->ListLoading());
    ASSERT_TRUE(ready.wait(30000));
    ASSERT_EQ(change.count(), 1);
    EXPECT_NE(list_->Errno(), 0);
    // After the error the box holds exactly one item and no page: this is the empty-state item.
    ASSERT_EQ(box_->Count(), 1);
    EXPECT_EQ(box_->Pages(0), nullptr);
    // Moving the pointer over the empty-state item clears a hint that was set earlier.
    box_->SetHint(QStringLiteral("x"));
    Move(box_.get(), {440, 253});
    EXPECT_TRUE(box_->Hint().isEmpty());
    // The picture is drawn centred.
    QPixmap error(280, 180);
    error.fill(Qt::red);
    box_->SetPicError(error);
    const QImage shot = box_->grab().toImage();
    EXPECT_EQ(shot.pixelColor(440, 253), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(440 - 145, 253), QColor(Qt::red));
}

TEST_F(ListBoxFixture, ScrollingLoadsTheNeighboursAndStopsFarLoads) {
    // Thumbnails under /wallpapers/ are served slowly, so a page's load is still running when the
    // scroll moves on.
    Start({{FaultRule::Kind::Slow, "/wallpapers/"}}, 0, false, 150);
    // The box is rebuilt here; the peak check at the end of the test expects at most two loads
    // running at once.
    box_ = std::make_unique<TWP_PrevListBox>(nullptr, 2);
    TDDUIScrollBarRes bar;
    bar.Load(QStringLiteral("ScrollBar_Back.png"), QStringLiteral("ScrollBar_Slider.png"));
    box_->SetVerScrollRes(bar);
    box_->SetWPList(list_);
    box_->resize(880, 506);
    // An item height equal to the box height makes each page fill the view, so scroll position p *
    // 506 brings page p into view.
    box_->SetItemHeight(506);
    QSignalSpy ready(box_.get(), &TWP_PrevListBox::ListReady);
    box_->InitList(kCat250, QString());
    ASSERT_TRUE(ready.wait(30000));
    ASSERT_NE(box_->VerScroll(), nullptr);
    box_->VerScroll()->ScrollTo(3 * 506);
    TWP_PrevPage* page3 = box_->Pages(3);
    // Page 3 locks while its cells load; waiting for the lock and for one loaded cell makes sure
    // the load is in flight before the jump.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page3->Locked(); }, 30000));
    const auto loadedCount = [](const TWP_PrevPage* p) {
        int n = 0;
        for (int i = 0; i < p->Count(); ++i) {
            n += p->Items(i)->IsLoaded() ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedCount(page3) > 0; }, 30000));
    QSignalSpy loaded(box_.get(), &TWP_PrevListBox::PageLoaded);
    // Jumping to page 10 must cancel page 3's load, and page 3 unlocks once that happens.
    box_->VerScroll()->ScrollTo(10 * 506);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page3->Locked(); }, 30000));
    const int page3Cells = loadedCount(page3);
    // Fewer than ten loaded cells shows that page 3 stopped part way instead of finishing.
    EXPECT_LT(page3Cells, 10) << "the load of page 3 went on after the scroll";
    // The target page and its two neighbours load completely.
    for (const int p : {9, 10, 11}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loadedCount(box_->Pages(p)) == 10; }, 60000))
            << "page " << p;
    }
    // Pages 5 to 7, which the jump passed over, and page 13, beyond the neighbours, load nothing.
    for (const int p : {5, 6, 7, 13}) {
        EXPECT_EQ(loadedCount(box_->Pages(p)), 0) << "page " << p;
    }
    // Page 3's count stays where the cancellation left it.
    EXPECT_EQ(loadedCount(page3), page3Cells);
    EXPECT_LE(box_->Loader().PeakRunning(), 2);
}

// The wheel moves the cells under a pointer that stays: the hover (and its
// tools) follows the cell now under the pointer, never the one scrolled away.
TEST_F(ListBoxFixture, WheelScrollMovesTheHoverWithTheCells) {
    Start();
    InitAndWait(kCat250);
    // The test waits for page 0 to finish loading so the chosen cell already has its picture.
    ASSERT_TRUE(WaitIdle(0));
    const TWPInfo* cell = box_->Pages(0)->Items(3);
    ASSERT_TRUE(cell->IsLoaded());
    const QPoint at = CellCentre(cell);
    Move(box_.get(), at);
    ASSERT_EQ(box_->wpHotOver(), cell);
    for (int notch = 0; notch < 3; ++notch) {
        // Each notch is one wheel step of -120, which scrolls the content down under the still
        // pointer.
        Wheel(box_.get(), at, -120);
        const TWPInfo* hot = box_->wpHotOver();
        // After each notch, any hot cell must be the one now under the pointer.
        EXPECT_TRUE(hot == nullptr || hot->ClientRect().contains(at)) << "notch " << notch;
    }
    EXPECT_FALSE(cell->ClientRect().contains(at));
    EXPECT_NE(box_->wpHotOver(), cell);
}

TEST_F(ListBoxFixture, ReleasingTheScrollBarSnapsToHalfPages) {
    Start();
    InitAndWait(kCat250);
    TDDUIScrollBar* bar = box_->VerScroll();
    ASSERT_NE(bar, nullptr);
    for (const int target : {100, 200, 300, 700, 1400, 5000}) {
        const QRect slider = bar->SliderRect();
        // The slider travels over the bar height minus its own height while the position runs from
        // 0 to Max.
        const int trackLength = bar->height() - slider.height();
        // The target is mapped to a pixel offset on that track; for example, with Max 4800 and a
        // track of 400 pixels, a target of 1400 from position 0 is 1400 * 400 / 4800 = 116 pixels
        // below the slider centre. The max(1, ...) guards against a Max of zero.
        const int y = slider.center().y() +
                      (target - bar->Position()) * trackLength / std::max(1, bar->Max());
        Drag(bar, slider.center(), {slider.center().x(), y});
        // After release the position must land on a multiple of 254, whatever the drag target was.
        EXPECT_EQ(bar->Position() % 254, 0) << "after a drag towards " << target;
        // The page container is shifted up by exactly the scroll position.
        EXPECT_EQ(box_->Pages(0)->ParentItem()->ItemRect().top(), -bar->Position());
    }
}

// Demo catalogue: the recommended list starts with album covers.
class HoverTest : public ListBoxFixture {
protected:
    void SetUp() override {
        // The third argument of Start selects the demo catalogue used by these hover tests.
        Start({}, 0, true);
        InitAndWait(cidRecommend);
    }
    // Returns the first cell on page 0 whose unit is an album (non-empty rtag) when album is true,
    // or a wallpaper (empty rtag) when album is false. Cells without a unit are skipped, and the
    // result is nullptr when nothing matches.
    TWPInfo* FindCell(bool album) {
        TWP_PrevPage* page = box_->Pages(0);
        for (int i = 0; i < page->Count(); ++i) {
            const TWP_UnitPtr u = page->Items(i)->WPU();
            if (u != nullptr && u->rtag.isEmpty() != album) {
                return page->Items(i);
            }
        }
        return nullptr;
    }
};

TEST_F(HoverTest, HintsToolsAndClicks) {
    TWPInfo* album = FindCell(true);
    TWPInfo* plain = FindCell(false);
    ASSERT_NE(album, nullptr);
    ASSERT_NE(plain, nullptr);
    // Each OnHotBtnClick carries the cell and the tool clicked; the tool is nullptr when the cell
    // itself was clicked.
    QSignalSpy clicks(box_.get(), &TWP_PrevListBox::OnHotBtnClick);

    Move(box_.get(), CellCentre(album));
    EXPECT_EQ(box_->wpHotOver(), album);
    EXPECT_EQ(box_->Hint(), QStringLiteral("点击进入专辑"));
    // The hint shows at once on plain hover.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("点击进入专辑"));
    // Hovering an album cell brings up no hover tools.
    EXPECT_FALSE(box_->HotTool().Visible());
    // Where a plain cell has its set-wallpaper strip, the album cell is
    // clicked as a whole.
    const QPoint bottomLeft = album->ClientRect().bottomLeft() + QPoint(20, -10);
    Move(box_.get(), bottomLeft);
    Click(box_.get(), bottomLeft);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<TWPInfo*>(), album);
    EXPECT_EQ(clicks[0][1].value<TControlInfo*>(), nullptr);

    Move(box_.get(), CellCentre(plain));
    EXPECT_EQ(box_->Hint(), QStringLiteral("点击浏览大图"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("点击浏览大图"));
    // A plain cell in this list shows its tools: the background, set-wallpaper and favourite
    // buttons are visible, and the remove and download ones are hidden.
    EXPECT_TRUE(box_->HotTool().Visible());
    TWPHotTool& tools = box_->HotTool();
    for (const char* name : {"HotBkg", "SetWP", "Fav"}) {
        EXPECT_TRUE(tools.ItemByName(QLatin1String(name))->Visible()) << name;
    }
    for (const char* name : {"Remove", "Down", "DownOpen"}) {
        EXPECT_FALSE(tools.ItemByName(QLatin1String(name))->Visible()) << name;
    }
    TControlInfo* fav = tools.ItemByName(QStringLiteral("Fav"));
    const QPoint favPoint = fav->ClientRect().center();
    Move(box_.get(), favPoint);
    // With the pointer over Fav, the tool bar's mouse index is Fav's own index and the hint
    // becomes Fav's.
    EXPECT_EQ(tools.Mouseindex(), fav->MouseIdx());
    EXPECT_EQ(box_->Hint(), QStringLiteral("收藏壁纸"));
    // This handler is connected after the spy and runs while the signal is emitted, so it records
    // Fav's checked state at the moment the owner is told.
    bool checkedWhenTold = false;
    QObject::connect(box_.get(), &TWP_PrevListBox::OnHotBtnClick, box_.get(),
                     [&](TWPInfo*, TControlInfo* tool) {
                         checkedWhenTold = tool != nullptr && tool->Checked();
                     });
    Click(box_.get(), favPoint);
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[1][1].value<TControlInfo*>(), fav);
    EXPECT_EQ(clicks[1][0].value<TWPInfo*>(), plain);
    EXPECT_TRUE(checkedWhenTold) << "Fav toggles before the owner hears of it";
    // Off the tools the hint of the cell comes back.
    Move(box_.get(), CellCentre(plain));
    // Moving off the tools resets the mouse index to -1.
    EXPECT_EQ(tools.Mouseindex(), -1);
    EXPECT_EQ(box_->Hint(), QStringLiteral("点击浏览大图"));
    // A click on the cell body outside the tools counts as the third click.
    Click(box_.get(), CellCentre(plain));
    EXPECT_EQ(clicks.count(), 3);
}

// An album cell carries its mark: a dark band with the album's name along
// its bottom; a wallpaper cell has none.
TEST_F(HoverTest, AlbumCellsAreMarked) {
    TWPInfo* album = FindCell(true);
    TWPInfo* plain = FindCell(false);
    ASSERT_NE(album, nullptr);
    ASSERT_NE(plain, nullptr);
    const QImage shot = box_->grab().toImage();
    // Samples a pixel 4 from the right and 3 above the bottom, then another 40 above it; the cell
    // counts as marked when the lower pixel is darker by more than 40 lightness.
    const auto darkBand = [&](const TWPInfo* cell) {
        // Along the bottom, away from the text: darker than the picture above.
        const QRect r = cell->ClientRect();
        const QColor band = shot.pixelColor(r.right() - 4, r.bottom() - 3);
        const QColor above = shot.pixelColor(r.right() - 4, r.bottom() - 40);
        return band.lightness() < above.lightness() - 40;
    };
    EXPECT_TRUE(darkBand(album));
    EXPECT_FALSE(darkBand(plain));
    // The badge text is a fixed prefix followed by the album name; a line break in the name
    // becomes a space, as the second check shows.
    EXPECT_EQ(AlbumBadgeText(album->WPU()->rtag), QStringLiteral("专辑 · ") + album->WPU()->rtag);
    EXPECT_EQ(AlbumBadgeText(QStringLiteral("a\nb")), QStringLiteral("专辑 · a b"));
    // Only when ZV_SCREENSHOT_DIR is set, the album cell is saved with a 10-pixel margin so it can
    // be inspected.
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        box_->grab(album->ClientRect().adjusted(-10, -10, 10, 10)).save(dir + "/album-cell.png");
    }
}

TEST_F(HoverTest, FavouriteActsOnTheRecordTheListHoldsNow) {
    TWPInfo* cell = FindCell(false);
    ASSERT_NE(cell, nullptr);
    const TWP_UnitPtr before = cell->WPU();
    ASSERT_NE(before, nullptr);
    // A later load of the same positions swaps in filled copies.
    list_->AddFromUrl(CatalogueUrl(UrlRecommend, {0, 12}), 0);
    const TWP_UnitPtr now = list_->Items(cell->RecordIndex());
    ASSERT_NE(now, before);
    EXPECT_EQ(cell->WPU(), now);
    // This handler plays the owner: it sets the favourite on whatever unit the cell holds at the
    // time of the click.
    QObject::connect(box_.get(), &TWP_PrevListBox::OnHotBtnClick, box_.get(),
                     [](TWPInfo* c, TControlInfo* tool) {
                         if (tool != nullptr && tool->Name() == QLatin1String("Fav")) {
                             SetWPFavourite(*c->WPU(), tool->Checked());
                         }
                     });
    // LayOutToolsFor places the hover tools for the cell and reports whether it placed any.
    ASSERT_TRUE(box_->LayOutToolsFor(cell));
    box_->HotTool().ItemByName(QStringLiteral("Fav"))->Click();
    // Both the list entry and the new unit are favourites, so the click reached the record the
    // list holds now.
    EXPECT_TRUE(list_->Items(cell->RecordIndex())->IsFav());
    EXPECT_TRUE(now->IsFav());
    // Laying the tools out again reads the state back: Fav is checked and its hint switches to the
    // text for removing the favourite.
    ASSERT_TRUE(box_->LayOutToolsFor(cell));
    EXPECT_TRUE(box_->HotTool().ItemByName(QStringLiteral("Fav"))->Checked());
    EXPECT_EQ(box_->HotTool().ItemByName(QStringLiteral("Fav"))->Hint(),
              QStringLiteral("取消收藏"));
}

TEST_F(HoverTest, KeyboardMovesFocusOpensAndScrolls) {
    QSignalSpy clicks(box_.get(), &TWP_PrevListBox::OnHotBtnClick);
    box_->show();
    box_->setFocus();
    // The first Right picks a focus cell, and that cell also becomes the hot cell.
    QTest::keyClick(box_.get(), Qt::Key_Right);
    TWPInfo* first = box_->FocusCell();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(box_->wpHotOver(), first);
    QTest::keyClick(box_.get(), Qt::Key_Right);
    EXPECT_NE(box_->FocusCell(), first);
    EXPECT_GT(box_->FocusCell()->ClientRect().center().x(), first->ClientRect().center().x());
    QTest::keyClick(box_.get(), Qt::Key_Down);
    // Return on the focused cell raises the same click signal as a mouse click on it.
    QTest::keyClick(box_.get(), Qt::Key_Return);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<TWPInfo*>(), box_->FocusCell());
    ASSERT_NE(box_->VerScroll(), nullptr);
    QTest::keyClick(box_.get(), Qt::Key_PageDown);
    // PageDown moves the view by one page height of 506, and PageUp returns it to 0.
    EXPECT_EQ(box_->VerScroll()->Position(), 506);
    QTest::keyClick(box_.get(), Qt::Key_PageUp);
    EXPECT_EQ(box_->VerScroll()->Position(), 0);
}

TEST_F(HoverTest, AccessibleCellsReadOpenAndAct) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box_.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    // The box exposes one accessible child for each loaded cell.
    ASSERT_EQ(iface->childCount(), int(LoadedCells(*box_).size()));
    ASSERT_GE(iface->childCount(), 10);
    QSignalSpy clicks(box_.get(), &TWP_PrevListBox::OnHotBtnClick);
    bool sawAlbum = false;
    for (int i = 0; i < 10; ++i) {
        QAccessibleInterface* cell = iface->child(i);
        ASSERT_NE(cell, nullptr);
        // Index and child must agree both ways.
        EXPECT_EQ(iface->indexOfChild(cell), i);
        EXPECT_EQ(cell->role(), QAccessible::ListItem);
        const TWP_UnitPtr unit = LoadedCells(*box_)[size_t(i)]->WPU();
        ASSERT_FALSE(unit->title.isEmpty()) << "the demo catalogue names every wallpaper";
        // The accessible name is the album name for album cells and the title for all other cells.
        const QString name = !unit->rtag.isEmpty() ? unit->rtag : unit->title;
        EXPECT_EQ(cell->text(QAccessible::Name), name);
        QAccessibleActionInterface* actions = cell->actionInterface();
        ASSERT_NE(actions, nullptr);
        const QStringList names = actions->actionNames();
        EXPECT_EQ(names.value(0), QAccessibleActionInterface::pressAction());
        if (!unit->rtag.isEmpty()) {
            sawAlbum = true;
            EXPECT_EQ(names.size(), 1) << "album cells offer no tools";
        } else {
            // The label of the favourite action follows the unit's current favourite state.
            EXPECT_TRUE(names.contains(QStringLiteral("设置壁纸")));
            EXPECT_TRUE(names.contains(unit->IsFav() ? QStringLiteral("取消收藏")
                                                     : QStringLiteral("收藏壁纸")));
        }
    }
    EXPECT_TRUE(sawAlbum);
    // The press action raises a click with no tool, and the set-wallpaper action raises a click
    // with the SetWP tool.
    QAccessibleInterface* cell = iface->child(9);
    cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    cell->actionInterface()->doAction(QStringLiteral("设置壁纸"));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][1].value<TControlInfo*>(), nullptr);
    EXPECT_EQ(clicks[1][1].value<TControlInfo*>()->Name(), QStringLiteral("SetWP"));
    // A replaced list invalidates the old cells.
    QSignalSpy ready(box_.get(), &TWP_PrevListBox::ListReady);
    // Starting a new list invalidates the old cell interfaces at once, before the new list is
    // ready; the error list that follows has no children.
    box_->InitList(999, QString());
    EXPECT_FALSE(cell->isValid());
    ASSERT_TRUE(ready.wait(30000));
    EXPECT_EQ(iface->childCount(), 0);
}

// Tool placement per list kind, with local record files.
class LocalListTest : public ListBoxFixture {
protected:
    void SetUp() override {
        Start();
        // Favourites and avatars from the 10-record category.
        TWP_List source;
        source.SetListCID(kCat10);
        source.LoadList(0, 10);
        ASSERT_EQ(source.Count(), 10);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(source.Items(i)->UpdateIni(i < 5 ? FavFile() : HeadFile(), true));
        }
    }
};

TEST_F(LocalListTest, FavouritesShowRemoveTopRight) {
    list_->SetIsLocal(true);
    InitAndWait(cidFavourites);
    // A favourites page holds 16 cells.
    EXPECT_EQ(box_->PageItemCount(), 16);
    TWPInfo* cell = box_->Pages(0)->Items(1);
    ASSERT_TRUE(cell->IsLoaded());
    ASSERT_TRUE(box_->LayOutToolsFor(cell));
    const TControlInfo* remove = box_->HotTool().ItemByName(QStringLiteral("Remove"));
    EXPECT_TRUE(remove->Visible());
    // The tool rectangle is relative to the cell: a 24 x 24 square in the top-right corner of a
    // cell 205 wide.
    EXPECT_EQ(remove->ItemRect(), QRect(205 - 24, 0, 24, 24));
    EXPECT_EQ(box_->CellHint(cell), QStringLiteral("点击浏览大图"));
}

TEST_F(LocalListTest, LocalAvatarsLocateInTheCornerAndClicksRaiseNothing) {
    list_->SetIsLocal(true);
    list_->SetIsHead(true);
    InitAndWait(cidAvatars);
    // An avatar page holds 15 cells.
    EXPECT_EQ(box_->PageItemCount(), 15);
    TWPInfo* cell = box_->Pages(0)->Items(0);
    ASSERT_TRUE(cell->IsLoaded());
    // Rows of as many avatars as fit, centred.
    const int pageWidth = box_->Pages(0)->ParentItem()->ItemRect().width();
    // Each avatar column takes 173 pixels, a 158 cell plus a 15 gap; if the page were 880 wide,
    // that would give 5 columns spanning 5 * 173 - 15 = 850 pixels, with 15 pixels on each side.
    const int columns = pageWidth / 173;
    const int left = cell->Left();
    EXPECT_LE(std::abs(left - (pageWidth - (left + columns * 173 - 15))), 1);
    EXPECT_EQ(cell->ItemRect(), QRect(left, 10, 158, 158));
    EXPECT_EQ(box_->Pages(0)->Items(1)->ItemRect(), QRect(left + 173, 10, 158, 158));
    ASSERT_TRUE(box_->LayOutToolsFor(cell));
    const TControlInfo* open = box_->HotTool().ItemByName(QStringLiteral("DownOpen"));
    EXPECT_TRUE(open->Visible());
    EXPECT_EQ(open->Hint(), QStringLiteral("定位"));
    // The locate button sits at (138, 138) within the 158-pixel cell: 20 in from the right edge
    // and 17 + 3 up from the bottom.
    EXPECT_EQ(open->ItemRect().topLeft(), QPoint(158 - 20, 158 - 17 - 3));
    EXPECT_FALSE(box_->HotTool().ItemByName(QStringLiteral("Down"))->Visible());
    EXPECT_TRUE(box_->CellHint(cell).isEmpty());
    QSignalSpy clicks(box_.get(), &TWP_PrevListBox::OnHotBtnClick);
    Move(box_.get(), CellCentre(cell));
    Click(box_.get(), CellCentre(cell));
    // A click on a local avatar raises no click signal, and the cell has no hint.
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ListBoxFixture, OemListShowsNoTools) {
    Start({}, 0, true);
    // The config server setting is pointed at the test server so the set page can be fetched
    // through the cache.
    ASSERT_TRUE(
        platform::IniFile(ConfigFile())
            .writeString(QStringLiteral("Servers"), QStringLiteral("Config"), server_->baseUrl()));
    const QString page = GetCachedFile(ConfigServer() + QStringLiteral("/set/wpsets_vexa77.html"));
    // The OEM recommend address is read from the Main section of the cached set page.
    SetOEMUrlRecommend(platform::IniFile(page).readString(
        QStringLiteral("Main"), QStringLiteral("OEM_Url_Recommend"), QString()));
    InitAndWait(cidRecommend);
    // The address is cleared again once the list is loaded, and the list still reports itself as
    // OEM.
    SetOEMUrlRecommend(QString());
    ASSERT_TRUE(list_->IsOEM());
    TWPInfo* cell = box_->Pages(0)->Items(0);
    ASSERT_TRUE(cell->IsLoaded());
    // An OEM list places no tools and shows no hint.
    EXPECT_FALSE(box_->LayOutToolsFor(cell));
    EXPECT_TRUE(box_->CellHint(cell).isEmpty());
}

// Failing thumbnails, played by the server: the placement follows the
// sequential rule (each record takes the first free cell whose picture it
// can get).
TEST_F(ListBoxFixture, FailingThumbnailsLeaveTheirCellsToTheNextRecords) {
    Start();
    // The ids of the 10-record category, to aim the faults.
    TWP_List probe;
    probe.SetListCID(kCat10);
    probe.LoadList(0, 10);
    ASSERT_EQ(probe.Count(), 10);
    // Gives the file part of a record's url; the fault paths are built from these names.
    const auto name = [&probe](int i) { return UrlFileName(probe.Items(i)->url); };
    const std::string small = "/wallpapers/205_115_100/";
    const std::string big = "/wallpapers/422_242_100/";
    // Starting again applies the faults: record 1's small thumbnail fails with an error, and both
    // thumbnails of record 2 are dropped. So record 1 can fill only big cells, and record 2 can
    // fill no cell.
    Start({FaultRule{FaultRule::Kind::Error, small + name(1).toStdString()},
           FaultRule{FaultRule::Kind::Drop, small + name(2).toStdString()},
           FaultRule{FaultRule::Kind::Drop, big + name(2).toStdString()}});
    InitAndWait(kCat10);
    const TWP_PrevPage* page = box_->Pages(0);
    // Replays the placement rule: each record takes the first free cell whose picture it can get.
    // For example, if cell 0 is big and cell 1 small, record 0 takes cell 0, record 1 skips the
    // small cells for the next big one, record 2 takes nothing and record 3 takes cell 1. Cells
    // left over keep -1.
    std::vector<int> expected(10, -1);
    std::vector<bool> taken(10);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const bool big = page->Items(c)->Width() == 422;
            const bool fails = r == 2 || (r == 1 && !big);
            if (!taken[size_t(c)] && !fails) {
                taken[size_t(c)] = true;
                expected[size_t(c)] = probe.Items(r)->id;
                break;
            }
        }
    }
    EXPECT_EQ(ShownIds(0), expected);
}

// A hostile server in front of the catalogue sends every thumbnail far over
// its cell: pictures of 600 x 340 are kept at the cell's size, and one that
// declares 5600 x 5600 (a file of some 100 KB) fails like any failed picture,
// its cell going to the next record.
TEST_F(ListBoxFixture, OversizedThumbnailsAreKeptAtCellSizeAndHugeOnesFail) {
    Start();
    TWP_List probe;
    probe.SetListCID(kCat10);
    probe.LoadList(0, 10);
    ASSERT_EQ(probe.Count(), 10);
    const auto name = [&probe](int i) { return UrlFileName(probe.Items(i)->url).toStdString(); };
    test::HttpTestServer hostile(32);
    // One picture claims 5600 x 5600 and the other is 600 x 340; both are far larger than any
    // cell.
    const std::string huge = test::SolidPng(5600, 5600);
    const std::string over = test::SolidPng(600, 340);
    // Record 1's small thumbnail and record 2's big one get the huge picture; every other
    // thumbnail path matches the pattern and gets the 600 x 340 picture.
    for (const auto& [path, body] :
         {std::pair{"/wallpapers/205_115_100/" + name(1), &huge},
          std::pair{"/wallpapers/422_242_100/" + name(2), &huge},
          std::pair{std::string(R"(/wallpapers/(205_115|422_242)_100/.*)"), &over}}) {
        hostile.Serve(path, *body, "image/png");
    }
    // Paths the hostile server does not serve are passed on to the catalogue server.
    hostile.ForwardRest(server_->port());
    ASSERT_TRUE(platform::IniFile(ConfigFile())
                    .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"),
                                 hostile.url(QString())));
    InitAndWait(kCat10);
    const TWP_PrevPage* page = box_->Pages(0);
    std::vector<int> expected(10, -1);
    std::vector<bool> taken(10);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const bool big = page->Items(c)->Width() == kBigCellWidth;
            // Record 1 fails in small cells and record 2 fails in big cells, because those are the
            // requests answered with the huge picture.
            const bool fails = (r == 1 && !big) || (r == 2 && big);
            if (!taken[size_t(c)] && !fails) {
                taken[size_t(c)] = true;
                expected[size_t(c)] = probe.Items(r)->id;
                break;
            }
        }
    }
    EXPECT_EQ(ShownIds(0), expected);
    for (int c = 0; c < page->Count(); ++c) {
        const TWPInfo* cell = page->Items(c);
        if (!cell->IsLoaded()) {
            continue;
        }
        const QSize size(cell->Width(), cell->Height());
        // A kept picture is 600 x 340 scaled down to fit the cell; for a 205 x 115 cell that is
        // 115 * 600 / 340 = 202 wide, so 202 x 115.
        EXPECT_EQ(cell->Picture().size(), QSize(600, 340).scaled(size, Qt::KeepAspectRatio)) << c;
    }
}

TEST(DecodeThumbnail, OnlyWholePicturesCount) {
    const QSize kCell(kSmallCellWidth, kSmallCellHeight);
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString jpg = dir.filePath(QStringLiteral("a.jpg"));
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(image.save(jpg));
    ASSERT_TRUE(image.save(png));
    // Whole files decode in both formats.
    EXPECT_TRUE(DecodeThumbnail(jpg, kCell, BoundForBox(kCell)).has_value());
    EXPECT_TRUE(DecodeThumbnail(png, kCell, BoundForBox(kCell)).has_value());
    for (const QString& file : {jpg, png}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        // Cutting each file to two thirds of its length must make decoding fail, not return a
        // partial picture.
        f.resize(bytes.size() * 2 / 3);
        f.close();
        EXPECT_FALSE(DecodeThumbnail(file, kCell, BoundForBox(kCell)).has_value())
            << file.toStdString() << " cut short";
    }
    const QString text = dir.filePath(QStringLiteral("t.jpg"));
    // Text saved under a picture's extension fails to decode, and so does a missing file.
    ASSERT_TRUE(WriteFile(text, "<html>not found</html>"));
    EXPECT_FALSE(DecodeThumbnail(text, kCell, BoundForBox(kCell)).has_value());
    EXPECT_FALSE(
        DecodeThumbnail(dir.filePath(QStringLiteral("missing.jpg")), kCell, BoundForBox(kCell))
            .has_value());
}

// Lists whose total is huge, negative or disagrees with the records given.
struct TotalCase {
    const char* Name;
    int Records;
    qint64 Total;
    int Pages; // -1: the empty-state item
};

void PrintTo(const TotalCase& c, std::ostream* os) {
    *os << c.Name;
}

class BadTotals : public TempHomeTest, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(BadTotals, AtMostTwentyPagesAndNoCellWithoutARecord) {
    const TotalCase& c = GetParam();
    // The paths and the cache are set up under the temporary home before the server and the box
    // are created.
    InitProgramPathsWithoutService(home_);
    InitDataPaths();
    ASSERT_TRUE(QDir().mkpath(DataDir()));
    SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
    CatalogueTestServer srv;
    srv.UseAsCatalogue();
    // PageBody writes a total equal to the record count; that total is then replaced with the bad
    // value, and the server answers every request with this body.
    std::string body = PageBody(0, c.Records, c.Records);
    const std::string from = "\"total\":" + std::to_string(c.Records);
    body.replace(body.find(from), from.size(), "\"total\":" + std::to_string(c.Total));
    srv.Always(body);
    auto list = std::make_shared<TWP_List>();
    TWP_PrevListBox box;
    box.SetWPList(list);
    box.resize(880, 506);
    box.SetItemHeight(506);
    QSignalSpy ready(&box, &TWP_PrevListBox::ListReady);
    box.InitList(kCat10, QString());
    ASSERT_TRUE(ready.wait(30000));
    // A page count of -1 expects the empty-state item: one item and no page.
    if (c.Pages < 0) {
        EXPECT_EQ(box.Count(), 1);
        EXPECT_EQ(box.Pages(0), nullptr);
        return;
    }
    EXPECT_EQ(box.PageCount(), c.Pages);
    // Waiting until page 0 unlocks lets the cells load before they are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.Pages(0)->Locked(); }, 30000));
    for (int p = 0; p < box.PageCount(); ++p) {
        for (int i = 0; i < box.Pages(p)->Count(); ++i) {
            const TWPInfo* cell = box.Pages(p)->Items(i);
            // A loaded cell must always have a record behind it.
            EXPECT_TRUE(!cell->IsLoaded() || cell->WPU() != nullptr);
        }
    }
    (void)box.grab();
}

// A huge total stops at 20 pages, a negative total gives the empty state, 12 records under a total
// of 5 make one page, and 3 records under a total of 30 make 3 pages.
INSTANTIATE_TEST_SUITE_P(Totals, BadTotals,
                         ::testing::Values(TotalCase{"huge total, 3 records", 3, 2000000000, 20},
                                           TotalCase{"negative total", 3, -5, -1},
                                           TotalCase{"total 5 with 12 records", 12, 5, 1},
                                           TotalCase{"total 30 with 3 records", 3, 30, 3}));

} // namespace
} // namespace zarvelo::test
