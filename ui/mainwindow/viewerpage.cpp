/*
 * Runs the window's viewer page. TViewerPage builds its controls on DDPg_Viewer and opens on a
 * record from the active list box. It steps through that list in blocks of ten records, with the
 * current block shown as a strip of thumbnails under the large picture. ViewerIndex is the
 * record's index in the list and ViewerPageStart is the first index of its block. FShown and
 * FShownKind record what is painted, FThumbGeneration marks the current fill of the strip, and
 * FGapAt marks where a record that left the list used to be. Control goes from Open or a step
 * through ViewerChange to LoadThumbs and ShowJob, both posted to the GUI thread. Pictures come
 * from TViewerPictures and arrive in ShowPicture, which drops any reply for a target that is no
 * longer current. The window's listShown signal makes the page find its record again in the
 * reloaded list.
 */
#include "ui/mainwindow/viewerpage.h"

#include "settings/settings.h"
#include "ui/listbox/albumbadge.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/liststart.h"
#include "ui/mainwindow/windowlinks.h"
#include "ui/mainwindow/windowworker.h"
#include "wallpaper/changewp.h"
#include "wallpaper/savewp.h"
#include "wallpaper/wpfile.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace zarvelo {

namespace {

// The viewer panel's size in the smallest window; the strip grows with the
// panel, up to twice its size.
constexpr QSize kBasePanel(898, 599);
// Caps how far the strip's slots grow over their size in the smallest window.
constexpr double kMaxStripScale = 2.0;

// The name a screen reader gives a wallpaper.
QString WallpaperName(const TWP_Unit& record) {
    // The tag is used when there is one; otherwise "壁纸 " followed by the record id.
    if (!record.tag.isEmpty()) {
        return record.tag;
    }
    return QCoreApplication::translate("TViewerPage", "壁纸 ") + QString::number(record.id);
}

// The hint serves as both the tooltip and the accessible name.
TDDUIButton* HintedButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new TDDUIButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

} // namespace

TViewerPage::TViewerPage(TFrm_ZIR_List& window,
                         std::function<QString(qint32 id, const QString& text)> listDisplayName)
    : QObject(&window), FWindow(window), FListDisplayName(std::move(listDisplayName)),
      FPictures(new TViewerPictures(this)), FRefit(new QTimer(this)) {
    // A single-shot timer, and start() restarts a running QTimer, so a burst of resizes ends in
    // one Refit 120 ms after the last.
    FRefit->setSingleShot(true);
    FRefit->setInterval(120);
    connect(FRefit, &QTimer::timeout, this, [this] { Refit(); });
    TDDUIPage* page = FWindow.DDPg_Viewer;
    DDBtn_Return =
        HintedButton(page, "DDBtn_Return", QCoreApplication::translate("TViewerPage", "返回"));
    DDLbl_Viewer = new TDDUILabel(page);
    DDPnl_Viewer = new TDDUIPanel(page);
    DDLV_Viewer = new TDDUIListView(DDPnl_Viewer);
    DDBtn_SetWP = HintedButton(DDPnl_Viewer, "DDBtn_SetWP",
                               QCoreApplication::translate("TViewerPage", "设为壁纸"));
    DDBtn_Fav = HintedButton(DDPnl_Viewer, "DDBtn_Fav",
                             QCoreApplication::translate("TViewerPage", "收藏壁纸"));
    DDBtn_Save = HintedButton(DDPnl_Viewer, "DDBtn_Save",
                              QCoreApplication::translate("TViewerPage", "保存壁纸"));
    DDBtn_Info = HintedButton(DDPnl_Viewer, "DDBtn_Info",
                              QCoreApplication::translate("TViewerPage", "壁纸的故事"));
    DDBtn_Prev_Thumb = HintedButton(DDPnl_Viewer, "DDBtn_Prev_Thumb",
                                    QCoreApplication::translate("TViewerPage", "上一张"));
    DDBtn_Next_Thumb = HintedButton(DDPnl_Viewer, "DDBtn_Next_Thumb",
                                    QCoreApplication::translate("TViewerPage", "下一张"));
    DDBtn_Prev = HintedButton(DDPnl_Viewer, "DDBtn_Prev",
                              QCoreApplication::translate("TViewerPage", "上一张"));
    DDBtn_Next = HintedButton(DDPnl_Viewer, "DDBtn_Next",
                              QCoreApplication::translate("TViewerPage", "下一张"));
    Cursor99 = LoadSkinCursor(QStringLiteral("Viewer_Prev.cur"));
    Cursor98 = LoadSkinCursor(QStringLiteral("Viewer_Next.cur"));
    // Only the catalogue flag of listShown is used.
    connect(&FWindow, &TFrm_ZIR_List::listShown, this,
            [this](bool catalogue, qint32, const QString&, bool) { ListShownAgain(catalogue); });
    LayOut();
    page->setFocusPolicy(Qt::StrongFocus);
    // The page takes strong focus and filters its own events, so eventFilter sees the keys while
    // the page is active.
    page->installEventFilter(this);
}

