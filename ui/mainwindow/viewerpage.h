#pragma once

// The wallpaper viewer page of the main window (page DDPg_Viewer of
// DDBk_Main): one wallpaper of the active list box's list shown large, a
// strip of ten small pictures under it, stepping through the list, setting,
// saving and marking as favourite the wallpaper on show, and its related
// links (the information pop-up).
//
// Opening the page (Open, from a click on a thumbnail) selects the record;
// ViewerChange moves by -1, 0 or +1 and undoes a move that leaves the loaded
// records (asking the list box for its next page). The page's jobs run on the
// GUI thread after the handler that started them, in the order started; the
// pictures are obtained and fitted on workers (TViewerPictures). A job reads
// ViewerIndex, ViewerPageStart and the active list when it runs, and a picture
// that arrives for a wallpaper no longer on show is dropped, so a late
// result never covers a newer wallpaper. While a wallpaper is on show the
// viewer pictures of its neighbours are fetched ahead (SetPrefetch).
//
// The buttons act on the record on show (RecordOnShow), never on whatever
// the list holds at ViewerIndex now: the list may reload under the page (a
// favourite removed on "收藏"). When the active list has been shown anew, the
// page follows the record to its new place; when the record has left the
// list the page keeps showing it, and the next step goes on from where it
// was; when the list is empty the page returns to the list.
//
// Keyboard on the page: Left / Page Up previous, Right / Page Down next,
// Escape returns to the list, Enter sets the wallpaper.
//
// Thread contract: GUI thread only.

#include "catalogue/wplist.h"
#include "ui/mainwindow/viewerpictures.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduiimages.h"
#include "ui/skin/dduilabel.h"
#include "ui/skin/dduilistview.h"
#include "ui/skin/dduipanel.h"

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <vector>

namespace zarvelo {

class TFrm_ZIR_List;
class TWPListBoxSeam;

class TViewerPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kStripSlots = 10;
    // A strip slot in the smallest window; it grows with the window.
    static constexpr int kStripItemWidth = 79;
    static constexpr int kStripItemHeight = 44;

    // Lays the page's controls out on window.DDPg_Viewer; a child of the
    // window. listDisplayName gives the title of a list (id, list text).
    TViewerPage(TFrm_ZIR_List& window,
                std::function<QString(qint32 id, const QString& text)> listDisplayName);

    // The information pop-up: shown (with the record's links) or hidden. The
    // page has already given the info button its look; empty: nothing more.
    std::function<void(bool show, TDDUIButton& info, const TWP_UnitPtr& record)> InfoPopup;

    // Opens the page at the record (of the active list box's list).
    void Open(const TWP_UnitPtr& record);
    [[nodiscard]] bool IsOpen() const;
    void ViewerChange(int Step);
    void LoadThumbs(bool RefreshList);
    void LoadThumb(int AIndex);
    void UpdateViewerButtons();
    // What the title says of the wallpaper on show after the list and the
    // position: its album or its tags, and its size.
    [[nodiscard]] static QString WallpaperCaption(const TWP_Unit& record);
    void ShowInfoPopup(bool show);
    // The window's size changed: the controls move, the strip slots grow or
    // shrink with the page and the picture on show is fitted again for the
    // new room (on the picture workers, shortly after the last change).
    void Resized();
    // A strip slot's size now.
    [[nodiscard]] QSize StripItemSize() const { return FStripItem; }
    // Neighbour prefetch on (default) or off.
    void SetPrefetch(bool on) { FPrefetch = on; }
    [[nodiscard]] TViewerPictures& Pictures() { return *FPictures; }

    // Handlers (public so that tests and the keyboard can drive them).
    void DDBtn_ReturnClick();
    void DDBtn_PrevClick();
    void DDBtn_NextClick();
    void DDBtn_SetWPClick();
    void DDBtn_FavClick();
    void DDBtn_FavMouseDown();
    void DDBtn_FavMouseEnter();
    void DDBtn_FavMouseLeave();
    void DDBtn_SaveClick();
    void DDBtn_SaveMouseDown();
    void DDBtn_SaveMouseEnter();
    void DDBtn_SaveMouseLeave();
    void DDBtn_InfoClick();
    void DDBtn_InfoMouseDown();
    void DDBtn_InfoMouseEnter();
    void DDBtn_InfoMouseLeave();
    void DDPnl_ViewerAfterDraw(QPainter& ACanvas, const QRect& WorkRect);
    // X, Y in the window's client coordinates.
    void DDPnl_ViewerMouseMove(int X, int Y);
    void DDPnl_ViewerMouseLeave();
    void DDPnl_ViewerClick();
    void DDLV_ViewerAfterItemDraw(QPainter& ACanvas, TDDUIListItem* AItem, const QRect& ARect);
    void DDLV_ViewerItemSelectChange(TDDUIListItem* AItem);

