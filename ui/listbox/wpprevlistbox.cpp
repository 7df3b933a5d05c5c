/*
 * Implements the thumbnail list box, where each list-box item is one page holding a TWP_PrevPage
 * in its Data and each page holds wallpaper cells. InitList clears the pages and hands a list job
 * to the loader. ListFirstPageArrived then sizes pages to the view, creates them with PreparePage
 * and loads those in view, and scrolling loads neighbouring pages through a queued LoadPage. A
 * generation counter, bumped by ClearPages and passed to the loader and to every deferred
 * callback, discards results of a replaced list. One shared hover-tool set is moved onto whichever
 * cell is hovered or focused, and arrow keys move a focus cell geometrically between loaded cells.
 */
#include "ui/listbox/wpprevlistbox.h"

#include "ui/listbox/wpprevaccessible.h"
#include "ui/skin/skinpicture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zarvelo {

namespace {

// One hover tool's look. Table order is the order tools are added to FHotTool, and Slices is the
// image slice count given to SetImgBtn.
struct TToolLook {
    const char* Name;
    const char* Hint; // nullptr: no hint
    const char* File;
    int Slices;
    int Width;
    int Height;
    bool Stretched;
    bool IsCheck;
};

// clang-format off
constexpr TToolLook kTools[] = {
    {"Remove",   QT_TRANSLATE_NOOP("TWPPrevListBox", "移除"),       "PrevClose.png",    3, 24, 24, false, false},
    {"HotBkg",   nullptr,      "Pre_HotBkg.png",   1, 76, 24, true,  false},
    {"SetWP",    QT_TRANSLATE_NOOP("TWPPrevListBox", "设置壁纸"),   "PrevSetWP.png",    1, 76, 24, false, false},
    {"Fav",      QT_TRANSLATE_NOOP("TWPPrevListBox", "添加收藏"),   "PrevFav.png",      2, 17, 17, false, true},
    {"Down",     QT_TRANSLATE_NOOP("TWPPrevListBox", "下载"),       "PrevDown.png",     1, 17, 17, false, false},
    {"DownOpen", QT_TRANSLATE_NOOP("TWPPrevListBox", "下载并定位"), "PrevDownOpen.png", 1, 17, 17, false, false},
};
// clang-format on

TWP_PrevPage* PageOf(const TDDUILBoxItem* item) {
    // Items whose Data holds no shared_ptr<TWP_PrevPage>, such as the empty-state item, give null.
    // any_cast on a pointer returns null on a type mismatch instead of throwing.
    if (item == nullptr) {
        return nullptr;
    }
    const auto* page = std::any_cast<std::shared_ptr<TWP_PrevPage>>(&item->Data);
    return page != nullptr ? page->get() : nullptr;
}

} // namespace

