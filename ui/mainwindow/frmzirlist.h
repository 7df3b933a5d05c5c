#pragma once

// The viewer's main window TFrm_ZIR_List: a borderless skinned window of at
// least 900 x 667 that the user moves by its caption band, resizes at its
// edges and maximises (caption button or a double click on the caption
// band), with the caption buttons (settings, feedback, minimise, maximise,
// close), the partner logo, the top tabs "壁纸库",
// "我的壁纸" and "合作频道" over the book of the list page and the viewer page;
// on the list page the book of the catalogue page (category bar, search edit,
// catalogue list box), the local page (four local tabs with counts, local list
// box) and the partner page, and under it the bottom panel (automatic change,
// promotion link, local-picture button).
//
// Catalogue browsing: the category bar ("推荐", up to ten categories, "更多"
// from the eleventh category on, "颜色") with its tag menus and the colour
// pop-up; the search edit; clicks on cells and hover tools of both list boxes.
// Every list start is queued on the GUI thread and runs after the handler
// that asked for it has returned; the list boxes load off the GUI thread.
// The category list is fetched on a worker; when it could not be fetched it is
// fetched again at the next list start, and the bar is built when it arrives.
//
// A catalogue list that got no answer from the server shows the unreachable
// state (DDUnreachable) instead of the empty-list picture; it retries by
// itself until the server answers.
//
// Every size: LayOutWindow stretches the caption band, the pages and the
// bottom panel to the window, the list boxes lay their pages out for their
// width and the viewer page scales its picture and strip. The window's size,
// position and maximised state are kept between starts (windowplacement.h):
// ShowPlaced shows the window where it was, closing stores it.
//
// When the window moves, the viewer page's information pop-up is switched off.
//
// The suite's messages reach the window through FavouriteChanged,
// HistoryChanged and SettingsChanged (app/ binds them to the suite window).
//
// Thread contract: GUI thread only.

#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "ui/mainwindow/listboxseam.h"
#include "ui/mainwindow/liststart.h"
#include "ui/mainwindow/windowlinks.h"
#include "ui/skin/dduibook.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduicheckbox.h"
#include "ui/skin/dduiedit.h"
#include "ui/skin/dduiform.h"
#include "ui/skin/dduiimages.h"
#include "ui/skin/dduilabel.h"
#include "ui/skin/dduilistview.h"
#include "ui/skin/dduimenubutton.h"
#include "ui/skin/dduinotice.h"
#include "ui/skin/dduipanel.h"
#include "ui/skin/dduipopupmenu.h"
#include "ui/skin/dduiscrollbar.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zarvelo {

enum class ChangeResult;
class TAutoChangeControls;
class TUnreachableState;
class TFrm_ZIR_Colors;
class TViewerPage;

class TFrm_ZIR_List : public QWidget {
    Q_OBJECT
public:
    // colors: the colour pop-up (not owned; may be set later with SetColors).
    explicit TFrm_ZIR_List(TFrm_ZIR_Colors* colors = nullptr);
    ~TFrm_ZIR_List() override;
    TFrm_ZIR_List(const TFrm_ZIR_List&) = delete;
    TFrm_ZIR_List& operator=(const TFrm_ZIR_List&) = delete;

    // Links the colour pop-up: the hover of the colour button shows it and its
    // swatch clicks come to DDLVItemClick.
    void SetColors(TFrm_ZIR_Colors* colors);
    // The local tabs' captions with these counts, each tab wide enough for its
    // caption.
    void ShowLocalCountCaptions(const TLocalCounts& counts);

    // Answers to the suite's messages.
    void FavouriteChanged(qint64 id);
    void HistoryChanged(qint64 id);
    void SettingsChanged();
    // Shows the window if hidden, un-minimises, raises and activates it.
    void RestoreToFront();
    // Shows the window with the size, position and maximised state it had
    // when it was last closed (file: the placement file; empty: the default
    // in the data folder).
    void ShowPlaced(const QString& file = QString());
    // Where closing stores the placement; empty: the default.
    QString PlacementFile;

    // Frame and caption bar.
    TDDUIForm* DDFrm_Main;
    TDDUIButton* DDBtn_Settings;
    TDDUIButton* DDBtn_FeedBack;
    TDDUIImage* DDImg_OEM;
    TDDUIButton* DDBtn_Tab_WP;
    TDDUIButton* DDBtn_Tab_User;
    TDDUIButton* DDBtn_Tab_OEM;
    TDDUIScrollBarRes DDScrbrs1;
    // Books and pages.
    TDDuiBook* DDBk_Main;
    TDDUIPage* DDPg_WPList;
    TDDUIPage* DDPg_Viewer;
    TDDuiBook* DDBk_WPList;
    TDDUIPage* DDPg_Dl;
    TDDUIPage* DDPg_Local;
    TDDUIPage* DDPg_OEM;
    // Catalogue page.
    TDDUIPanel* DDPnl_Dl;
    TDDUIButton* DDBtn_CNew;
    TDDUIEdit* DDEdt_Dl;
    TDDUIButton* DDBtn_CColor = nullptr; // created with the category bar
    // One line over the catalogue list: what it shows and how many.
    TDDUILabel* DDLbl_ListHead;
    // Local page.
    TDDUIPanel* DDPnl_Local;
    TDDUIButton* DDBtn_Tab_AllWP;
    TDDUIButton* DDBtn_Tab_FavWP;
    TDDUIButton* DDBtn_Tab_History;
    TDDUIButton* DDBtn_Tab_Head;
    // Partner page.
    TDDUIPanel* DDPnl_OEM_Top;
    TDDUILabel* DDLbl_OEM_Warnning;
    // Bottom panel.
    TDDUIPanel* DDPnl_WP_Bottom;
    TDDUICheckBox* DDChk_AutoChange;
    TDDUIMenuButton* DDMnBtn_AutoTime;
    TDDUILabel* DDLbl_AutoTip;
    TDDUILabel* DDLbl_Ads;
    TDDUIButton* DDBtn_LocalWP;
    TDDUIPopupMenu* DDPM_AutoTime;
    TDDUIPopupMenu* DDPM_C;

