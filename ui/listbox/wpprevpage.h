#pragma once

// One page of a thumbnail list box (TWP_PrevPage, the data of one list box
// item) and its cells (TWPInfo).
//
// A page lays out its cells (Prepare: the mosaic of big and small cells for
// a full catalogue page, a grid for local lists and partial pages, the
// avatar grid) and fills them with thumbnails (Load). Load runs as a chain of
// steps on the GUI thread: it asks the list worker for the page's records
// when they are missing, starts the prefetch of the next list page, plans the
// cells (cellplan.h), hands the fetches to the picture workers and puts each
// picture into its cell when its placement is final. Flocked is set from the
// start of a load to its end, so a page never loads twice at once. A load
// ends when every placement is final, or early when the page scrolled out of
// reach, when the list is replaced, or when there is nothing to load.
//
// A cell remembers the list position of the record it shows and acts on the
// list's current record there (TWP_List completes records by swapping in
// filled copies), never on a copy of its own.
//
// Thread contract: GUI thread only.

#include "catalogue/wplist.h"
#include "ui/listbox/cellplan.h"
#include "ui/listbox/pagelayout.h"
#include "ui/listbox/thumbloader.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QPainter;

namespace zarvelo {

class TDDUILBoxItem;
class TWP_PrevListBox;
class TWP_PrevPage;

class TWPInfo {
public:
    explicit TWPInfo(TWP_PrevPage* parent);
    // A loaded cell removes its record from the box's list.
    ~TWPInfo();
    TWPInfo(const TWPInfo&) = delete;
    TWPInfo& operator=(const TWPInfo&) = delete;

    [[nodiscard]] const QPixmap& Picture() const { return FPicture; }
    void SetPicture(const QPixmap& picture) { FPicture = picture; }
    [[nodiscard]] QRect ItemRect() const { return FItemRect; }
    void SetItemRect(const QRect& rect);
    [[nodiscard]] TWP_PrevPage* Parent() const { return FParent; }
    [[nodiscard]] int Width() const { return FWidth; }
    [[nodiscard]] int Top() const { return FTop; }
    [[nodiscard]] int Height() const { return FHeight; }
    [[nodiscard]] int Left() const { return FLeft; }
    void SetWidth(int v);
    void SetTop(int v);
    void SetHeight(int v);
    void SetLeft(int v);
    [[nodiscard]] bool IsLoaded() const { return FIsLoaded; }
    // The list position of the record shown; -1 while unloaded.
    [[nodiscard]] int RecordIndex() const { return FRecordIndex; }
    // The list's current record for this cell: the one at its position, or,
    // when the list has moved it, the record of the same wallpaper; nullptr
    // while unloaded or when the list no longer holds it.
    [[nodiscard]] TWP_UnitPtr WPU() const;
    // In list box coordinates (the page item's left and top plus the cell's).
    [[nodiscard]] QRect ClientRect() const;

    // Shows the record at list position `index` with its picture.
    void Fill(int index, const TWP_Unit& unit, const QPixmap& picture);

    // X, Y relative to the cell.
    void MouseMove(int X, int Y);
    void MouseUP(int X, int Y);

private:
    void UpdateRect();

    QPixmap FPicture;
    QRect FItemRect;
    TWP_PrevPage* FParent;
    int FWidth = 0;
    int FTop = 0;
    int FHeight = 0;
    int FLeft = 0;
    bool FIsLoaded = false;
    int FRecordIndex = -1;
    qint32 FShownId = 0;
    QString FShownSource;
};

class TWP_PrevPage {
public:
    TWP_PrevPage(TWP_PrevListBox* box, TDDUILBoxItem* item, const QString& name);
    ~TWP_PrevPage();
    TWP_PrevPage(const TWP_PrevPage&) = delete;
    TWP_PrevPage& operator=(const TWP_PrevPage&) = delete;

    TWPInfo* AddItem();
    TWPInfo* AddItem(std::unique_ptr<TWPInfo> cell);
    void BeginUpdate() { Flocked = true; }
    void EndUpdate() { Flocked = false; }
    [[nodiscard]] bool Locked() const { return Flocked; }
    [[nodiscard]] int Count() const { return static_cast<int>(FItemList.size()); }
    // nullptr out of range.
    [[nodiscard]] TWPInfo* Items(int i) const;
    [[nodiscard]] int IndexOf(const TWPInfo* cell) const;

    [[nodiscard]] TDDUILBoxItem* ParentItem() const { return FParentItem; }
    [[nodiscard]] TWP_PrevListBox* ParentBox() const { return FParentBox; }
    [[nodiscard]] QString Name() const { return FName; }
    [[nodiscard]] Qt::CursorShape Cursor() const { return FCursor; }
    void SetCursor(Qt::CursorShape cursor);
    // Index of the page's item in the box, -1 when none.
    [[nodiscard]] int PageIndex() const;

    // Lays out the cells with their placeholders (unloaded).
    void Prepare();
    // Places the cells for the page's width now (pagelayout.h); their
    // pictures stay.
    void LayOut();
    // The kind of layout of this page.
    [[nodiscard]] TPageKind Kind() const;
    // Starts filling the cells with thumbnails (see the file comment).
    void Load();
    void DrawItems(QPainter& ACanvas, bool AItemOver);
    // Repaints the page's item (when the box's EnableRefreshUI is on).
    void Invalidate();
    // X, Y relative to the page's item rectangle.
    void MouseMove(int X, int Y);
    void MouseUP(int X, int Y);
    // Shows the box's hint at the cursor, or hides it when it is empty.
    void UpdateHint();

    // The last cell (highest index first) that is loaded and contains the
    // item-relative point.
    [[nodiscard]] TWPInfo* LoadedCellAt(QPoint point) const;

    // Load steps, called by the box with the work's results.
    void ListArrived(quint64 session);
    void Fetched(const TThumbResult& result);
    [[nodiscard]] quint64 Session() const { return FSession; }

private:
    struct TLoad {
        int Min = 0;
        bool AlbumPass = false;
        std::vector<TPlanCell> Cells;
        std::vector<TPlanRecord> Records;
        std::map<std::pair<int, int>, TFetchOutcome> Outcomes; // (record, kind)
        std::map<std::pair<int, int>, QImage> Images;
        std::set<std::pair<int, int>> InFlight;
        std::map<int, TWP_UnitPtr> Units; // by position
        size_t Filled = 0;                // settled placements put into cells
    };

    void Replan();
    // Ends the load; complete: every placement is final.
    void EndLoad(bool complete);

    std::vector<std::unique_ptr<TWPInfo>> FItemList;
    TDDUILBoxItem* FParentItem;
    TWP_PrevListBox* FParentBox;
    Qt::CursorShape FCursor = Qt::ArrowCursor;
    QString FName;
    // Per mosaic half: its big cell first (else in the middle); drawn once.
    std::array<bool, 2> FBigFirst{};
    bool Flocked = false;
    quint64 FSession = 0;
    std::unique_ptr<TLoad> FLoad;
};

} // namespace zarvelo