    // Controls (children of DDPg_Viewer and DDPnl_Viewer).
    TDDUIButton* DDBtn_Return;
    TDDUILabel* DDLbl_Viewer;
    TDDUIPanel* DDPnl_Viewer;
    TDDUIListView* DDLV_Viewer;
    TDDUIButton* DDBtn_SetWP;
    TDDUIButton* DDBtn_Fav;
    TDDUIButton* DDBtn_Save;
    TDDUIButton* DDBtn_Info;
    TDDUIButton* DDBtn_Prev_Thumb;
    TDDUIButton* DDBtn_Next_Thumb;
    TDDUIButton* DDBtn_Prev;
    TDDUIButton* DDBtn_Next;
    TDDUIImageList DDIL_Viewer{43, 48};
    TDDUIImageStorage DDIS_Viewer;

    // State.
    qint32 ViewerIndex = 0;
    qint32 ViewerPageStart = 0;
    QImage ViewerPicture;
    std::vector<QImage> ViewerThumbs;
    qint32 ViewerBoxWidth = 0;
    qint32 ViewerBoxHeight = 0;
    qint32 Viewer_ImgIdx = 0;
    QRect Viewer_ImgRect;
    // Screen cursors 99 ("Viewer_Prev.cur") and 98 ("Viewer_Next.cur").
    QCursor Cursor99;
    QCursor Cursor98;
    // The picture kind on show for the wallpaper on show (wfView880 once
    // the viewer picture is there), -1 when none.
    [[nodiscard]] int ShownKind() const { return FShownKind; }
    // The wallpaper the page shows and its buttons act on; nullptr before
    // the first.
    [[nodiscard]] TWP_UnitPtr RecordOnShow() const { return FRecord; }
    // The `Tag` of a button's background (SetButtonBack) and picture
    // (SetButtonGraph), -1 before the first.
    [[nodiscard]] static int BackTag(const TDDUIButton* button);
    [[nodiscard]] static int GraphTag(const TDDUIButton* button);

Q_SIGNALS:
    // A picture of the record at `index` is on show now (kind: wfThumb205
    // or wfView880).
    void pictureShown(int index, int kind);
    // Strip slot `slot` received its picture.
    void thumbShown(int slot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TTarget {
        const TWP_List* list = nullptr;
        int index = -1;
        QString key;
        friend bool operator==(const TTarget&, const TTarget&) = default;
    };

    void LayOut();
    // Places the controls for the page's size.
    void Place();
    // Fetches the picture on show fitted into the box now.
    void Refit();
    // The strip with `count` slots (1 … kStripSlots), centred.
    void LayOutStrip(int count);
    // The strip's width and place for its slots and their size.
    void PlaceStrip();
    [[nodiscard]] TWPListBoxSeam* ActiveBox() const;
    [[nodiscard]] TWP_List* ActiveList() const;
    // The active list's record at ViewerIndex.
    [[nodiscard]] TWP_UnitPtr RecordAtIndex() const;
    // The wallpaper the page means now: the active list, ViewerIndex and the
    // record there.
    [[nodiscard]] TTarget CurrentTarget() const;
    void ShowJob();
    void ShowPicture(const TTarget& target, const QImage& picture, int kind);
    void PrefetchNeighbours();
    void SetButtonBack(TDDUIButton* button, int k);
    void SetButtonGraph(TDDUIButton* button, int k);
    void UpdateFavName();
    bool ViewerKey(int key);
    // The active list was shown anew: follow the record on show, or stay on
    // it while it is gone from the list, or leave an empty list.
    void ListShownAgain(bool catalogue);

    TFrm_ZIR_List& FWindow;
    std::function<QString(qint32, const QString&)> FListDisplayName;
    TViewerPictures* FPictures; // child
    TTarget FShown;             // the wallpaper whose picture is on show
    TWP_UnitPtr FRecord;        // the record on show
    // The place the record on show had in a list that dropped it, -1 while
    // the record is at ViewerIndex.
    int FGapAt = -1;
    int FShownKind = -1;
    quint64 FThumbGeneration = 0;
    bool FPrefetch = true;
    QSize FStripItem{kStripItemWidth, kStripItemHeight};
    QSize FStripShown = FStripItem; // the slot size the strip pictures were fetched for
    QTimer* FRefit;                 // child
};

} // namespace zarvelo