// Loads the skin pictures, wires the control events and sets the tab order, then places everything
// through Place.
void TViewerPage::LayOut() {
    DDBtn_Return->LoadPicture(QStringLiteral("Viewer_Return.png"), 3);
    DDBtn_Return->SetAutoSize(true);
    DDBtn_Return->setCursor(Qt::PointingHandCursor);
    DDBtn_Return->OnClick = [this](TDDUIWidget*) { DDBtn_ReturnClick(); };

    DDLbl_Viewer->setObjectName(QStringLiteral("DDLbl_Viewer"));
    DDLbl_Viewer->SetAlignment(Qt::AlignHCenter);

    DDPnl_Viewer->setObjectName(QStringLiteral("DDPnl_Viewer"));
    DDPnl_Viewer->SetImgSplit({0, 1, 0, 2});
    DDPnl_Viewer->LoadPicture(QStringLiteral("Bkg_Viewer.png"));
    DDPnl_Viewer->setMouseTracking(true);
    DDPnl_Viewer->OnAfterDraw = [this](TDDUIPanel*, QPainter& canvas, const QRect& work) {
        DDPnl_ViewerAfterDraw(canvas, work);
    };
    DDPnl_Viewer->OnMouseMove = [this](TDDUIWidget*, Qt::KeyboardModifiers, int x, int y) {
        DDPnl_ViewerMouseMove(x, y);
    };
    DDPnl_Viewer->OnMouseLeave = [this](TDDUIWidget*) { DDPnl_ViewerMouseLeave(); };
    DDPnl_Viewer->OnClick = [this](TDDUIWidget*) { DDPnl_ViewerClick(); };

    DDLV_Viewer->setObjectName(QStringLiteral("DDLV_Viewer"));
    DDLV_Viewer->setAccessibleName(QCoreApplication::translate("TViewerPage", "壁纸列表"));
    DDLV_Viewer->MarginItem = 0;
    DDLV_Viewer->Transparent = true;
    DDLV_Viewer->BorderColor.reset();
    DDLV_Viewer->HotTrack = false;
    // Starts the strip with the full number of slots. LoadThumbs shrinks it later for a last,
    // short block.
    LayOutStrip(kStripSlots);
    // The strip draws its pictures and frame itself.
    DDLV_Viewer->OnItemOwnerDraw = [](TDDUIListView*, QPainter&, TDDUIListItem*, const QRect&,
                                      bool& defaultDraw) { defaultDraw = false; };
    DDLV_Viewer->OnAfterItemDraw = [this](TDDUIListView*, QPainter& canvas, TDDUIListItem* item,
                                          const QRect& r) {
        DDLV_ViewerAfterItemDraw(canvas, item, r);
    };
    DDLV_Viewer->OnItemSelectChange = [this](TDDUIListView*, TDDUIListItem* item) {
        DDLV_ViewerItemSelectChange(item);
    };

    DDBtn_SetWP->LoadPicture(QStringLiteral("Viewer_Btn_SetWP.png"), 2);
    DDBtn_SetWP->SetAutoSize(true);
    DDBtn_SetWP->setCursor(Qt::PointingHandCursor);
    DDBtn_SetWP->OnClick = [this](TDDUIWidget*) { DDBtn_SetWPClick(); };

    DDIL_Viewer.Clear();
    // Loads the three button strips in the order Fav, Save, Info. The graph indexes used below
    // follow from this order: Fav 0 to 2, Save 3 to 5 and Info 6 to 8, for normal, hover and
    // pressed. Fav also shows 2 while the record is a favourite.
    for (const char* strip : {"Viewer_Btn_Fav.png", "Viewer_Btn_Save.png", "Viewer_Btn_Info.png"}) {
        DDIL_Viewer.LoadStrip(QLatin1String(strip));
    }
    // Back images 1 to 3 are the top, middle and bottom pieces of the button column.
    // UpdateViewerButtons gives Save the bottom piece when Info is hidden.
    DDIS_Viewer.LoadImage(0, QStringLiteral("Viewer_Btn_Bkg.png"));
    DDIS_Viewer.LoadImage(1, QStringLiteral("Viewer_Btn_Bkg_Top.png"));
    DDIS_Viewer.LoadImage(2, QStringLiteral("Viewer_Btn_Bkg_Middle.png"));
    DDIS_Viewer.LoadImage(3, QStringLiteral("Viewer_Btn_Bkg_Bottom.png"));
    const std::array<std::pair<TDDUIButton*, int>, 3> column{
        {{DDBtn_Fav, 1}, {DDBtn_Save, 2}, {DDBtn_Info, 3}}};
    for (const auto& [button, back] : column) {
        button->SetStateCount(3);
        button->SetAutoSize(true);
        button->setCursor(Qt::PointingHandCursor);
        SetButtonBack(button, back);
    }
    SetButtonGraph(DDBtn_Fav, 0);
    SetButtonGraph(DDBtn_Save, 3);
    SetButtonGraph(DDBtn_Info, 6);
    DDBtn_Fav->OnClick = [this](TDDUIWidget*) { DDBtn_FavClick(); };
    DDBtn_Fav->OnMouseDown = [this](TDDUIWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                    int) { DDBtn_FavMouseDown(); };
    DDBtn_Fav->OnMouseEnter = [this](TDDUIWidget*) { DDBtn_FavMouseEnter(); };
    DDBtn_Fav->OnMouseLeave = [this](TDDUIWidget*) { DDBtn_FavMouseLeave(); };
    DDBtn_Save->OnClick = [this](TDDUIWidget*) { DDBtn_SaveClick(); };
    DDBtn_Save->OnMouseDown = [this](TDDUIWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                     int) { DDBtn_SaveMouseDown(); };
    DDBtn_Save->OnMouseEnter = [this](TDDUIWidget*) { DDBtn_SaveMouseEnter(); };
    DDBtn_Save->OnMouseLeave = [this](TDDUIWidget*) { DDBtn_SaveMouseLeave(); };
    DDBtn_Info->OnClick = [this](TDDUIWidget*) { DDBtn_InfoClick(); };
    DDBtn_Info->OnMouseDown = [this](TDDUIWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                     int) { DDBtn_InfoMouseDown(); };
    DDBtn_Info->OnMouseEnter = [this](TDDUIWidget*) { DDBtn_InfoMouseEnter(); };
    DDBtn_Info->OnMouseLeave = [this](TDDUIWidget*) { DDBtn_InfoMouseLeave(); };

    DDBtn_Prev_Thumb->LoadPicture(QStringLiteral("Viewer_Prev_Thumb.png"), 3);
    DDBtn_Prev_Thumb->SetAutoSize(true);
    DDBtn_Prev_Thumb->setCursor(Qt::PointingHandCursor);
    DDBtn_Next_Thumb->LoadPicture(QStringLiteral("Viewer_Next_Thumb.png"), 3);
    DDBtn_Next_Thumb->SetAutoSize(true);
    DDBtn_Next_Thumb->setCursor(Qt::PointingHandCursor);
    DDBtn_Prev_Thumb->OnClick = [this](TDDUIWidget*) { DDBtn_PrevClick(); };
    DDBtn_Next_Thumb->OnClick = [this](TDDUIWidget*) { DDBtn_NextClick(); };

    // Laid out and wired, never shown: the half-picture cursors do their job.
    DDBtn_Prev->LoadPicture(QStringLiteral("Viewer_Prev.png"), 1);
    DDBtn_Prev->SetAutoSize(true);
    DDBtn_Next->LoadPicture(QStringLiteral("Viewer_Next.png"), 1);
    DDBtn_Next->SetAutoSize(true);
    DDBtn_Prev->OnClick = [this](TDDUIWidget*) { DDBtn_PrevClick(); };
    DDBtn_Next->OnClick = [this](TDDUIWidget*) { DDBtn_NextClick(); };
    DDBtn_Prev->hide();
    DDBtn_Next->hide();

    // Tab order: the steps, the strip's neighbours, the set button, the column.
    QWidget::setTabOrder(DDBtn_Return, DDBtn_SetWP);
    QWidget::setTabOrder(DDBtn_SetWP, DDBtn_Fav);
    QWidget::setTabOrder(DDBtn_Fav, DDBtn_Save);
    QWidget::setTabOrder(DDBtn_Save, DDBtn_Info);
    QWidget::setTabOrder(DDBtn_Info, DDBtn_Prev_Thumb);
    QWidget::setTabOrder(DDBtn_Prev_Thumb, DDBtn_Next_Thumb);
    Place();
}