// Owner-draw hands each item to DrawItem and suppresses default drawing; data-delete resets the
// page pointer, so a page dies with its item. SetItemHeight(80) runs before FLoader exists, so
// ApplyPageLayout returns early and only the base height is recorded.
TWP_PrevListBox::TWP_PrevListBox(QWidget* parent, int pictureWorkers) : TDDUIListBox(parent) {
    OnItemOwnerDraw = [this](TDDUIListBox*, QPainter& canvas, int, TDDUILBoxItem* item,
                             bool& defaultDraw) {
        DrawItem(canvas, item);
        defaultDraw = false;
    };
    OnItemDataDelete = [](TDDUIListBox*, TDDUILBoxItem* item) { item->Data.reset(); };
    OnItemMouseMove = [this](TDDUIListBox*, TDDUILBoxItem* item, Qt::MouseButtons,
                             Qt::KeyboardModifiers, int x, int y) { ItemMouseMove(item, x, y); };
    OnItemMouseUP = [this](TDDUIListBox*, TDDUILBoxItem* item, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers, int x, int y) {
        if (buttons & Qt::LeftButton) {
            ItemMouseUp(item, x, y);
        }
    };
    SetTransparent(true);
    SetItemHeight(80);
    SetBorderColor(std::nullopt);
    setFocusPolicy(Qt::StrongFocus);
    FSmallPlaceholder = LoadSkinPicture(QStringLiteral("PrevBkgSmall.png"));
    FBigPlaceholder = LoadSkinPicture(QStringLiteral("PrevBkg.png"));
    for (const TToolLook& look : kTools) {
        TControlInfo* tool = FHotTool.AddItem();
        tool->SetName(QLatin1String(look.Name));
        tool->SetShowHint(look.Hint != nullptr);
        if (look.Hint != nullptr) {
            tool->SetHint(QCoreApplication::translate("TWPPrevListBox", look.Hint));
        }
        tool->SetWidth(look.Width);
        tool->SetHeight(look.Height);
        tool->SetStretched(look.Stretched);
        tool->SetIsCheck(look.IsCheck);
        tool->SetImgBtn(LoadSkinPicture(QLatin1String(look.File)), look.Slices);
        tool->Loaded();
        // Each tool reports its click against the cell FHotTool is attached to at that moment.
        tool->OnClick = [this](TControlInfo* sender) { CellClicked(FHotTool.Parent(), sender); };
    }
    InstallListBoxAccessibility();
    // Created last; its results go through ThumbArrived, which drops those of older generations.
    FLoader = std::make_unique<TThumbLoader>(
        this, [this](TThumbResult r) { ThumbArrived(std::move(r)); }, pictureWorkers);
}

TWP_PrevListBox::~TWP_PrevListBox() {
    // Workers first (they hold the list), then the pages while the box's
    // members they use are still alive.
    FLoader.reset();
    ClearPages();
}

void TWP_PrevListBox::SetWPList(std::shared_ptr<TWP_List> list) {
    FWPList = std::move(list);
}

// resizeEvent then lays the pages out again for the new size.
void TWP_PrevListBox::SetHeight(int height) {
    FHeight = height;
    resize(width(), height);
}

// FBaseItemHeight is only an input to PageHeightFor; the real item height is the one
// ApplyPageLayout computes.
void TWP_PrevListBox::SetItemHeight(int height) {
    FBaseItemHeight = height;
    ApplyPageLayout();
}

// Head lists use avatar pages and local lists a grid; everything else, including no list, a
// mosaic.
TPageKind TWP_PrevListBox::ListPageKind() const {
    if (FWPList && FWPList->IsHead()) {
        return TPageKind::Avatars;
    }
    return FWPList && FWPList->IsLocal() ? TPageKind::Grid : TPageKind::Mosaic;
}

// Ceiling of view height over page height, at least 1: height 500 with page height 300 gives (500
// + 299) / 300 = 2.
int TWP_PrevListBox::PagesPerView() const {
    return std::max(1, (height() + itemHeight() - 1) / itemHeight());
}

