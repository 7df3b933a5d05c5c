#pragma once

// The seam between the main window and its two thumbnail list boxes: what the
// window asks of a box (show a list, refresh it, its empty-state picture, its
// paint switch) and the events it hears from it (the list changed; a cell or
// one of its hover tools was clicked; a page of thumbnails was placed). MakeWPListBox builds the
// box the window uses.
//
// Thread contract: GUI thread only.

#include "catalogue/wplist.h"
#include "ui/skin/dduiscrollbar.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace zarvelo {

// A click that a list box hands to its owner.
struct THotClick {
    enum TKind { hcCell, hcTool };
    TKind Kind = hcCell;
    // The hover tool's name ("SetWP", "Fav", "Down", "DownOpen", "Remove",
    // "HotBkg") and its check state after the click; tools only.
    QString Tool;
    bool Checked = false;
    // The cell's record as the list holds it now; nullptr when it has none.
    TWP_UnitPtr Record;
};

class TWPListBoxSeam {
public:
    using TListChangeEvent =
        std::function<void(TWPListBoxSeam* Sender, qint32 AClassId, const QString& AListTag)>;
    using THotBtnClickEvent = std::function<void(TWPListBoxSeam* Sender, const THotClick& Click)>;

    virtual ~TWPListBoxSeam() = default;

    // Raised when a list start has asked for its first page and it is there
    // (or failed).
    TListChangeEvent OnListChange;
    THotBtnClickEvent OnHotBtnClick;
    // Raised when a page of the list has all its thumbnails placed.
    std::function<void(TWPListBoxSeam* Sender, int index)> OnPageLoaded;

    [[nodiscard]] virtual QWidget* Widget() = 0;
    // The list shown; owned by the window, shared with the box's loaders.
    [[nodiscard]] virtual TWP_List& WPList() = 0;
    // Re-aims the list and loads its first page off the GUI thread.
    virtual void InitList(qint32 ACID, const QString& ATags) = 0;
    // InitList with the list's current id and text.
    virtual void RefreshList() = 0;
    virtual void SetPicError(const QPixmap& picture) = 0;
    // While false the pages do not repaint themselves (the viewer page is
    // on top of them).
    virtual void SetEnableRefreshUI(bool on) = 0;
    virtual void SetItemHeight(int height) = 0;
    // The number of pages and loading one (records and thumbnails; refused
    // for a page far from the scroll position).
    [[nodiscard]] virtual int PageCount() const = 0;
    virtual void LoadPage(int index) = 0;
    virtual void SetVerScrollRes(const TDDUIScrollBarRes& skin) = 0;
};

// The list box of the window, parented to `parent`, showing `list`.
[[nodiscard]] TWPListBoxSeam* MakeWPListBox(QWidget* parent, std::shared_ptr<TWP_List> list);

} // namespace zarvelo