// Sizes the label, panel, strip and buttons from the page's current size. It also sets
// ViewerBoxWidth and ViewerBoxHeight, the box the viewer picture is fetched for.
void TViewerPage::Place() {
    TDDUIPage* page = FWindow.DDPg_Viewer;
    DDBtn_Return->move(page->width() - DDBtn_Return->width(), 0);
    const int labelWidth = page->width() - 2 * DDBtn_Return->width();
    DDLbl_Viewer->setGeometry((page->width() - labelWidth) / 2, 0, labelWidth,
                              DDBtn_Return->height());
    DDPnl_Viewer->setGeometry(0, DDBtn_Return->height(), page->width(),
                              page->height() - DDBtn_Return->height());
    const int panelWidth = DDPnl_Viewer->width();
    const int panelHeight = DDPnl_Viewer->height();
    // The strip's slots grow with the panel (as much as its narrower
    // growth allows), never below their size in the smallest window.
    const double scale = std::clamp(std::min(double(panelWidth) / kBasePanel.width(),
                                             double(panelHeight) / kBasePanel.height()),
                                    1.0, kMaxStripScale);
    FStripItem = QSize(static_cast<int>(kStripItemWidth * scale),
                       static_cast<int>(kStripItemHeight * scale));
    DDLV_Viewer->ItemWidth = FStripItem.width();
    DDLV_Viewer->ItemHeight = FStripItem.height();
    // The strip is 3 px taller than a slot and sits 3 px above the bottom of the panel.
    const int stripHeight = FStripItem.height() + 3;
    DDLV_Viewer->move(DDLV_Viewer->x(), panelHeight - stripHeight - 3);
    PlaceStrip();
    // The set button's centre sits 30 px above the strip.
    DDBtn_SetWP->move((panelWidth - DDBtn_SetWP->width()) / 2,
                      DDLV_Viewer->y() - DDBtn_SetWP->height() / 2 - 30);
    // Fav sits 30 px in from the right edge, with Save and Info stacked directly below it.
    DDBtn_Fav->move(panelWidth - DDBtn_Fav->width() - 30, DDBtn_Fav->height() / 2 + 30);
    DDBtn_Save->move(DDBtn_Fav->x(), DDBtn_Fav->y() + DDBtn_Fav->height());
    DDBtn_Info->move(DDBtn_Fav->x(), DDBtn_Save->y() + DDBtn_Save->height());
    DDBtn_Prev_Thumb->move(10, DDLV_Viewer->y() + (stripHeight - DDBtn_Prev_Thumb->height()) / 2);
    DDBtn_Next_Thumb->move(panelWidth - 10 - DDBtn_Next_Thumb->width(), DDBtn_Prev_Thumb->y());
    const int arrowTop = (panelHeight - stripHeight - DDBtn_Prev->height()) / 2;
    DDBtn_Prev->move(30, arrowTop);
    DDBtn_Next->move(panelWidth - 30 - DDBtn_Next->width(), arrowTop);
    ViewerBoxWidth = panelWidth - 20;
    // The picture box reaches down to the middle of the set button.
    ViewerBoxHeight = DDBtn_SetWP->y() + DDBtn_SetWP->height() / 2;
}