// Recomputes the page height from the page kind, the width left beside a scroll bar, the cells per
// page and the base height. It then lays out sized pages again, updates the loader's view span and
// view page, moves the hover tools and loads the pages in view.
void TWP_PrevListBox::ApplyPageLayout() {
    if (FBaseItemHeight <= 0 || !FLoader) {
        return;
    }
    const int barWidth = VerScroll() != nullptr ? VerScrollRes().BarWidth() : 0;
    const int pageHeight =
        PageHeightFor(ListPageKind(), width() - barWidth, FPageItemCount, FBaseItemHeight);
    if (pageHeight != itemHeight()) {
        // The page at the scroll position stays in view.
        const int oldHeight = itemHeight();
        const int position = VerScroll() != nullptr ? VerScroll()->Position() : 0;
        TDDUIListBox::SetItemHeight(pageHeight);
        if (TDDUIScrollBar* bar = VerScroll(); bar != nullptr && position > 0) {
            // Scales the position by new over old height: position 600 with heights 300 to 400
            // gives 800, clamped to the bar's maximum.
            int pos = std::clamp(static_cast<int>(static_cast<qint64>(position) * pageHeight /
                                                  std::max(1, oldHeight)),
                                 0, bar->Max());
            TDDUIListBox::OnVerScroll(bar, pos);
            bar->SetPosition(pos);
        }
    }
    for (int i = 0; i < Count(); ++i) {
        if (TWP_PrevPage* page = Pages(i);
            page != nullptr && page->Count() > 0 && page->Items(0)->Width() > 0) {
            page->LayOut();
        }
    }
    FLoader->SetViewSpan(PagesPerView());
    UpdateViewPage();
    if (FwpHotOver != nullptr) {
        LayOutToolsFor(FwpHotOver);
    }
    update();
    // Pages that came into view load (a page loads once; LoadPage refuses
    // pages out of reach).
    if (!FListLoading && FWPList && VerScroll() != nullptr) {
        // first is the page at the top of the view; with no scroll bar, every page is asked to
        // load.
        const int first = VerScroll()->Position() / itemHeight();
        for (int i = first; i < first + PagesPerView(); ++i) {
            LoadPage(i);
        }
    } else if (!FListLoading && FWPList) {
        for (int i = 0; i < Count(); ++i) {
            LoadPage(i);
        }
    }
}

void TWP_PrevListBox::SetPicError(const QPixmap& picture) {
    FPicError = picture;
    update();
}

void TWP_PrevListBox::SetEnableRefreshUI(bool on) {
    FEnableRefreshUI = on;
}

// The big placeholder only for cells exactly kBigCellWidth wide.
QPixmap TWP_PrevListBox::PlaceholderFor(int cellWidth) const {
    return cellWidth == kBigCellWidth ? FBigPlaceholder : FSmallPlaceholder;
}

// Counts only items that carry a page, so the empty-state item is left out.
int TWP_PrevListBox::PageCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        n += PageOf(GetItems(i)) != nullptr ? 1 : 0;
    }
    return n;
}

TWP_PrevPage* TWP_PrevListBox::Pages(int index) const {
    return PageOf(GetItems(index));
}

// False while the list job runs or when there are no pages; otherwise true only if every cell of
// each page whose item rectangle meets the box's rectangle is loaded.
bool TWP_PrevListBox::PagesInViewLoaded() const {
    if (FListLoading || PageCount() == 0) {
        return false;
    }
    for (int i = 0; i < PageCount(); ++i) {
        const TWP_PrevPage* page = Pages(i);
        if (!page->ParentItem()->ItemRect().intersects(rect())) {
            continue;
        }
        for (int c = 0; c < page->Count(); ++c) {
            if (!page->Items(c)->IsLoaded()) {
                return false;
            }
        }
    }
    return true;
}

// Bumping FGeneration first, and handing it to the loader, turns in-flight thumbnails, the list
// job and queued scroll loads of the old list into no-ops. Hover, focus and tool-parent pointers
// are dropped before Clear frees the cells they point into.
void TWP_PrevListBox::ClearPages() {
    ++FGeneration;
    if (FLoader) {
        FLoader->SetGeneration(FGeneration);
    }
    FwpHotOver = nullptr;
    FFocusCell = nullptr;
    FHotTool.SetParent(nullptr);
    FHotTool.SetMouseindex(-1);
    Clear();
}

