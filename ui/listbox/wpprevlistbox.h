#pragma once

// The thumbnail list box TWP_PrevListBox: one wallpaper list shown as a
// vertically scrolling column of pages of thumbnail cells, on the skinned
// list box (every item is one page, TWP_PrevPage). Pictures are fetched page
// by page for the pages near the scroll position; a loaded cell under the
// mouse (or with the keyboard focus) shows its hint and its hover tools.
//
// Use: set the list (SetWPList), the page height (SetItemHeight, 506 for two
// mosaic rows) and the width, connect OnHotBtnClick and
// OnListChange, then InitList. InitList returns at once: the list's first
// page is asked for on the list worker, and when it has arrived OnListChange
// is raised, the pages are built and the first two loaded; ListReady follows.
//
// Signals:
// - OnListChange(Sender, AClassId, AListTag): the list's first page has been
//   asked for (raised before the pages are built).
// - OnHotBtnClick(Cell, Tool): a click on a loaded cell outside the tools
//   (Tool nullptr; never for avatar lists), or on a hover tool (Tool set;
//   Cell is the cell the tool was placed on). A checkable tool ("Fav") has
//   toggled its Checked state before the signal.
// - ListReady(): InitList's work is done (pages built, or the empty-state
//   item shown).
// - PageLoaded(index): a page's load ended with every cell placed.
//
// Width: pages are laid out for the box's width (pagelayout.h). Below six
// small columns a page is as tall as the owner set; from there the page
// height follows the layout, and a resize lays every page out again (cheap
// arithmetic; the pictures stay), keeps the page at the scroll position in
// view and loads the pages that came into view.
//
// Keyboard: the arrow keys move a focus frame across the loaded cells,
// Return/Enter opens the focused cell as a click would, Page Up/Down scroll
// one page. Accessibility: see wpprevaccessible.h.
//
// Thread contract: GUI thread only. The list may be read by the list worker
// at the same time (TWP_List guards itself); the box keeps a shared hold on
// it while a load of it runs. Nothing of the box outlives it: its workers are
// joined by its destructor and their late results are dropped.

#include "catalogue/wplist.h"
#include "ui/listbox/thumbloader.h"
#include "ui/listbox/wphottool.h"
#include "ui/listbox/wpprevpage.h"
#include "ui/skin/dduilistbox.h"

#include <QPixmap>

#include <memory>
#include <optional>

namespace zarvelo {

class TWP_PrevListBox : public TDDUIListBox {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 20;

    explicit TWP_PrevListBox(QWidget* parent = nullptr,
                             int pictureWorkers = TThumbLoader::kDefaultWorkers);
    ~TWP_PrevListBox() override;

    [[nodiscard]] const std::shared_ptr<TWP_List>& WPList() const { return FWPList; }
    void SetWPList(std::shared_ptr<TWP_List> list);
    // The page height (the item height) as the owner set it.
    [[nodiscard]] int Height() const { return FHeight; }
    // Stores the value and sets the control's height.
    void SetHeight(int height);
    // The page height at widths of the fixed-size window (see "Width").
    void SetItemHeight(int height);
    // The kind of layout of a full page of the list shown.
    [[nodiscard]] TPageKind ListPageKind() const;
    [[nodiscard]] TWPInfo* wpHotOver() const { return FwpHotOver; }
    [[nodiscard]] int PageItemCount() const { return FPageItemCount; }
    [[nodiscard]] const QPixmap& PicError() const { return FPicError; }
    void SetPicError(const QPixmap& picture);
    [[nodiscard]] TWPHotTool& HotTool() { return FHotTool; }
    [[nodiscard]] bool EnableRefreshUI() const { return FEnableRefreshUI; }
    void SetEnableRefreshUI(bool on);
    // The box's hint text (shown at the cursor by UpdateHint).
    [[nodiscard]] QString Hint() const { return FHint; }
    void SetHint(const QString& hint) { FHint = hint; }