// Keeps the box from before Place and compares it with the box after. A refit is planned only when
// the page is open and either the strip's slot size or the picture box changed.
void TViewerPage::Resized() {
    const QSize box(ViewerBoxWidth, ViewerBoxHeight);
    Place();
    if (IsOpen() && (FStripShown != FStripItem || box != QSize(ViewerBoxWidth, ViewerBoxHeight))) {
        FRefit->start();
    }
}

// Refills the strip if it was filled at another slot size. It fetches the viewer picture again for
// the new box only while the picture on show is for the current target, not while a step is still
// loading.
void TViewerPage::Refit() {
    if (!IsOpen()) {
        return;
    }
    if (FStripShown != FStripItem) {
        LoadThumbs(true);
    }
    const TWP_UnitPtr record = FRecord;
    if (record == nullptr || !(FShown == CurrentTarget())) {
        return;
    }
    const TTarget target = FShown;
    FPictures->Fetch(
        record, wfView880, QSize(ViewerBoxWidth, ViewerBoxHeight),
        [this, target](const QImage& picture) { ShowPicture(target, picture, wfView880); });
}

// The tags live as dynamic properties of the button. An unset tag reads as -1, so the first
// SetButtonBack or SetButtonGraph always applies.
int TViewerPage::BackTag(const TDDUIButton* button) {
    const QVariant tag = button->property("BackTag");
    return tag.isValid() ? tag.toInt() : -1;
}

int TViewerPage::GraphTag(const TDDUIButton* button) {
    const QVariant tag = button->property("GraphTag");
    return tag.isValid() ? tag.toInt() : -1;
}

// The same index twice causes no new picture and no repaint.
void TViewerPage::SetButtonBack(TDDUIButton* button, int k) {
    if (k == BackTag(button)) {
        return;
    }
    button->setProperty("BackTag", k);
    button->SetPicture(DDIS_Viewer.Image(k));
    button->update();
}

void TViewerPage::SetButtonGraph(TDDUIButton* button, int k) {
    if (k == GraphTag(button)) {
        return;
    }
    button->setProperty("GraphTag", k);
    button->SetGraph(DDIL_Viewer.Image(k));
}

TWPListBoxSeam* TViewerPage::ActiveBox() const {
    return FWindow.ActiveListBox;
}

TWP_List* TViewerPage::ActiveList() const {
    return FWindow.ActiveListBox != nullptr ? &FWindow.ActiveListBox->WPList() : nullptr;
}

TWP_UnitPtr TViewerPage::RecordAtIndex() const {
    const TWP_List* list = ActiveList();
    return list != nullptr ? list->Items(ViewerIndex) : nullptr;
}

TViewerPage::TTarget TViewerPage::CurrentTarget() const {
    TTarget target;
    target.list = ActiveList();
    target.index = ViewerIndex;
    // The key stays empty when the list has no record at ViewerIndex.
    if (const TWP_UnitPtr record = RecordAtIndex()) {
        target.key = WallpaperKey(*record);
    }
    return target;
}

bool TViewerPage::IsOpen() const {
    return FWindow.DDBk_Main->ActivePage() == FWindow.DDPg_Viewer;
}

// Does nothing for a null record or when there is no active box. The box switch below happens
// before the index check, so a record with a negative index can still change the active box.
void TViewerPage::Open(const TWP_UnitPtr& record) {
    if (record == nullptr || ActiveBox() == nullptr) {
        return;
    }
    // The record of a cell of the other box: that box is the one clicked.
    for (TWPListBoxSeam* box : {FWindow.wpPrevLst, FWindow.wpLocalLst}) {
        if (box != nullptr && record->Parent() == &box->WPList()) {
            FWindow.ActiveListBox = box;
        }
    }
    const int index = record->Index();
    if (index < 0) {
        return;
    }
    // 1.
    if (WindowPopupLinks().CloseHintBubble) {
        WindowPopupLinks().CloseHintBubble();
    }
    // 2.
    ActiveBox()->SetEnableRefreshUI(false);
    // 3.
    ViewerPageStart = index / 10 * 10;
    ViewerIndex = index;
    // 4.
    ViewerThumbs.clear();
    ViewerPicture = QImage();
    FShown = {};
    FShownKind = -1;
    FRecord = record;
    FGapAt = -1;
    // 5.
    for (TDDUIButton* tab : {FWindow.DDBtn_Tab_WP, FWindow.DDBtn_Tab_User, FWindow.DDBtn_Tab_OEM}) {
        tab->hide();
    }
    FWindow.DDFrm_Main->SetCaption(OEMName() + QStringLiteral("Zarvelo"));
    // 6.
    ViewerChange(0);
    FWindow.DDBk_Main->SetActivePage(FWindow.DDPg_Viewer);
    FWindow.DDPg_Viewer->setFocus(Qt::OtherFocusReason);
}