// FPageItemCount is fixed per list kind: 15 for head, 16 for local, 10 otherwise. The loader runs
// the first-page job, then calls ListFirstPageArrived with the generation captured here, which a
// later InitList makes stale.
void TWP_PrevListBox::InitList(qint32 ACID, const QString& ATags) {
    ClearPages();
    if (!FWPList) {
        FWPList = std::make_shared<TWP_List>();
    }
    const std::shared_ptr<TWP_List> list = FWPList;
    list->Clear();
    list->SetListCID(ACID);
    list->SetListTags(ATags);
    FPageItemCount = list->IsHead() ? 15 : list->IsLocal() ? 16 : 10;
    FListLoading = true;
    const int count = FPageItemCount;
    const quint64 generation = FGeneration;
    FLoader->RunListJob([list, count] { list->LoadList(0, count); },
                        [this, generation] { ListFirstPageArrived(generation); });
}

// Restarts from scratch with the same id and tags.
void TWP_PrevListBox::RefreshList() {
    if (FWPList) {
        InitList(FWPList->ListCID(), FWPList->ListTags());
    }
}

void TWP_PrevListBox::ListFirstPageArrived(quint64 generation) {
    if (generation != FGeneration || !FWPList) {
        return; // a later InitList replaced the list
    }
    const std::shared_ptr<TWP_List> list = FWPList;
    emit OnListChange(this, list->ListCID(), list->ListTags());
    if (generation != FGeneration) {
        return; // the owner re-aimed the box from its handler
    }
    const qint32 total = list->total();
    // A negative total counts as none: it would give no page and no
    // empty-state picture either.
    if (list->Errno() != 0 || total <= 0) {
        // The empty-state item has no page, so DrawItem paints FPicError in it.
        ClearPages();
        AddItem();
    } else {
        const int pages = static_cast<int>(std::ceil(double(total) / FPageItemCount));
        // The page height for this list's kind of page, then the pages.
        ApplyPageLayout();
        // Total 35 at 10 per page gives ceil(3.5) = 4 pages; the count is capped at kMaxPages and
        // raised to at least 1.
        PreparePage(pages > kMaxPages ? kMaxPages : pages < 2 ? 1 : pages);
        UpdateViewPage();
        // The first two pages, or as many as the box shows at once.
        for (int i = 0; i < std::max(2, PagesPerView()) && i < Count(); ++i) {
            LoadPage(i);
        }
    }
    UpdateControlCanvas();
    // Cleared only after the pages exist, so ApplyPageLayout above started no loads of its own,
    // and PagesInViewLoaded stayed false until now.
    FListLoading = false;
    emit ListReady();
}

// Appends up to ACount pages after existing ones and stops once the pages cover total. Each page
// gets FPageItemCount cells except the last, which takes the remainder; total 35 at 10 per page
// gives 10, 10, 10 and 5. Captions count from 1 within each call.
void TWP_PrevListBox::PreparePage(int ACount) {
    if (!FWPList) {
        return;
    }
    const qint64 total = FWPList->total();
    BeginUpdate();
    for (int made = 0; made < ACount; ++made) {
        const qint64 p = Count();
        // qint64 keeps the page-times-count product from overflowing int.
        if (p * FPageItemCount >= total) {
            break;
        }
        TDDUILBoxItem* item = AddItem();
        item->Caption = QStringLiteral("-%1-").arg(made + 1);
        auto page = std::make_shared<TWP_PrevPage>(this, item, item->Caption);
        for (int n = 0; n < FPageItemCount && p * FPageItemCount + n < total; ++n) {
            page->AddItem();
        }
        item->Data = page;
    }
    EndUpdate();
    // Laid out once the items have their rectangles (and so the page width
    // beside a scroll bar).
    for (int i = 0; i < Count(); ++i) {
        // Only unloaded pages without a width yet are prepared, so pages already set up are not
        // prepared twice.
        if (TWP_PrevPage* page = Pages(i); page != nullptr && page->Count() > 0 &&
                                           !page->Items(0)->IsLoaded() &&
                                           page->Items(0)->Width() == 0) {
            page->Prepare();
        }
    }
}