    // (Re)loads the list with that id and text; see the file comment.
    void InitList(qint32 ACID, const QString& ATags);
    // InitList with the list's current ListCID and ListTags.
    void RefreshList();
    // Appends up to ACount pages.
    void PreparePage(int ACount);
    // True from InitList until ListReady.
    [[nodiscard]] bool ListLoading() const { return FListLoading; }

    [[nodiscard]] int PageCount() const;
    // nullptr when the index has no page.
    [[nodiscard]] TWP_PrevPage* Pages(int index) const;
    // The list is loaded and every page that shows in the box has all its
    // thumbnails.
    [[nodiscard]] bool PagesInViewLoaded() const;
    // A page's distance from the scroll position exceeds two pages.
    [[nodiscard]] bool IsPageOutOfView(const TWP_PrevPage* page) const;
    // Loads the page at that index (when it has one and it is visible and
    // enabled).
    void LoadPage(int index);

    // The cell with the keyboard focus, nullptr when none.
    [[nodiscard]] TWPInfo* FocusCell() const { return FFocusCell; }
    void SetFocusCell(TWPInfo* cell);
    // What a click on the cell outside the tools does (nothing for avatar
    // lists or a cell without a record).
    void OpenCell(TWPInfo* cell);
    // Places the hover tools on the cell as drawing would; false when the
    // cell shows none (album cell, OEM list, no record).
    bool LayOutToolsFor(TWPInfo* cell);
    // The hint of a cell: empty for avatar and OEM lists, "点击进入专辑" for an
    // album record of a catalogue list, else "点击浏览大图".
    [[nodiscard]] QString CellHint(const TWPInfo* cell) const;

    // The background work (tests read its figures and replace its fetch).
    [[nodiscard]] TThumbLoader& Loader() { return *FLoader; }
    [[nodiscard]] quint64 Generation() const { return FGeneration; }

    // Called by pages and cells.
    void SetHotOver(TWPInfo* cell) { FwpHotOver = cell; }
    [[nodiscard]] QPixmap PlaceholderFor(int cellWidth) const;
    [[nodiscard]] quint64 NextSession() { return ++FSessionCounter; }
    void CellClicked(TWPInfo* cell, TControlInfo* tool);
    void NotifyPageLoaded(int index);

signals:
    void OnListChange(TWP_PrevListBox* Sender, qint32 AClassId, const QString& AListTag);
    void OnHotBtnClick(TWPInfo* Cell, TControlInfo* Tool);
    void ListReady();
    void PageLoaded(int index);

protected:
    void OnVerScroll(TDDUIScrollBar* Sender, int& ScrollPos) override;
    void VerScrollMouseUp(TDDUIScrollBar* Sender) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ClearPages();
    void ListFirstPageArrived(quint64 generation);
    void ThumbArrived(TThumbResult result);
    void UpdateViewPage();
    void DrawItem(QPainter& ACanvas, TDDUILBoxItem* AItem);
    void ItemMouseMove(TDDUILBoxItem* AItem, int X, int Y);
    void ItemMouseUp(TDDUILBoxItem* AItem, int X, int Y);
    void MoveFocus(int key);
    void EnsureVisible(const TWPInfo* cell);
    void ScrollBy(int pixels);
    // Page height, cell places, view span and hover tools for the width now.
    void ApplyPageLayout();
    // The number of pages the box shows at once (at least one).
    [[nodiscard]] int PagesPerView() const;

    std::shared_ptr<TWP_List> FWPList;
    int FHeight = 0;
    int FBaseItemHeight = 0; // what the owner set; 0: none yet
    TWPInfo* FwpHotOver = nullptr;
    int FPageItemCount = 10;
    QPixmap FPicError;
    TWPHotTool FHotTool;
    bool FEnableRefreshUI = true;
    QString FHint;

    QPixmap FSmallPlaceholder;
    QPixmap FBigPlaceholder;
    TWPInfo* FFocusCell = nullptr;
    quint64 FGeneration = 0;
    quint64 FSessionCounter = 0;
    bool FListLoading = false;
    std::unique_ptr<TThumbLoader> FLoader;
};

} // namespace zarvelo