// Moves the view by Step, which is -1, 0 or 1. The next block is entered only while start + 10 is
// below the server total. For example, start 20, index 29 and total 35 moves to start 30, index
// 30. Stepping back from index 30 at start 30 goes to start 20, index 29. At start 0, index 0,
// stepping back does not move.
void TViewerPage::ViewerChange(int Step) {
    const TWP_List* list = ActiveList();
    if (list == nullptr) {
        return;
    }
    const int n = list->Count();
    const int total = list->total();
    // 1.
    const qint32 s0 = ViewerPageStart;
    const qint32 c0 = ViewerIndex;
    // The record on show left the list: the steps go on from its old place.
    if (FGapAt >= 0) {
        // If the record at 5 left the list, next shows the record now at 5 and previous shows 4. A
        // step that would leave the loaded records does nothing.
        const int to = Step > 0 ? FGapAt : Step < 0 ? FGapAt - 1 : ViewerIndex;
        if (to < 0 || to >= n) {
            return;
        }
        FGapAt = -1;
        ViewerIndex = to;
        ViewerPageStart = to / 10 * 10;
        Step = 0;
    }
    // 2.
    if (Step > 0) {
        if (ViewerIndex - ViewerPageStart < 9) {
            ViewerIndex += Step;
        } else if (ViewerPageStart + 10 < total) {
            ViewerPageStart += 10;
            ViewerIndex = ViewerPageStart;
        }
    }
    // 3.
    if (Step < 0) {
        if (ViewerIndex - ViewerPageStart > 0) {
            ViewerIndex += Step;
        } else if (ViewerPageStart >= 10) {
            ViewerPageStart -= 10;
            ViewerIndex = ViewerPageStart + 9;
        } else {
            ViewerPageStart = 0;
        }
    }
    // 4.
    LoadThumbs(!(ViewerPageStart == s0 && ViewerThumbs.size() == kStripSlots));
    // 5.
    if (Step != 0 && ViewerIndex == c0) {
        return;
    }
    // A block past the loaded records puts back the old position. The strip job posted just before
    // reads ViewerPageStart only when it runs, so it sees the restored block.
    if (ViewerIndex < ViewerPageStart || ViewerIndex < 0 || ViewerIndex > n - 1) {
        ViewerPageStart = s0;
        ViewerIndex = c0;
        return;
    }
    PostToGui(this, [this] { ShowJob(); });
}

// Sets the caption to the list name from FListDisplayName, then the position (for example 3/120
// for index 2 of 120), then WallpaperCaption. It enables each arrow by the server total and shows
// the record's picture.
void TViewerPage::ShowJob() {
    const TWP_List* list = ActiveList();
    if (list == nullptr) {
        return;
    }
    // 1.
    const TWP_UnitPtr record = list->Items(ViewerIndex);
    QString caption = QStringLiteral("%1 %2/%3")
                          .arg(FListDisplayName(list->ListCID(), list->ListTags()))
                          .arg(ViewerIndex + 1)
                          .arg(list->total());
    if (record != nullptr) {
        caption += WallpaperCaption(*record);
    }
    DDLbl_Viewer->SetCaption(caption);
    DDBtn_Prev_Thumb->setEnabled(ViewerIndex > 0);
    DDBtn_Next_Thumb->setEnabled(ViewerIndex + 1 < list->total());
    // When there is no record at the index, only the caption and arrows are updated and the old
    // picture stays.
    if (record == nullptr) {
        return;
    }
    FRecord = record;
    FGapAt = -1;
    // The favourite look follows the record files (local records carry no
    // flags). Read here, on the GUI thread where the flags are also set, so
    // a read cannot undo a click of the favourite button.
    record->Loaded();
    const TTarget target = CurrentTarget();
    const QSize box(ViewerBoxWidth, ViewerBoxHeight);
    // A prefetched viewer picture is shown at once.
    const QImage cached = FPictures->Cached(*record, wfView880, box);
    if (!cached.isNull()) {
        ShowPicture(target, cached, wfView880);
    } else {
        // 2. The thumbnail first, then 3. the viewer picture over it.
        FPictures->Fetch(record, wfThumb205, box, [this, target](const QImage& picture) {
            ShowPicture(target, picture, wfThumb205);
        });
        FPictures->Fetch(record, wfView880, box, [this, target](const QImage& picture) {
            ShowPicture(target, picture, wfView880);
        });
    }
    // Runs after the current picture's fetches are asked for.
    PrefetchNeighbours();
}

void TViewerPage::ShowPicture(const TTarget& target, const QImage& picture, int kind) {
    // A picture that could not be obtained is not shown; one for a wallpaper
    // that is no longer on show is dropped; the thumbnail never covers the
    // viewer picture of the same wallpaper.
    if (picture.isNull() || !(target == CurrentTarget())) {
        return;
    }
    if (target == FShown && FShownKind == wfView880 && kind == wfThumb205) {
        return;
    }
    FShown = target;
    FShownKind = kind;
    ViewerPicture = picture;
    // Only the large picture selects the strip slot; the thumbnail does not.
    if (kind == wfView880) {
        TDDUIListItem* slot = DDLV_Viewer->Items(ViewerIndex - ViewerPageStart);
        if (slot != nullptr && !slot->Selected()) {
            DDLV_Viewer->SetSelected(slot, true);
        }
    }
    UpdateViewerButtons();
    DDPnl_Viewer->update();
    // Reports the list index and the kind of picture that is now painted.
    Q_EMIT pictureShown(target.index, kind);
}