// distance is pages above the first visible page or below the last one, zero inside the view: view
// pages 4 to 6 and page 9 give 3. With no scroll bar nothing is out of view.
bool TWP_PrevListBox::IsPageOutOfView(const TWP_PrevPage* page) const {
    if (VerScroll() == nullptr || page == nullptr) {
        return false;
    }
    const int first = VerScroll()->Position() / itemHeight();
    const int index = page->PageIndex();
    const int distance =
        index < first ? first - index : std::max(0, index - (first + PagesPerView() - 1));
    return distance > TThumbLoader::kPagesInReach;
}

// Items without a page, and hidden or disabled items, are not loaded.
void TWP_PrevListBox::LoadPage(int index) {
    const TDDUILBoxItem* item = GetItems(index);
    TWP_PrevPage* page = PageOf(item);
    if (page == nullptr || !item->Visible || !item->Enabled) {
        return;
    }
    page->Load();
}

void TWP_PrevListBox::NotifyPageLoaded(int index) {
    emit PageLoaded(index);
}

// Results tagged with an older generation belong to cleared pages and are dropped before their
// page index is used.
void TWP_PrevListBox::ThumbArrived(TThumbResult result) {
    if (result.Job.Generation != FGeneration) {
        return;
    }
    if (TWP_PrevPage* page = Pages(result.Job.Page)) {
        page->Fetched(result);
    }
}

void TWP_PrevListBox::UpdateViewPage() {
    if (VerScroll() == nullptr) {
        FLoader->SetViewPage(std::nullopt);
    } else {
        FLoader->SetViewPage(VerScroll()->Position() / itemHeight());
    }
}

void TWP_PrevListBox::OnVerScroll(TDDUIScrollBar* Sender, int& ScrollPos) {
    TDDUIListBox::OnVerScroll(Sender, ScrollPos);
    // The page now at the top of the view.
    const int index = ScrollPos / itemHeight();
    if (VerScroll() != nullptr) {
        FLoader->SetViewPage(index);
    }
    // After the bar has taken its new position (the loads test it). The page
    // in view first: its fetches are queued first, and the workers take the
    // nearest page's anyway.
    const quint64 generation = FGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, index, generation] {
            if (generation != FGeneration) {
                return;
            }
            for (const int i : {index, index - 1, index + 1}) {
                LoadPage(i);
            }
        },
        Qt::QueuedConnection);
}

void TWP_PrevListBox::VerScrollMouseUp(TDDUIScrollBar* Sender) {
    TDDUIScrollBar* bar = VerScroll();
    if (bar == nullptr || bar != Sender) {
        return;
    }
    // Snaps to a multiple of half a page plus one pixel: item height 80 gives step 41, and
    // position 100 gives 100 / 41 ≈ 2.44, rounded to 2, so 82.
    const double step = itemHeight() / 2.0 + 1;
    // Halves to even (the default rounding mode).
    int position = static_cast<int>(std::trunc(std::nearbyint(bar->Position() / step) * step));
    bar->SetPosition(position);
    OnVerScroll(bar, position);
    // Set again only if VerScroll still returns the same bar after OnVerScroll.
    if (VerScroll() == bar) {
        bar->SetPosition(position);
    }
}

void TWP_PrevListBox::resizeEvent(QResizeEvent* event) {
    TDDUIListBox::resizeEvent(event);
    ApplyPageLayout();
}

// Empty with no list and for head or OEM lists. A non-local list whose cell unit has an rtag gets
// the album hint; everything else gets the browse hint.
QString TWP_PrevListBox::CellHint(const TWPInfo* cell) const {
    const TWP_List* list = FWPList.get();
    if (list == nullptr || list->IsHead() || list->IsOEM()) {
        return {};
    }
    const TWP_UnitPtr unit = cell != nullptr ? cell->WPU() : nullptr;
    if (!list->IsLocal() && unit != nullptr && !unit->rtag.isEmpty()) {
        return QCoreApplication::translate("TWPPrevListBox", "点击进入专辑");
    }
    return QCoreApplication::translate("TWPPrevListBox", "点击浏览大图");
}

