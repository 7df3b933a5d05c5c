/*
 * Implements a thumbnail page and its cells. A page owns its cells, places them through LayOutPage
 * and fills them through a load that runs as a chain of callbacks on the GUI thread. Load gets
 * missing records from the box's list worker, ListArrived takes a snapshot of the page's records
 * into a TLoad, and Replan asks PlanCells which placements are settled and which pictures it still
 * needs. Fetched feeds each picture result back into Replan until EndLoad. Every step compares a
 * session number that EndLoad bumps, and list callbacks compare the box's generation, so late
 * results are dropped. Cells find their record again through WPU and share the box's single set of
 * hover tools.
 */
#include "ui/listbox/wpprevpage.h"

#include "ui/listbox/albumbadge.h"
#include "ui/listbox/wpprevlistbox.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QToolTip>

#include <algorithm>

namespace zarvelo {

namespace {

// One key per record position and file kind, so outcomes, images and in-flight fetches for two
// kinds of the same record stay apart: record 12 has one key for wfThumb205 and another for
// wfThumb422.
std::pair<int, int> Key(int record, TWPFileKind kind) {
    return {record, static_cast<int>(kind)};
}

// The cell a thumbnail of that kind is drawn into: pictures are read at this
// size at most, whatever size the server sends.
QSize CellBox(TWPFileKind kind, bool avatar) {
    // Avatar lists use one square box for every kind; otherwise only wfThumb422 gets the big cell
    // and every other kind gets the small one.
    if (avatar) {
        return {kAvatarCellSize, kAvatarCellSize};
    }
    return kind == wfThumb422 ? QSize(kBigCellWidth, kBigCellHeight)
                              : QSize(kSmallCellWidth, kSmallCellHeight);
}

} // namespace

// ---- TWPInfo ---------------------------------------------------------------

TWPInfo::TWPInfo(TWP_PrevPage* parent) : FParent(parent) {}

// Only a loaded cell stands for a record, and without its page or box the cell cannot reach the
// list, so in those cases nothing is removed.
TWPInfo::~TWPInfo() {
    if (!FIsLoaded || FParent == nullptr || FParent->ParentBox() == nullptr) {
        return;
    }
    // Deletes the record WPU finds, which is the current one and may sit at another position than
    // FRecordIndex once the list has shifted.
    if (const auto& list = FParent->ParentBox()->WPList()) {
        if (const TWP_UnitPtr unit = WPU()) {
            list->DeleteItem(unit.get());
        }
    }
}

// Each setter rebuilds FItemRect from the four fields, so ItemRect and the single-value getters
// always agree.
void TWPInfo::SetItemRect(const QRect& rect) {
    FLeft = rect.left();
    FTop = rect.top();
    FWidth = rect.width();
    FHeight = rect.height();
    UpdateRect();
}

void TWPInfo::SetWidth(int v) {
    FWidth = v;
    UpdateRect();
}
void TWPInfo::SetTop(int v) {
    FTop = v;
    UpdateRect();
}
void TWPInfo::SetHeight(int v) {
    FHeight = v;
    UpdateRect();
}
void TWPInfo::SetLeft(int v) {
    FLeft = v;
    UpdateRect();
}

void TWPInfo::UpdateRect() {
    FItemRect = QRect(FLeft, FTop, FWidth, FHeight);
}

// FItemRect is relative to the page item; this shifts it by the item's corner, e.g. a cell at (10,
// 20) in an item at (0, 506) gives (10, 526). Without an item the rectangle is returned unshifted.
QRect TWPInfo::ClientRect() const {
    const TDDUILBoxItem* item = FParent != nullptr ? FParent->ParentItem() : nullptr;
    if (item == nullptr) {
        return FItemRect;
    }
    return FItemRect.translated(item->ItemRect().topLeft());
}

TWP_UnitPtr TWPInfo::WPU() const {
    if (!FIsLoaded || FParent == nullptr || FParent->ParentBox() == nullptr) {
        return nullptr;
    }
    const auto& list = FParent->ParentBox()->WPList();
    if (!list) {
        return nullptr;
    }
    const auto same = [this](const TWP_UnitPtr& u) {
        return u != nullptr && u->id == FShownId && u->source == FShownSource;
    };
    // The remembered position is tried first. A record counts only when both id and source match,
    // so another wallpaper that moved into that position is not taken; otherwise the whole list is
    // scanned and the first match wins.
    if (TWP_UnitPtr unit = list->Items(FRecordIndex); same(unit)) {
        return unit;
    }
    // The list moved its records (one was removed before this one).
    for (int i = 0, n = list->Count(); i < n; ++i) {
        if (TWP_UnitPtr unit = list->Items(i); same(unit)) {
            return unit;
        }
    }
    return nullptr;
}

// Only the id, the source and the position are kept, not the unit, which is what lets WPU follow
// the list's replaced copies.
void TWPInfo::Fill(int index, const TWP_Unit& unit, const QPixmap& picture) {
    FPicture = picture;
    FRecordIndex = index;
    FShownId = unit.id;
    FShownSource = unit.source;
    FIsLoaded = true;
}

// The box has a single set of hover tools shared by every cell. Giving them this cell as parent
// and laying them out puts their rectangles on this cell before the hit test.
void TWPInfo::MouseMove(int X, int Y) {
    TWP_PrevListBox* box = FParent->ParentBox();
    TWPHotTool& tools = box->HotTool();
    if (!tools.Visible()) {
        return;
    }
    tools.SetParent(this);
    if (!tools.LayOut()) {
        return;
    }
    // Walks from the highest index down, so where tool rectangles overlap the last tool wins.
    for (int i = tools.Count() - 1; i >= 0; --i) {
        TControlInfo* t = tools.Items(i);
        if (t->Visible() && t->ItemRect().contains(X, Y)) {
            // Repaints only when the hovered tool changes; the hint is replaced only for a tool
            // with ShowHint.
            if (tools.Mouseindex() != t->MouseIdx()) {
                tools.SetMouseindex(t->MouseIdx());
                FParent->Invalidate();
                if (t->ShowHint()) {
                    box->SetHint(t->Hint());
                }
            }
            return;
        }
        // The previously hovered tool, now missed, loses the hover and Mouseindex becomes -1.
        if (t->MouseIdx() == tools.Mouseindex()) {
            tools.SetMouseindex(-1);
            FParent->Invalidate();
        }
    }
}

// Unloaded cells, and cells whose record the list no longer holds, ignore the click.
void TWPInfo::MouseUP(int X, int Y) {
    if (WPU() == nullptr) {
        return;
    }
    TWP_PrevListBox* box = FParent->ParentBox();
    TWPHotTool& tools = box->HotTool();
    // Tools are hit only where they are shown: an album cell shows none, and
    // the rectangles left from another cell must not be clicked through it.
    if (box->LayOutToolsFor(this)) {
        // A hit on a tool clicks it and skips OpenCell; a miss falls through to opening the cell.
        if (TControlInfo* tool = tools.HitTest({X, Y})) {
            tool->Click();
            return;
        }
    }
    box->OpenCell(this);
}

// ---- TWP_PrevPage ----------------------------------------------------------

TWP_PrevPage::TWP_PrevPage(TWP_PrevListBox* box, TDDUILBoxItem* item, const QString& name)
    : FParentItem(item), FParentBox(box), FName(name) {
    // Drawn once per page, so a relayout on resize keeps the page's arrangement while different
    // pages vary.
    auto& random = *QRandomGenerator::global();
    FBigFirst = {random.bounded(2) == 0, random.bounded(2) == 0};
}

// The box's hot cell and the tools' parent are cleared first, so neither still points at a cell
// about to be freed.
TWP_PrevPage::~TWP_PrevPage() {
    if (FParentBox != nullptr) {
        for (const auto& cell : FItemList) {
            if (FParentBox->wpHotOver() == cell.get()) {
                FParentBox->SetHotOver(nullptr);
            }
            if (FParentBox->HotTool().Parent() == cell.get()) {
                FParentBox->HotTool().SetParent(nullptr);
            }
        }
    }
    // Cells last first, each removing its record from the list.
    while (!FItemList.empty()) {
        FItemList.pop_back();
    }
}

// The page owns the cell; the raw pointer stays valid until the page is destroyed.
TWPInfo* TWP_PrevPage::AddItem() {
    return AddItem(std::make_unique<TWPInfo>(this));
}

TWPInfo* TWP_PrevPage::AddItem(std::unique_ptr<TWPInfo> cell) {
    FItemList.push_back(std::move(cell));
    return FItemList.back().get();
}

TWPInfo* TWP_PrevPage::Items(int i) const {
    return i >= 0 && i < Count() ? FItemList[static_cast<size_t>(i)].get() : nullptr;
}

// Linear search; -1 when the cell is not on this page.
int TWP_PrevPage::IndexOf(const TWPInfo* cell) const {
    for (int i = 0; i < Count(); ++i) {
        if (FItemList[static_cast<size_t>(i)].get() == cell) {
            return i;
        }
    }
    return -1;
}

// The page is no widget, so the cursor is set on the whole box.
void TWP_PrevPage::SetCursor(Qt::CursorShape cursor) {
    FCursor = cursor;
    if (FParentBox != nullptr) {
        FParentBox->setCursor(cursor);
    }
}

// Load and ListArrived multiply this index by PageItemCount to get the page's first record
// position.
int TWP_PrevPage::PageIndex() const {
    return FParentBox != nullptr && FParentItem != nullptr ? FParentBox->IndexOf(FParentItem) : -1;
}

// A head list always gives avatars. A non-local list gets the mosaic only for a full page: with
// PageItemCount 10, a page of 7 cells is a Grid.
TPageKind TWP_PrevPage::Kind() const {
    const TWP_List* list = FParentBox->WPList().get();
    if (list != nullptr && list->IsHead()) {
        return TPageKind::Avatars;
    }
    const bool local = list != nullptr && list->IsLocal();
    return !local && Count() >= FParentBox->PageItemCount() ? TPageKind::Mosaic : TPageKind::Grid;
}

void TWP_PrevPage::LayOut() {
    // The page's width is the box's width without its scroll bar.
    const int W = FParentItem != nullptr && FParentItem->ItemRect().width() > 0
                      ? FParentItem->ItemRect().width()
                      : FParentBox->width();
    // Cells is indexed by cell number, one rectangle per cell.
    const TPageLayout layout =
        LayOutPage(Kind(), W, Count(), FParentBox->PageItemCount(), FBigFirst);
    for (int i = 0; i < Count(); ++i) {
        Items(i)->SetItemRect(layout.Cells[static_cast<size_t>(i)]);
    }
}

// Unlike LayOut, this replaces every picture with a placeholder sized by the cell's width, so it
// is for pages not yet loaded.
void TWP_PrevPage::Prepare() {
    LayOut();
    for (const auto& cell : FItemList) {
        cell->SetPicture(FParentBox->PlaceholderFor(cell->Width()));
    }
}

// Does nothing while a load runs, when the page is out of reach, or when every cell is already
// loaded.
void TWP_PrevPage::Load() {
    if (FParentBox == nullptr || Flocked || FParentBox->IsPageOutOfView(this)) {
        return;
    }
    const auto list = FParentBox->WPList();
    const int index = PageIndex();
    if (!list || index < 0 || std::all_of(FItemList.begin(), FItemList.end(), [](const auto& c) {
            return c->IsLoaded();
        })) {
        return;
    }
    // The lock is set and a fresh session is drawn, so results carrying an older session are
    // ignored by ListArrived and Fetched.
    BeginUpdate();
    FSession = FParentBox->NextSession();
    const int count = FParentBox->PageItemCount();
    const int min = index * count;
    const TWP_UnitPtr first = list->Items(min);
    // The worker is asked for the records while the list is incomplete, or when the page's first
    // record (e.g. position 20 for page 2 of 10) is missing or has no address; otherwise the
    // records are used at once.
    if (list->Count() < list->total() || first == nullptr || first->url.isEmpty()) {
        const quint64 generation = FParentBox->Generation();
        const quint64 session = FSession;
        TWP_PrevListBox* box = FParentBox;
        // The callback captures only values and looks the page up again by index: a replaced list
        // (new generation) gets no call, and a new page at that index rejects the old session.
        box->Loader().RunListJob([list, index, count] { list->LoadList(index, count); },
                                 [box, generation, session, index] {
                                     if (box->Generation() != generation) {
                                         return;
                                     }
                                     if (TWP_PrevPage* page = box->Pages(index)) {
                                         page->ListArrived(session);
                                     }
                                 });
        return;
    }
    ListArrived(FSession);
}

// Acts only for the current session of a load that is still locked.
void TWP_PrevPage::ListArrived(quint64 session) {
    if (session != FSession || !Flocked) {
        return;
    }
    const auto list = FParentBox->WPList();
    const int index = PageIndex();
    const int count = FParentBox->PageItemCount();
    const int min = index * count;
    // The prefetch of the next list page.
    if (min < list->total()) {
        FParentBox->Loader().RunListJob([list, index, count] { list->LoadList(index + 1, count); },
                                        [] {});
    }
    const int have = list->Count();
    // No record at min means the list has nothing for this page; the load ends without PageLoaded.
    if (have <= min) {
        EndLoad(false);
        return;
    }
    // The page's last record position, capped by the records held: count 10, index 2, have 25
    // gives min 20 and last 24.
    const int last = std::min(have, (index + 1) * count) - 1;

    auto load = std::make_unique<TLoad>();
    load->Min = min;
    load->AlbumPass = !list->IsLocal();
    // Cells pass their width and loaded state, so PlanCells keeps cells that are already filled.
    for (const auto& cell : FItemList) {
        load->Cells.push_back({cell->Width(), cell->IsLoaded()});
    }
    std::set<int> shown;
    // The positions already shown, so each plan record can say whether some cell has it.
    for (const auto& cell : FItemList) {
        if (cell->IsLoaded()) {
            shown.insert(cell->RecordIndex());
        }
    }
    for (int r = min; r <= last; ++r) {
        TWP_UnitPtr unit = list->Items(r);
        TPlanRecord rec;
        rec.Index = r;
        rec.Present = unit != nullptr;
        // A record with a non-empty rtag counts as an album.
        rec.Album = unit != nullptr && !unit->rtag.isEmpty();
        rec.Shown = shown.count(r) > 0;
        load->Records.push_back(rec);
        if (unit != nullptr && unit->url.isEmpty()) {
            // No address: GetWPFile answers false without a transfer.
            load->Outcomes[Key(r, wfThumb205)] = TFetchOutcome::Failed;
            load->Outcomes[Key(r, wfThumb422)] = TFetchOutcome::Failed;
        }
        // Fills use this snapshot of shared pointers taken now, not a lookup made later.
        if (unit != nullptr) {
            load->Units[r] = std::move(unit);
        }
    }
    FLoad = std::move(load);
    Replan();
}

// The plan is recomputed each time from every outcome so far. Only the placements from Filled up
// to SettledCount are new, so each cell is filled once.
void TWP_PrevPage::Replan() {
    TLoad& load = *FLoad;
    const TCellPlan plan =
        PlanCells(load.Cells, load.Records, load.AlbumPass, [&load](const TFetchKey& k) {
            const auto it = load.Outcomes.find(Key(k.Record, k.Kind));
            return it == load.Outcomes.end() ? TFetchOutcome::Unknown : it->second;
        });
    bool filled = false;
    for (; load.Filled < plan.SettledCount; ++load.Filled) {
        const TCellAssignment& a = plan.Assignments[load.Filled];
        TWPInfo* cell = Items(a.Cell);
        const auto unit = load.Units.find(a.Record);
        const auto image = load.Images.find(Key(a.Record, a.Kind));
        // A settled placement without its cell, record or picture is skipped, yet Filled still
        // moves past it.
        if (cell == nullptr || unit == load.Units.end() || image == load.Images.end()) {
            continue;
        }
        cell->Fill(a.Record, *unit->second, QPixmap::fromImage(image->second));
        filled = true;
    }
    if (filled) {
        Invalidate();
    }
    if (plan.Final()) {
        EndLoad(true);
        return;
    }
    // An unfinished load of a page now out of reach ends early; the session bump in EndLoad drops
    // fetches still running.
    if (FParentBox->IsPageOutOfView(this)) {
        EndLoad(false);
        return;
    }
    const int index = PageIndex();
    const TWP_List* list = FParentBox->WPList().get();
    const bool avatar = list != nullptr && list->IsHead();
    for (const TFetchKey& k : plan.Needed) {
        // InFlight keeps a picture already asked for from being submitted again on a later replan.
        if (!load.InFlight.insert(Key(k.Record, k.Kind)).second) {
            continue;
        }
        TThumbJob job;
        job.Generation = FParentBox->Generation();
        job.Page = index;
        job.Session = FSession;
        job.Record = k.Record;
        job.Kind = k.Kind;
        // CellBox limits the size the picture is read at.
        job.Box = CellBox(k.Kind, avatar);
        job.Unit = load.Units[k.Record];
        FParentBox->Loader().Submit(std::move(job));
    }
}

void TWP_PrevPage::Fetched(const TThumbResult& result) {
    // Drops results from another session or from a load already ended.
    if (!FLoad || result.Job.Session != FSession || !Flocked) {
        return;
    }
    const auto key = Key(result.Job.Record, result.Job.Kind);
    FLoad->InFlight.erase(key);
    switch (result.State) {
    // A cancelled fetch ends the whole load unfinished; a failure or success is recorded and the
    // plan is redone with it.
    case TThumbResult::Status::Cancelled:
        EndLoad(false);
        return;
    case TThumbResult::Status::Failed:
        FLoad->Outcomes[key] = TFetchOutcome::Failed;
        break;
    case TThumbResult::Status::Ok:
        FLoad->Outcomes[key] = TFetchOutcome::Ok;
        FLoad->Images[key] = result.Image;
        break;
    }
    Replan();
}

// Clearing the load and bumping the session make every result still on its way fail its session
// check; only a complete load repaints and reports PageLoaded.
void TWP_PrevPage::EndLoad(bool complete) {
    FLoad.reset();
    ++FSession; // results still on their way belong to no load
    EndUpdate();
    if (complete) {
        Invalidate();
        FParentBox->NotifyPageLoaded(PageIndex());
    }
}

// Per cell the order is picture, album badge, focus frame, then hover tools, each drawn over the
// ones before. The tools show only on the hot cell while the item is under the mouse.
void TWP_PrevPage::DrawItems(QPainter& ACanvas, bool AItemOver) {
    TWPHotTool& tools = FParentBox->HotTool();
    const TWP_List* list = FParentBox->WPList().get();
    const bool albums = list != nullptr && !list->IsLocal();
    for (const auto& cell : FItemList) {
        if (!cell->Picture().isNull()) {
            ACanvas.drawPixmap(cell->ClientRect(), cell->Picture());
        }
        if (albums && cell->IsLoaded()) {
            // Looked up through WPU, so a record the list has dropped draws no badge.
            if (const TWP_UnitPtr unit = cell->WPU(); unit != nullptr && !unit->rtag.isEmpty()) {
                DrawAlbumBadge(ACanvas, cell->ClientRect(), unit->rtag);
            }
        }
        if (cell.get() == FParentBox->FocusCell()) {
            QPen pen(QColor(0x1E, 0x90, 0xFF), 2);
            ACanvas.setPen(pen);
            ACanvas.setBrush(Qt::NoBrush);
            ACanvas.drawRect(cell->ClientRect().adjusted(1, 1, -1, -1));
        }
        if (cell.get() == FParentBox->wpHotOver() && AItemOver) {
            tools.SetParent(cell.get());
            tools.DrawItems(ACanvas);
        }
    }
}

// Nothing is repainted while the box's EnableRefreshUI is off.
void TWP_PrevPage::Invalidate() {
    if (FParentBox != nullptr && FParentItem != nullptr && FParentBox->EnableRefreshUI()) {
        FParentBox->InvalidateItem(FParentItem);
    }
}

TWPInfo* TWP_PrevPage::LoadedCellAt(QPoint point) const {
    // Searches from the last cell back, matching the header's last-cell rule.
    for (auto it = FItemList.rbegin(); it != FItemList.rend(); ++it) {
        if ((*it)->IsLoaded() && (*it)->ItemRect().contains(point)) {
            return it->get();
        }
    }
    return nullptr;
}

void TWP_PrevPage::MouseMove(int X, int Y) {
    TWPHotTool& tools = FParentBox->HotTool();
    // The hovered tool before this move, used below to tell whether the tool under the mouse
    // changed.
    const int m = tools.Mouseindex();
    TWPInfo* cell = LoadedCellAt({X, Y});
    if (cell != nullptr) {
        const bool entered = cell != FParentBox->wpHotOver();
        if (entered) {
            SetCursor(Qt::PointingHandCursor);
            FParentBox->SetHotOver(cell);
            tools.SetMouseindex(-1);
            const QString hint = FParentBox->CellHint(cell);
            FParentBox->SetHint(hint);
            const TWP_UnitPtr unit = cell->WPU();
            const TWP_List* list = FParentBox->WPList().get();
            // Tools show for local lists, cells without a record and non-album records, so an
            // album cell of a catalogue list shows none.
            tools.SetVisible(list != nullptr &&
                             (list->IsLocal() || unit == nullptr || unit->rtag.isEmpty()));
            Invalidate();
        }
        // Moves the point into the cell's own coordinates.
        cell->MouseMove(X - cell->Left(), Y - cell->Top());
        // The cell's hint shows as soon as the mouse enters it; over the same
        // cell it changes only with the tool under the mouse.
        if (!entered && tools.Mouseindex() == m) {
            return;
        }
        // With no tool hovered, the cell's own hint comes back.
        if (tools.Mouseindex() == -1) {
            FParentBox->SetHint(FParentBox->CellHint(cell));
        }
        UpdateHint();
    } else if (FParentBox->wpHotOver() != nullptr) {
        FParentBox->SetHotOver(nullptr);
        SetCursor(Qt::ArrowCursor);
        FParentBox->SetHint(QString());
        UpdateHint();
        Invalidate();
    }
}

void TWP_PrevPage::MouseUP(int X, int Y) {
    // Only a loaded cell has a record to act on (cells do not overlap).
    if (TWPInfo* cell = LoadedCellAt({X, Y})) {
        cell->MouseUP(X - cell->Left(), Y - cell->Top());
    }
}

// Shows at the global cursor position, not at the event's point.
void TWP_PrevPage::UpdateHint() {
    if (FParentBox->Hint().isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(QCursor::pos(), FParentBox->Hint(), FParentBox);
    }
}

} // namespace zarvelo