void TViewerPage::PrefetchNeighbours() {
    const TWP_List* list = ActiveList();
    if (!FPrefetch || list == nullptr) {
        return;
    }
    const QSize box(ViewerBoxWidth, ViewerBoxHeight);
    // Prefetches only loaded records: the next one and the previous one.
    for (const int i : {ViewerIndex + 1, ViewerIndex - 1}) {
        if (i >= 0 && i < list->Count()) {
            FPictures->Prefetch(list->Items(i), wfView880, box);
        }
    }
}

// Both steps run later on the GUI thread, reading the position as it is then.
void TViewerPage::LoadThumbs(bool RefreshList) {
    PostToGui(this, [this, RefreshList] {
        TWPListBoxSeam* box = ActiveBox();
        const TWP_List* list = ActiveList();
        if (box == nullptr || list == nullptr) {
            return;
        }
        const int n = list->Count();
        // 1. Near the end of the loaded records: the list box's next page.
        const int page = ViewerPageStart / 10 + 1;
        // For example, start 0, index 8, 10 loaded and a total of 50: 7 < 8, so the box is asked
        // for page 1 when it has that page.
        if (n - 3 < ViewerPageStart + ViewerIndex && n < list->total() && box->PageCount() > page) {
            box->LoadPage(page);
        }
        // 2.
        if (RefreshList) {
            FStripShown = FStripItem;
            // The last strip holds only the wallpapers there are.
            LayOutStrip(std::clamp(list->total() - ViewerPageStart, 1, kStripSlots));
            // The new generation makes thumbnail replies from the previous fill drop themselves.
            ++FThumbGeneration;
            ViewerThumbs.assign(kStripSlots, QImage());
            for (int i = 0; i < kStripSlots; ++i) {
                if (TDDUIListItem* item = DDLV_Viewer->Items(i)) {
                    // Each slot's accessible name stays blank until its picture arrives.
                    item->AccessibleName = QStringLiteral(" ");
                    DDLV_Viewer->InvalidateItem(item);
                }
                LoadThumb(i);
            }
        }
    });
}

// Slot AIndex shows the record at ViewerPageStart + AIndex. A slot past the loaded records stays
// empty.
void TViewerPage::LoadThumb(int AIndex) {
    PostToGui(this, [this, AIndex] {
        const TWP_List* list = ActiveList();
        if (list == nullptr || ViewerPageStart + AIndex >= list->Count()) {
            return;
        }
        const TWP_UnitPtr record = list->Items(ViewerPageStart + AIndex);
        if (record == nullptr) {
            return;
        }
        const quint64 generation = FThumbGeneration;
        const QString name = WallpaperName(*record);
        // Slots larger than the small strip picture show the list thumbnail.
        const int side = FStripItem.width();
        FPictures->Fetch(record, side > kStripItemWidth ? wfThumb205 : wfThumb79, QSize(side, side),
                         [this, generation, AIndex, name](const QImage& picture) {
                             // A refill since then owns the strip.
                             if (generation != FThumbGeneration || picture.isNull() ||
                                 AIndex >= static_cast<int>(ViewerThumbs.size())) {
                                 return;
                             }
                             ViewerThumbs[static_cast<std::size_t>(AIndex)] = picture;
                             if (TDDUIListItem* item = DDLV_Viewer->Items(AIndex)) {
                                 item->AccessibleName = name;
                                 DDLV_Viewer->InvalidateItem(item);
                             }
                             Q_EMIT thumbShown(AIndex);
                         });
    });
}

// Rebuilds the items only when the count changes. Each item's user text is its slot number, which
// DDLV_ViewerItemSelectChange reads back.
void TViewerPage::LayOutStrip(int count) {
    if (DDLV_Viewer->Count() == count) {
        return;
    }
    DDLV_Viewer->Clear();
    for (int i = 0; i < count; ++i) {
        DDLV_Viewer->AddItem(QStringLiteral(" "), QString::number(i));
    }
    PlaceStrip();
}

// The strip is one third of a slot wider than its slots: 5 slots of 100 px give 33 + 500 = 533.
void TViewerPage::PlaceStrip() {
    // Centred under the picture, whatever the number of slots.
    const int count = std::max(1, DDLV_Viewer->Count());
    const int width = FStripItem.width() / 3 + FStripItem.width() * count;
    DDLV_Viewer->setGeometry((DDPnl_Viewer->width() - width) / 2, DDLV_Viewer->y(), width,
                             FStripItem.height() + 3);
}

// The album name is preferred over the tag, and the size is added only when both sides are
// positive. An example result is " · 专辑「海边」 · 1920 × 1080".
QString TViewerPage::WallpaperCaption(const TWP_Unit& record) {
    QString text;
    if (!record.rtag.isEmpty()) {
        text += QStringLiteral(" · ") + tr("专辑「%1」").arg(OneLineText(record.rtag));
    } else if (!record.tag.trimmed().isEmpty()) {
        text += QStringLiteral(" · ") + OneLineText(record.tag).trimmed();
    }
    if (record.Width > 0 && record.Height > 0) {
        text += QStringLiteral(" · %1 × %2").arg(record.Width).arg(record.Height);
    }
    return text;
}