// Attaches the shared tool set to the cell and shows it only for local lists or units without an
// rtag; the result is FHotTool.LayOut's. Callers, accessibility included, thereby move the hover
// tools.
bool TWP_PrevListBox::LayOutToolsFor(TWPInfo* cell) {
    if (cell == nullptr || !FWPList) {
        return false;
    }
    const TWP_UnitPtr unit = cell->WPU();
    if (unit == nullptr) {
        return false;
    }
    FHotTool.SetParent(cell);
    FHotTool.SetVisible(FWPList->IsLocal() || unit->rtag.isEmpty());
    return FHotTool.LayOut();
}

// Opening is reported as OnHotBtnClick with no tool; head lists and cells without a unit do
// nothing.
void TWP_PrevListBox::OpenCell(TWPInfo* cell) {
    if (cell == nullptr || cell->WPU() == nullptr || !FWPList || FWPList->IsHead()) {
        return;
    }
    emit OnHotBtnClick(cell, nullptr);
}

void TWP_PrevListBox::CellClicked(TWPInfo* cell, TControlInfo* tool) {
    emit OnHotBtnClick(cell, tool);
}

void TWP_PrevListBox::DrawItem(QPainter& ACanvas, TDDUILBoxItem* AItem) {
    TWP_PrevPage* page = PageOf(AItem);
    const QRect r = AItem->ItemRect();
    if (page == nullptr) {
        if (!FPicError.isNull()) {
            ACanvas.drawPixmap(r.left() + (r.width() - FPicError.width()) / 2,
                               r.top() + (r.height() - FPicError.height()) / 2, FPicError);
        }
        return;
    }
    // A page is highlighted when its item is under the mouse or, while the box has focus, it holds
    // the focus cell.
    const bool over = AItem == ItemOver() ||
                      (FFocusCell != nullptr && FFocusCell->Parent() == page && hasFocus());
    page->DrawItems(ACanvas, over);
}

void TWP_PrevListBox::ItemMouseMove(TDDUILBoxItem* AItem, int X, int Y) {
    if (TWP_PrevPage* page = PageOf(AItem)) {
        // Coordinates are made page-relative; off a page the hint and cursor are reset.
        page->MouseMove(X - AItem->ItemRect().left(), Y - AItem->ItemRect().top());
    } else {
        FHint.clear();
        unsetCursor();
    }
}

void TWP_PrevListBox::ItemMouseUp(TDDUILBoxItem* AItem, int X, int Y) {
    if (TWP_PrevPage* page = PageOf(AItem)) {
        page->MouseUP(X - AItem->ItemRect().left(), Y - AItem->ItemRect().top());
    }
}

// ---- Keyboard --------------------------------------------------------------

void TWP_PrevListBox::SetFocusCell(TWPInfo* cell) {
    // The same cell returns early, so repaint and tool layout happen only on change. A null cell
    // clears focus after repainting the old page and leaves hover state alone.
    if (cell == FFocusCell) {
        return;
    }
    TWP_PrevPage* old = FFocusCell != nullptr ? FFocusCell->Parent() : nullptr;
    FFocusCell = cell;
    if (old != nullptr) {
        old->Invalidate();
    }
    if (cell == nullptr) {
        return;
    }
    // Scrolls first, so the tools below are laid out at the cell's new position.
    EnsureVisible(cell);
    // The focused cell shows its hint and tools as a hovered one does.
    FwpHotOver = cell;
    FHotTool.SetMouseindex(-1);
    LayOutToolsFor(cell);
    FHint = CellHint(cell);
    cell->Parent()->Invalidate();
}

void TWP_PrevListBox::EnsureVisible(const TWPInfo* cell) {
    // ClientRect is in box coordinates; a cell sticking out above or below is scrolled in with a
    // 10-pixel margin.
    const QRect r = cell->ClientRect();
    if (r.top() < 0) {
        ScrollBy(r.top() - 10);
    } else if (r.bottom() > height()) {
        ScrollBy(r.bottom() - height() + 10);
    }
}