    // The two list boxes (children of their pages) and their lists.
    TWPListBoxSeam* wpPrevLst;
    TWPListBoxSeam* wpLocalLst;
    TWPListBoxSeam* ActiveListBox = nullptr;
    [[nodiscard]] TWP_List& PrevList() const { return *FPrevList; }
    [[nodiscard]] TWP_List& LocalList() const { return *FLocalList; }

    // Over the catalogue box while the server cannot be reached; it retries by
    // itself and the list and the category bar come back when it answers.
    TUnreachableState* DDUnreachable = nullptr;

    // The category bar: slots 1 ... 11 (category buttons, then "更多").
    [[nodiscard]] const std::vector<TDDUIButton*>& CategoryButtons() const {
        return FCategoryButtons;
    }
    [[nodiscard]] TDDUIButton* SelectedCategoryButton() const { return FSelectedCategoryButton; }
    [[nodiscard]] bool CategoryMenuEntered() const { return FCategoryMenuEntered; }
    // The category list; nullptr until it has arrived.
    [[nodiscard]] const TWP_Cate* Categories() const { return FCategories.get(); }
    // Whether the list on show in a box loaded without error.
    [[nodiscard]] bool ListLoadedOk(const TWPListBoxSeam* box) const;
    // The hint text of the search edit.
    [[nodiscard]] QString SearchHintText() const;

    // The open-picture dialog's filter.
    static const char* const kPictureFilter; // translated where used
    // Asks for the picture of the local-picture button and hands the chosen
    // file to `done` (not called when cancelled). The default is the
    // open-picture dialog, shown without blocking; tests put their own.
    std::function<void(QWidget* parent, std::function<void(const QString& file)> done)>
        ChoosePictureFile;
    // The window's notice: the outcome of each action, briefly, in the window
    // (never a message box). success: the success look, else the failure look.
    TDDUINotice* DDNotice = nullptr;
    void Notify(const QString& text, bool success);
    // Marks or unmarks a favourite and says so in the notice.
    void SetFavourite(TWP_Unit& record, bool value);
    // Opens an address in the user's browser; a notice says when it cannot.
    bool OpenInBrowser(const QString& address);

    // The viewer page (built beside this window): opens it at a record, and
    // moves it by one wallpaper (-1 previous, +1 next).
    std::function<void(const TWP_UnitPtr& record)> OpenViewerPage;
    std::function<void(int step)> ViewerChange;
    // The automatic-change controls: brought into line with the settings;
    // the check-box follow rule for a list.
    std::function<void()> RefreshAutoChangeControls;
    std::function<void(const TWP_List& list)> FollowAutoChange;
    // The parts that fill those hooks (children of the window).
    [[nodiscard]] TViewerPage* ViewerPage() const { return FViewerPage; }
    [[nodiscard]] TAutoChangeControls* AutoChangeControls() const { return FAutoChange; }
    // Whether the partner tab is offered (OEM name and partner page address).
    [[nodiscard]] bool OemTabWanted() const;