// Draws the slot's thumbnail if it has arrived, then an album badge for a non-local record with an
// album tag, then a 1 px red frame for the selected slot.
void TViewerPage::DDLV_ViewerAfterItemDraw(QPainter& ACanvas, TDDUIListItem* AItem,
                                           const QRect& ARect) {
    const int i = AItem->Index();
    if (i < static_cast<int>(ViewerThumbs.size()) &&
        !ViewerThumbs[static_cast<std::size_t>(i)].isNull()) {
        ACanvas.drawImage(ARect, ViewerThumbs[static_cast<std::size_t>(i)]);
    }
    const TWP_List* list = ActiveList();
    if (const TWP_UnitPtr record = list != nullptr ? list->Items(ViewerPageStart + i) : nullptr;
        record != nullptr && !record->rtag.isEmpty() && !list->IsLocal()) {
        DrawAlbumBadge(ACanvas, ARect, record->rtag);
    }
    if (AItem->Selected()) {
        ACanvas.setPen(QPen(Qt::red, 1));
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(ARect.adjusted(0, 0, -1, -1));
    }
}

// Selecting a slot whose thumbnail has not arrived is undone, and the slot on show is selected
// again. Any other slot moves the view to its record through ViewerChange(0).
void TViewerPage::DDLV_ViewerItemSelectChange(TDDUIListItem* AItem) {
    const int k = AItem->UserText.toInt();
    if (k < static_cast<int>(ViewerThumbs.size()) &&
        ViewerThumbs[static_cast<std::size_t>(k)].isNull()) {
        DDLV_Viewer->SetSelected(AItem, false);
        DDLV_Viewer->SetSelected(DDLV_Viewer->Items(ViewerIndex - ViewerPageStart), true);
        return;
    }
    if (ViewerPageStart + k != ViewerIndex) {
        ViewerIndex = ViewerPageStart + k;
        ViewerChange(0);
    }
}

void TViewerPage::DDPnl_ViewerAfterDraw(QPainter& ACanvas, const QRect& WorkRect) {
    if (ViewerPicture.isNull()) {
        return;
    }
    // The picture is centred across the work rect and within the picture box height, 10 px lower.
    // The rect is kept for the mouse halves.
    Viewer_ImgRect = QRect(WorkRect.left() + (WorkRect.width() - ViewerPicture.width()) / 2,
                           WorkRect.top() + (ViewerBoxHeight - ViewerPicture.height()) / 2 + 10,
                           ViewerPicture.width(), ViewerPicture.height());
    ACanvas.drawImage(Viewer_ImgRect.topLeft(), ViewerPicture);
}

// Over the left half of the picture the value becomes -1 with the previous cursor; over the right
// half it becomes 1 with the next cursor. DDPnl_ViewerClick uses that value as the step. The
// cursor changes only when the half changes.
void TViewerPage::DDPnl_ViewerMouseMove(int X, int Y) {
    const QRect& r = Viewer_ImgRect;
    if (r.contains(X, Y)) {
        const QRect left(r.left(), r.top(), ViewerPicture.width() / 2, r.height());
        if (left.contains(X, Y)) {
            if (Viewer_ImgIdx != -1) {
                Viewer_ImgIdx = -1;
                DDPnl_Viewer->setCursor(Cursor99);
            }
        } else if (Viewer_ImgIdx != 1) {
            Viewer_ImgIdx = 1;
            DDPnl_Viewer->setCursor(Cursor98);
        }
    } else if (Viewer_ImgIdx != 0) {
        DDPnl_ViewerMouseLeave();
    }
}

// Outside the picture the value goes back to 0, so a click does not step.
void TViewerPage::DDPnl_ViewerMouseLeave() {
    Viewer_ImgIdx = 0;
    DDBtn_Prev->hide();
    DDBtn_Next->hide();
    DDPnl_Viewer->unsetCursor();
}

void TViewerPage::DDPnl_ViewerClick() {
    if (Viewer_ImgIdx == -1 || Viewer_ImgIdx == 1) {
        ViewerChange(Viewer_ImgIdx);
    }
}

// Without rdata, Info is hidden, its popup closed and Save takes the bottom back piece. With
// rdata, Info is shown with its popup open. The Fav graph follows the record's favourite flag.
void TViewerPage::UpdateViewerButtons() {
    const TWP_UnitPtr record = RecordOnShow();
    if (record == nullptr) {
        return;
    }
    if (record->rdata.isEmpty()) {
        SetButtonBack(DDBtn_Save, 3);
        DDBtn_Info->hide();
        ShowInfoPopup(false);
    } else {
        SetButtonBack(DDBtn_Save, 2);
        DDBtn_Info->show();
        DDBtn_Info->SetSelected(true);
        SetButtonBack(DDBtn_Info, 3);
        ShowInfoPopup(true);
    }
    SetButtonGraph(DDBtn_Fav, record->IsFav() ? 2 : 0);
    UpdateFavName();
}

void TViewerPage::UpdateFavName() {
    const TWP_UnitPtr record = RecordOnShow();
    const QString name = record != nullptr && record->IsFav()
                             ? QCoreApplication::translate("TViewerPage", "取消收藏")
                             : QCoreApplication::translate("TViewerPage", "收藏壁纸");
    DDBtn_Fav->setAccessibleName(name);
    DDBtn_Fav->setToolTip(name);
}

void TViewerPage::ShowInfoPopup(bool show) {
    DDBtn_Info->SetSelected(show);
    // The popup is drawn only when a callback has been set.
    if (InfoPopup) {
        InfoPopup(show, *DDBtn_Info, RecordOnShow());
    }
    DDBtn_Info->update();
}