void TWP_PrevListBox::ScrollBy(int pixels) {
    TDDUIScrollBar* bar = VerScroll();
    if (bar == nullptr) {
        return;
    }
    // Clamped to 0..Max; a clamped move that leaves the position unchanged returns without
    // queueing loads.
    int pos = std::clamp(bar->Position() + pixels, 0, bar->Max());
    if (pos == bar->Position()) {
        return;
    }
    OnVerScroll(bar, pos);
    if (VerScroll() == bar) {
        bar->SetPosition(pos);
    }
}

// Collects cells the same way as LoadedCells. When the focus cell is not among them, as after a
// clear, the first loaded cell is focused.
void TWP_PrevListBox::MoveFocus(int key) {
    std::vector<TWPInfo*> cells;
    for (int i = 0; i < Count(); ++i) {
        if (TWP_PrevPage* page = Pages(i)) {
            for (int c = 0; c < page->Count(); ++c) {
                if (page->Items(c)->IsLoaded()) {
                    cells.push_back(page->Items(c));
                }
            }
        }
    }
    if (cells.empty()) {
        return;
    }
    const auto at = std::find(cells.begin(), cells.end(), FFocusCell);
    if (at == cells.end()) {
        SetFocusCell(cells.front());
        return;
    }
    const QRect from = FFocusCell->ClientRect();
    TWPInfo* best = nullptr;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The nearest cell on that side that shares some rows with this one;
        // else the previous / next cell in order.
        long bestScore = 0;
        for (TWPInfo* c : cells) {
            const QRect r = c->ClientRect();
            const bool side = key == Qt::Key_Left ? r.center().x() < from.center().x()
                                                  : r.center().x() > from.center().x();
            if (c == FFocusCell || !side || r.bottom() < from.top() || r.top() > from.bottom()) {
                continue;
            }
            // Horizontal distance counts four times the top offset: a cell 100 px away on the same
            // row scores 400, one 60 px away but 50 px lower scores 290 and wins.
            const long score = std::labs(long(r.center().x()) - from.center().x()) * 4 +
                               std::labs(long(r.top()) - from.top());
            if (best == nullptr || score < bestScore) {
                best = c;
                bestScore = score;
            }
        }
        if (best == nullptr) {
            if (key == Qt::Key_Left && at != cells.begin()) {
                best = *(at - 1);
            } else if (key == Qt::Key_Right && at + 1 != cells.end()) {
                best = *(at + 1);
            }
        }
    } else {
        // Candidates lie wholly past the current cell's top or bottom edge by centre. The score is
        // vertical centre distance plus twice the horizontal, and with no candidate the focus
        // stays.
        long bestScore = 0;
        for (TWPInfo* c : cells) {
            const QRect r = c->ClientRect();
            const bool side =
                key == Qt::Key_Up ? r.center().y() < from.top() : r.center().y() > from.bottom();
            if (c == FFocusCell || !side) {
                continue;
            }
            const long score = std::labs(long(r.center().y()) - from.center().y()) +
                               std::labs(long(r.center().x()) - from.center().x()) * 2;
            if (best == nullptr || score < bestScore) {
                best = c;
                bestScore = score;
            }
        }
    }
    if (best != nullptr) {
        SetFocusCell(best);
    }
}

// Arrows move focus, Enter opens, PageUp and PageDown scroll one page; other keys go to the base
// class and are not accepted here.
void TWP_PrevListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveFocus(event->key());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenCell(FFocusCell);
        break;
    case Qt::Key_PageUp:
        ScrollBy(-itemHeight());
        break;
    case Qt::Key_PageDown:
        ScrollBy(itemHeight());
        break;
    default:
        TDDUIListBox::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace zarvelo