    // Handlers (public so that tests and the keyboard can drive them).
    void DDBtn_Tab_WPSelect(TDDUIWidget* Sender);
    void DDBtn_CTopClick(TDDUIWidget* Sender);
    void DDBtn_CTopMouseEnter(TDDUIWidget* Sender);
    void DDBtn_CTopMouseLeave(TDDUIWidget* Sender);
    void DDFrm_MainDduiFormMouseMove();
    void DDLVItemClick(TDDUIListItem* AItem);
    void DDEdt_DlGetFocus();
    void DDEdt_DlLostFocus();
    void DDEdt_DlkeyPress(QChar& Key);
    void DDEdt_DlBtnExtraClick();
    void DDBtn_Tab_LocalSelect(TDDUIWidget* Sender);
    void DDBtn_LocalWPClick();
    void DDLbl_Adsclick();
    void CMenuClick(TDDUIMenuItem* Sender);
    // A click on the category of that index (a bar button or a "更多" item).
    void CategoryClick(qint64 index);
    // A press (keyboard, screen reader) on "更多" or "颜色": opens the menu or
    // pop-up with its first item highlighted; with an item highlighted, takes
    // it. Arrow keys move the highlight (MenuKey).
    void MenuButtonPress(TDDUIWidget* Sender);
    bool MenuKey(int key);
    void ListHotBtnClick(TWPListBoxSeam* Sender, const THotClick& Click);
    [[nodiscard]] bool IsCursorOnCategoryBar() const;
    void CloseCategoryMenu();

Q_SIGNALS:
    void closed();
    // A list start was decided (after the skip test) and queued.
    void listStartQueued(qint32 cid, const QString& tags);
    // A list box shows a newly loaded list (catalogue: the catalogue box).
    void listShown(bool catalogue, qint32 cid, const QString& tags, bool loadedOk);
    // The local tab captions were refreshed.
    void localCountsShown();
    // The category bar was built (count: categories of the list).
    void categoryBarBuilt(int count);
    // A hover tool finished ("Down", "DownOpen"; ok: picture obtained).
    void toolFinished(const QString& tool, bool ok);

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void LoadWindowSkin();
    // Places every control whose place follows the window's size.
    void LayOutWindow();
    void CreateListBoxes();
    // Loads the statistics page once, when [Servers] StatsPage asks for it:
    // after the first page of thumbnails has been painted (not on show: the
    // web engine never delays the first window).
    void StartStatisticsPage();
    void FormDeactivate();
    // Answers whether the wheel was handled.
    bool FormMouseWheel(int delta);
    void DDBtn_SettingsClick();
    void DDBtn_FeedBackClick();

    // The Tab key's order: reading order, the caption bar from left to right,
    // then each page's top bar, its list, and the bottom panel.
    void ApplyTabOrder();
    void FetchCategories();
    void BuildCategoryBar();
    // Lays the local tabs out after each other, each wide enough for its caption.
    void FitLocalTabs();
    void CreateCategoryMenu();
    void PrevListChange(TWPListBoxSeam* Sender, qint32 AClassId, const QString& AListTag);
    void LocalListChange(TWPListBoxSeam* Sender, qint32 AClassId, const QString& AListTag);
    void ShowLocalCounts();
    // Runs the start unless its skip test holds: queues InitList of the
    // catalogue box on the GUI thread.
    void StartPrevList(const TListStart& start);
    void QueueInitList(TWPListBoxSeam* box, qint32 cid, const QString& tags);
    // Loads the catalogue list on show again (and the category bar when it
    // is missing): the retry of the unreachable state.
    void RetryServer();
    void ToolDownload(const TWP_UnitPtr& record, bool open);
    void AddViewingTime();
    void StartViewingTime();
    void SetCategoryButtonSelected(TDDUIButton* button, bool selected);
    // Steps 2, 3 and 5 of a catalogue list change: the bar button of the id.
    void SelectCategoryButtonFor(qint32 AClassId);
    [[nodiscard]] const TCateinfo* CategoryOfButton(const TDDUIWidget* button) const;
    // Takes the server-supplied values: promotion link, search hint, OEM tab.
    void ApplyRemoteValues(const TWindowRemoteValues& values);
    [[nodiscard]] TDDUIButton* MakeCategoryButton(int slot, const QString& name,
                                                  const QString& caption, qint64 tag);
    // The heading over the catalogue list, for the list on show.
    void ShowListHeading();
    // Marks in the open tag or "更多" menu the list on show.
    void MarkCategoryMenu();
    // The notice and the outcomes it shows (frmzirlist_notices.cpp).
    void CreateNotice();
    void ChangeNotice(ChangeResult result);
    void LocalPictureNotice(bool took);
    void DownloadNotice(bool ok, bool open);

    // List ids and texts being timed (Last_CID, Last_Tag, StartTime).
    qint32 Last_CID = 0;
    QString Last_Tag;
    qint64 StartTime = 0;

    QPointer<TFrm_ZIR_Colors> FColors;
    std::shared_ptr<TWP_List> FPrevList;
    std::shared_ptr<TWP_List> FLocalList;
    std::shared_ptr<const TWP_Cate> FCategories;
    bool FFetchingCategories = false;
    std::vector<TDDUIButton*> FCategoryButtons; // children of DDPnl_Dl
    TDDUIButton* FSelectedCategoryButton = nullptr;
    bool FCategoryMenuEntered = false;
    // The bar button whose menu DDPM_C holds (its Tag), -1 when none.
    qint64 FMenuOwnerTag = -1;
    // The album opened from a cell of the catalogue list (category, tag),
    // until another list is started.
    std::optional<std::pair<qint32, QString>> FAlbumShown;
    // Per box: a load under way, done without error, or failed.
    bool FPrevLoadedOk = false;
    bool FLocalLoadedOk = false;
    bool FStatisticsLoaded = false;
    bool FFirstPageLoaded = false; // the catalogue box placed its first page
    quint64 FCountsGeneration = 0;
    TWindowRemoteValues FRemote;
    TViewerPage* FViewerPage = nullptr;
    TAutoChangeControls* FAutoChange = nullptr;
};

} // namespace zarvelo