// Undoes Open: list repainting back on, the info popup closed, the list page active, the caption
// cleared, the tabs shown (the OEM tab only when wanted) and focus on the list.
void TViewerPage::DDBtn_ReturnClick() {
    if (TWPListBoxSeam* box = ActiveBox()) {
        box->SetEnableRefreshUI(true);
    }
    ShowInfoPopup(false);
    FWindow.DDBk_Main->SetActivePage(FWindow.DDPg_WPList);
    FWindow.DDFrm_Main->SetCaption(QString());
    FWindow.DDBtn_Tab_WP->show();
    FWindow.DDBtn_Tab_User->show();
    FWindow.DDBtn_Tab_OEM->setVisible(FWindow.OemTabWanted());
    if (TWPListBoxSeam* box = ActiveBox()) {
        box->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

void TViewerPage::DDBtn_PrevClick() {
    ViewerChange(-1);
}

void TViewerPage::DDBtn_NextClick() {
    ViewerChange(1);
}

void TViewerPage::DDBtn_SetWPClick() {
    if (const TWP_UnitPtr record = RecordOnShow()) {
        ChangeWPCur(record);
    }
}

// Toggles through the window, which also shows the notice. The look is read from IsFav()
// afterwards, so a failed write keeps the old look. A record that is not a favourite shows the
// hover graph when the mouse is over the button.
void TViewerPage::DDBtn_FavClick() {
    const TWP_UnitPtr record = RecordOnShow();
    if (record == nullptr) {
        return;
    }
    FWindow.SetFavourite(*record, !record->IsFav());
    SetButtonGraph(DDBtn_Fav, record->IsFav() ? 2 : (DDBtn_Fav->IsMouseOver() ? 1 : 0));
    UpdateFavName();
}

// Shows the pressed look until the click or the leave replaces it.
void TViewerPage::DDBtn_FavMouseDown() {
    SetButtonGraph(DDBtn_Fav, 2);
}

void TViewerPage::DDBtn_FavMouseEnter() {
    SetButtonGraph(DDBtn_Fav, 1);
}

void TViewerPage::DDBtn_FavMouseLeave() {
    const TWP_UnitPtr record = RecordOnShow();
    SetButtonGraph(DDBtn_Fav, record != nullptr && record->IsFav() ? 2 : 0);
}

void TViewerPage::DDBtn_SaveClick() {
    if (const TWP_UnitPtr record = RecordOnShow()) {
        SaveWPFile(record);
    }
}

void TViewerPage::DDBtn_SaveMouseDown() {
    SetButtonGraph(DDBtn_Save, 5);
}

void TViewerPage::DDBtn_SaveMouseEnter() {
    SetButtonGraph(DDBtn_Save, 4);
}

void TViewerPage::DDBtn_SaveMouseLeave() {
    SetButtonGraph(DDBtn_Save, 3);
}

void TViewerPage::DDBtn_InfoClick() {
    const bool selected = !DDBtn_Info->Selected();
    DDBtn_Info->SetSelected(selected);
    ShowInfoPopup(selected);
}

void TViewerPage::DDBtn_InfoMouseDown() {
    SetButtonGraph(DDBtn_Info, 8);
}

void TViewerPage::DDBtn_InfoMouseEnter() {
    SetButtonGraph(DDBtn_Info, 7);
}

void TViewerPage::DDBtn_InfoMouseLeave() {
    SetButtonGraph(DDBtn_Info, 6);
}

// Acts only while the page is open on a record of the box that was just listed again. An empty
// list sends the user back to the list page.
void TViewerPage::ListShownAgain(bool catalogue) {
    TWPListBoxSeam* box = catalogue ? FWindow.wpPrevLst : FWindow.wpLocalLst;
    const TWP_List* list = ActiveList();
    if (!IsOpen() || FRecord == nullptr || box != ActiveBox() || list == nullptr) {
        return;
    }
    const int n = list->Count();
    if (n == 0) {
        DDBtn_ReturnClick();
        return;
    }
    const QString key = WallpaperKey(*FRecord);
    for (int i = 0; i < n; ++i) {
        const TWP_UnitPtr record = list->Items(i);
        if (record != nullptr && WallpaperKey(*record) == key) {
            FGapAt = -1;
            ViewerIndex = i;
            ViewerPageStart = i / 10 * 10;
            LoadThumbs(true);
            PostToGui(this, [this] { ShowJob(); });
            return;
        }
    }
    // Gone: the page stays on the record; the strip shows the list as it is.
    FGapAt = std::min(ViewerIndex, n);
    ViewerIndex = std::min(ViewerIndex, n - 1);
    ViewerPageStart = ViewerIndex / 10 * 10;
    LoadThumbs(true);
}

// Returns whether the key was used, so that unused keys go on to the page.
bool TViewerPage::ViewerKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        ViewerChange(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        ViewerChange(1);
        return true;
    case Qt::Key_Escape:
        DDBtn_ReturnClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DDBtn_SetWPClick();
        return true;
    default:
        return false;
    }
}

bool TViewerPage::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the filter also sees the events of the page's own
    // destruction, when the window is no longer whole.
    if (event->type() == QEvent::KeyPress && watched == FWindow.DDPg_Viewer && IsOpen()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored so the number pad's arrows and Enter work. Any other
        // modifier lets the key through.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && ViewerKey(key->key())) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zarvelo
