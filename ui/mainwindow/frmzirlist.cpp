/*
 * Builds and lays out the main window: a skinned frame with top tabs in the caption band; a book
 * of list pages (catalogue, local, partner) and a viewer page; two list boxes over shared lists;
 * and a bottom panel with the automatic-change controls, promotion link and local-picture button.
 * The constructor runs FormCreate first. It then creates the automatic-change controls and the
 * viewer page and points the window's function members (OpenViewerPage, ViewerChange,
 * RefreshAutoChangeControls, FollowAutoChange) at them; callers test each member before use. Tab
 * selection switches pages, sets ActiveListBox and tells the controls which list is on show.
 * Server values, worker-read local counts and settings changes arrive through ApplyRemoteValues,
 * ShowLocalCounts and SettingsChanged. Closing writes the window placement.
 */
#include "ui/mainwindow/frmzirlist.h"

#include "catalogue/catalogueurls.h"
#include "imaging/boundedpicture.h"
#include "net/urltext.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/webaddress.h"
#include "remote/serversettings.h"
#include "remote/servicepages.h"
#include "settings/servers.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "suite/suiteprotocol.h"
#include "ui/mainwindow/autochangecontrols.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/unreachablestate.h"
#include "ui/mainwindow/viewerpage.h"
#include "ui/mainwindow/windowplacement.h"
#include "ui/mainwindow/windowworker.h"
#include "ui/skin/windowplace.h"
#include "wallpaper/changewp.h"
#include "wallpaper/wallpaperevents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

namespace zarvelo {

namespace {
// The smallest size, and the size of a first start.
constexpr QSize kWindowSize(900, 667);
// Height of the caption band. The top tabs stand in it, and the main book starts right below it.
constexpr int kCaptionBand = 30;
// The partner logo stands in the caption band, 5 pixels from its top; a
// larger picture is shown scaled down to this.
constexpr QSize kPartnerLogoBox(240, kCaptionBand - 5);
// Left margin of the category bar and the local tabs.
constexpr int kBarLeft = 10;
constexpr int kEditWidth = 180;
constexpr int kEditHeight = 24;
// Top of the check box inside the bottom panel. The panel is the check height plus twice this, so
// the row is vertically centred.
constexpr int kCheckTop = 8;
// Height of the heading line above the catalogue list.
constexpr int kHeadingHeight = 20;
// Item height of both list boxes: 506 pixels.
constexpr int kPageHeight = 2 * 242 + 22;

// Creates a top tab with object name, accessible name and tab behaviour; LoadWindowSkin gives it
// its picture and place.
TDDUIButton* TopTab(QWidget* parent, const char* name, const QString& accessible) {
    auto* tab = new TDDUIButton(parent);
    tab->setObjectName(QLatin1String(name));
    tab->setAccessibleName(accessible);
    tab->SetButtonTab(true);
    return tab;
}
} // namespace

// QT_TRANSLATE_NOOP lets the translation tool collect the filter while it stays a plain string. It
// is translated where used, under the same "TFrm_ZIR_List" context. The ";;" separators split it
// into the dialog's filter entries.
const char* const TFrm_ZIR_List::kPictureFilter = QT_TRANSLATE_NOOP(
    "TFrm_ZIR_List",
    "所有支持的图片文件 (*.png *.jpg *.jpe *.jpeg *.jfif *.bmp *.dib *.gif);;PNG (*.png);;"
    "JPG (*.jpg *.jpe *.jpeg *.jfif);;BMP (*.bmp *.dib);;GIF (*.gif)");

// The window has no parent, so it is top-level. All child controls are created before FormCreate,
// which sets up and places every one of them.
TFrm_ZIR_List::TFrm_ZIR_List(TFrm_ZIR_Colors* colors) : QWidget(nullptr), FColors(colors) {
    setObjectName(QStringLiteral("TFrm_ZIR_List"));
    DDFrm_Main = new TDDUIForm(this);
    DDBtn_Settings = new TDDUIButton(this);
    DDBtn_FeedBack = new TDDUIButton(this);
    DDImg_OEM = new TDDUIImage(this);
    DDBtn_Tab_WP =
        TopTab(this, "DDBtn_Tab_WP", QCoreApplication::translate("TFrm_ZIR_List", "壁纸库"));
    DDBtn_Tab_User =
        TopTab(this, "DDBtn_Tab_User", QCoreApplication::translate("TFrm_ZIR_List", "我的壁纸"));
    DDBtn_Tab_OEM =
        TopTab(this, "DDBtn_Tab_OEM", QCoreApplication::translate("TFrm_ZIR_List", "合作频道"));
    DDBk_Main = new TDDuiBook(this);
    DDPg_WPList = DDBk_Main->AddPage(QStringLiteral("DDPg_WPList"));
    DDPg_Viewer = DDBk_Main->AddPage(QStringLiteral("DDPg_Viewer"));
    DDBk_WPList = new TDDuiBook(DDPg_WPList);
    DDPg_Dl = DDBk_WPList->AddPage(QStringLiteral("DDPg_Dl"));
    DDPg_Local = DDBk_WPList->AddPage(QStringLiteral("DDPg_Local"));
    DDPg_OEM = DDBk_WPList->AddPage(QStringLiteral("DDPg_OEM"));
    DDPnl_Dl = new TDDUIPanel(DDPg_Dl);
    DDBtn_CNew = new TDDUIButton(DDPnl_Dl);
    DDEdt_Dl = new TDDUIEdit(DDPnl_Dl);
    DDLbl_ListHead = new TDDUILabel(DDPg_Dl);
    DDPnl_Local = new TDDUIPanel(DDPg_Local);
    DDBtn_Tab_AllWP = new TDDUIButton(DDPnl_Local);
    DDBtn_Tab_FavWP = new TDDUIButton(DDPnl_Local);
    DDBtn_Tab_History = new TDDUIButton(DDPnl_Local);
    DDBtn_Tab_Head = new TDDUIButton(DDPnl_Local);
    DDPnl_OEM_Top = new TDDUIPanel(DDPg_OEM);
    DDLbl_OEM_Warnning = new TDDUILabel(DDPnl_OEM_Top);
    DDPnl_WP_Bottom = new TDDUIPanel(DDPg_WPList);
    DDChk_AutoChange = new TDDUICheckBox(DDPnl_WP_Bottom);
    DDMnBtn_AutoTime = new TDDUIMenuButton(DDPnl_WP_Bottom);
    DDLbl_AutoTip = new TDDUILabel(DDPnl_WP_Bottom);
    DDLbl_Ads = new TDDUILabel(DDPnl_WP_Bottom);
    DDBtn_LocalWP = new TDDUIButton(DDPnl_WP_Bottom);
    DDPM_AutoTime = new TDDUIPopupMenu(this);
    DDPM_C = new TDDUIPopupMenu(this);
    // Stay null until CreateListBoxes makes the list boxes.
    wpPrevLst = nullptr;
    wpLocalLst = nullptr;

    // Opens the dialog non-modally. done runs only through fileSelected, so a cancel calls
    // nothing. WA_DeleteOnClose frees the dialog, and because the connection's context is the
    // dialog, the lambda goes with it.
    ChoosePictureFile = [](QWidget* parent, std::function<void(const QString&)> done) {
        // Qt's dialog, or the desktop's own chooser where the platform theme
        // offers one; it starts in the user's pictures folder.
        const QString pictures = PicturesDir();
        auto* dialog =
            new QFileDialog(parent, tr("选择一张图片作为壁纸"),
                            QFileInfo::exists(pictures) ? pictures : QDir::homePath(),
                            QCoreApplication::translate("TFrm_ZIR_List", kPictureFilter));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setOption(QFileDialog::ReadOnly);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [done = std::move(done)](const QString& file) { done(file); });
        // Centred over the window: Qt's own guess assumes a frame the
        // frameless main window does not have and opens it above the centre.
        PlaceCentred(*dialog, parent->window()->geometry().center());
        dialog->open();
    };
    // FAutoChange and FViewerPage do not exist yet while FormCreate runs. LayOutWindow checks
    // FViewerPage against null, and the queued start-up task tests RefreshAutoChangeControls only
    // when it runs.
    FormCreate();
    // The viewer page and the automatic-change controls, built beside the
    // window; the start-up task that refreshes the controls is still queued.
    FAutoChange = new TAutoChangeControls(*this);
    // The viewer page takes its list names from the controls, so FAutoChange must be built first.
    FViewerPage = new TViewerPage(*this, [this](qint32 id, const QString& text) {
        return FAutoChange->GetListDisplayName(id, text);
    });
    // These function members route the window's calls to the page and controls; each caller tests
    // the member before calling.
    OpenViewerPage = [this](const TWP_UnitPtr& record) { FViewerPage->Open(record); };
    ViewerChange = [this](int step) { FViewerPage->ViewerChange(step); };
    RefreshAutoChangeControls = [this] { FAutoChange->RefreshAutoChangeControls(); };
    FollowAutoChange = [this](const TWP_List& list) { FAutoChange->FollowAutoChange(list); };
}

TFrm_ZIR_List::~TFrm_ZIR_List() {
    // Hidden while it is still whole: hiding moves the focus out of the
    // search edit, whose handlers are this window's. QWidget's destructor
    // would hide it only once this part of it is gone.
    hide();
    // FormDestroy: the list boxes go before the lists they show.
    AddViewingTime();
    // Each list box is deleted through its widget, while FPrevList and FLocalList are still held
    // by the window.
    delete wpPrevLst->Widget();
    delete wpLocalLst->Widget();
    wpPrevLst = nullptr;
    wpLocalLst = nullptr;
    ActiveListBox = nullptr;
}

// Takes a null pop-up without wiring. A pop-up's swatch click goes to DDLVItemClick; setting the
// handler again replaces the earlier one on that pop-up.
void TFrm_ZIR_List::SetColors(TFrm_ZIR_Colors* colors) {
    FColors = colors;
    if (FColors != nullptr) {
        FColors->DDLV->OnItemClick = [this](TDDUIListView*, TDDUIListItem* item) {
            DDLVItemClick(item);
        };
    }
}

void TFrm_ZIR_List::FormCreate() {
    // 1. Caption; the viewer picture belongs to the viewer page.
    setWindowTitle(QStringLiteral("Zarvelo"));
    setAccessibleName(QStringLiteral("Zarvelo"));
    // 2. Resizable and maximisable from the smallest size on.
    DDFrm_Main->SupportReSize = true;
    // The first size is also the smallest size.
    setMinimumSize(kWindowSize);
    resize(kWindowSize);
    // 3. The interval controls stay hidden until the automatic change is on.
    DDMnBtn_AutoTime->hide();
    DDLbl_AutoTip->hide();
    // 4.
    FRemote = WindowRemoteValues();
    LoadWindowSkin();
    CreateNotice();
    // 5, 6.
    CreateListBoxes();
    SetColors(FColors);
    // 7. The category list arrives from a worker; the bar is built then.
    FetchCategories();
    // 8. "推荐" as if clicked: the load is queued and runs after FormCreate.
    DDBtn_CTopClick(DDBtn_CNew);
    // 9. The category bar: "推荐" and "颜色" now, the categories on arrival.
    BuildCategoryBar();
    // 10. Promotion link and search hint, again whenever the server values
    // change (they may arrive after the window was made).
    DDEdt_Dl->SetText(SearchHintText());
    ApplyRemoteValues(FRemote);
    // The window is the context, so the connection ends with the window.
    connect(&ServerSettingsEvents(), &TServerSettingsEvents::changed, this,
            [this] { ApplyRemoteValues(WindowRemoteValues()); });
    // Runs before the categories arrive, so the order holds only the category buttons that exist
    // now.
    ApplyTabOrder();
    LayOutWindow();
    // 12. The first focus is on the content.
    wpPrevLst->Widget()->setFocus();
    ActiveListBox = wpPrevLst;
    // 13. The start-up task, queued behind the first list start.
    PostToGui(this, [this] {
        if (RefreshAutoChangeControls) {
            RefreshAutoChangeControls();
        }
        DDFrm_Main->Redraw();
    });
}

// Places the controls for the first size kWindowSize; LayOutWindow re-places the size-dependent
// ones for the real size.
void TFrm_ZIR_List::LoadWindowSkin() {
    ApplySkinToolTips();
    // The main book lies under the caption band, inside the frame's border.
    DDBk_Main->setGeometry(1, kCaptionBand, kWindowSize.width() - 2,
                           kWindowSize.height() - kCaptionBand - 1);
    DDBk_Main->LayoutPages();
    // 1. Cursors of the viewer page are loaded by the viewer page.
    // 2. Category bar and search edit.
    DDBtn_CNew->setObjectName(QStringLiteral("DDBtn_CNew"));
    DDBtn_CNew->LoadPicture(QStringLiteral("Btn_Cates.png"), 3);
    DDBtn_CNew->SetSplit(25, 34);
    DDBtn_CNew->setGeometry(kBarLeft, 3, 53, 30);
    DDBtn_CNew->SetCaption(QCoreApplication::translate("TFrm_ZIR_List", "推荐"));
    DDBtn_CNew->SetButtonTab(true);
    DDBtn_CNew->SetSelected(true);
    DDBtn_CNew->setCursor(Qt::PointingHandCursor);
    DDBtn_CNew->OnClick = [this](TDDUIWidget* s) { DDBtn_CTopClick(s); };
    DDBtn_CNew->OnMouseEnter = [this](TDDUIWidget* s) { DDBtn_CTopMouseEnter(s); };
    DDBtn_CNew->OnMouseLeave = [this](TDDUIWidget* s) { DDBtn_CTopMouseLeave(s); };
    DDEdt_Dl->setObjectName(QStringLiteral("DDEdt_Dl"));
    DDEdt_Dl->SetSelColor(Qt::yellow);
    DDEdt_Dl->SetBoxoffset(3);
    DDEdt_Dl->SetExtraStateCount(2);
    DDEdt_Dl->SetImgX(3, 6);
    DDEdt_Dl->SetEditStateCount(1);
    DDEdt_Dl->SetOutWidth(2);
    DDEdt_Dl->SetImgEdit(LoadSkinPicture(QStringLiteral("Edt_Bkg.png")));
    DDEdt_Dl->SetImgExtra(LoadSkinPicture(QStringLiteral("Edt_Extra.png")));
    DDEdt_Dl->SetImgInput(LoadSkinPicture(QStringLiteral("Edt_Input.png")));
    DDEdt_Dl->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "找壁纸"));
    DDEdt_Dl->LineEdit()->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "找壁纸"));
    DDEdt_Dl->OnGetFocus = [this](TDDUIWidget*) { DDEdt_DlGetFocus(); };
    DDEdt_Dl->OnLostFocus = [this](TDDUIWidget*) { DDEdt_DlLostFocus(); };
    DDEdt_Dl->OnKeyPress = [this](TDDUIEdit*, QChar& key) { DDEdt_DlkeyPress(key); };
    DDEdt_Dl->OnBtnExtraClick = [this](TDDUIWidget*) { DDEdt_DlBtnExtraClick(); };

    // 5. The books draw nothing of their own.
    // 6. Bottom panel.
    DDBtn_LocalWP->setObjectName(QStringLiteral("DDBtn_LocalWP"));
    DDBtn_LocalWP->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "本地壁纸"));
    DDBtn_LocalWP->LoadPicture(QStringLiteral("Btn_LocalWP.png"), 2);
    DDBtn_LocalWP->SetAutoSize(true);
    DDBtn_LocalWP->OnClick = [this](TDDUIWidget*) { DDBtn_LocalWPClick(); };
    DDChk_AutoChange->setObjectName(QStringLiteral("DDChk_AutoChange"));
    DDChk_AutoChange->LoadPicture(QStringLiteral("Chk_AutoChange.png"));
    // Size of one state of the check box picture. If the picture is missing and the size is empty,
    // 84 x 18 is used instead.
    const QSize check = StateSize(DDChk_AutoChange->Picture(), TDDUICheckBox::kCheckStateCount);
    DDChk_AutoChange->setGeometry(10, kCheckTop, check.isEmpty() ? 84 : check.width(),
                                  check.isEmpty() ? 18 : check.height());
    DDChk_AutoChange->setAccessibleName(
        QCoreApplication::translate("TFrm_ZIR_List", "自动更换壁纸"));
    DDMnBtn_AutoTime->setObjectName(QStringLiteral("DDMnBtn_AutoTime"));
    DDMnBtn_AutoTime->LoadPicture(QStringLiteral("MnBtn_AutoTime.png"), 1);
    DDMnBtn_AutoTime->SetButtonSplitX(78);
    DDMnBtn_AutoTime->SetImages(nullptr, -1);
    DDMnBtn_AutoTime->SetMargins(2, 2);
    DDMnBtn_AutoTime->SetWholeBtnMode(true);
    DDMnBtn_AutoTime->SetFont(ButtonFonts().FontNormal);
    // right() is the box's last pixel, so right() + 1 + 5 leaves a 5-pixel gap. For example, a box
    // at x 10 and 84 wide ends at 93, so the button starts at 99.
    DDMnBtn_AutoTime->setGeometry(
        QRect(QPoint(DDChk_AutoChange->geometry().right() + 1 + 5, DDChk_AutoChange->y()),
              DDMnBtn_AutoTime->sizeHint()));
    DDLbl_AutoTip->setObjectName(QStringLiteral("DDLbl_AutoTip"));
    const TStateFonts buttonFonts = ButtonFonts();
    DDLbl_AutoTip->SetFonts({buttonFonts.FontNormal, buttonFonts.FontNormal, buttonFonts.FontNormal,
                             buttonFonts.FontDisable, buttonFonts.FontNormal});
    // The tip is 260 pixels wide, 5 pixels after the menu button, at the check box's top and
    // height.
    DDLbl_AutoTip->setGeometry(DDMnBtn_AutoTime->geometry().right() + 1 + 5, DDChk_AutoChange->y(),
                               260, DDChk_AutoChange->height());
    DDLbl_Ads->setObjectName(QStringLiteral("DDLbl_Ads"));
    DDLbl_Ads->SetLinkLook();
    DDLbl_Ads->SetAlignment(Qt::AlignHCenter);
    DDLbl_Ads->OnClick = [this](TDDUIWidget*) { DDLbl_Adsclick(); };
    DDPnl_WP_Bottom->setObjectName(QStringLiteral("DDPnl_WP_Bottom"));
    DDPnl_WP_Bottom->SetColor(Qt::white);
    // For example, an 18-pixel check box gives 18 + 2 * 8 = 34. The panel sits on the page's
    // bottom edge.
    const int bottomHeight = DDChk_AutoChange->height() + 2 * kCheckTop;
    DDPnl_WP_Bottom->setGeometry(0, DDPg_WPList->height() - bottomHeight, DDPg_WPList->width(),
                                 bottomHeight);
    // The list book fills the page between a 5-pixel top gap and the bottom panel.
    DDBk_WPList->setGeometry(0, 5, DDPg_WPList->width(), DDPg_WPList->height() - 5 - bottomHeight);
    DDBk_WPList->LayoutPages();
    // 3. White top panels of the catalogue and partner pages.
    const int panelHeight = DDBtn_CNew->height() + 2 * DDBtn_CNew->y();
    DDPnl_Dl->setGeometry(0, 3, DDPg_Dl->width(), panelHeight);
    DDPnl_OEM_Top->setGeometry(0, 3, DDPg_OEM->width(), panelHeight);
    DDLbl_OEM_Warnning->setObjectName(QStringLiteral("DDLbl_OEM_Warnning"));
    // Right-aligned 5 pixels from the panel's edge and 6 pixels below the category button's top.
    DDEdt_Dl->setGeometry(DDPnl_Dl->width() - kEditWidth - 5, DDBtn_CNew->y() + 6, kEditWidth,
                          kEditHeight);
    // 4. Top tabs, right after each other, in the caption band.
    int left = 40;
    for (TDDUIButton* tab : {DDBtn_Tab_WP, DDBtn_Tab_User, DDBtn_Tab_OEM}) {
        tab->LoadPicture(tab == DDBtn_Tab_WP     ? QStringLiteral("List_Tab_WP.png")
                         : tab == DDBtn_Tab_User ? QStringLiteral("List_Tab_User.png")
                                                 : QStringLiteral("List_Tab_OEM.png"),
                         3);
        tab->SetAutoSize(true);
        tab->move(left, 5);
        left += tab->width();
        tab->OnSelect = [this](TDDUIWidget* s) { DDBtn_Tab_WPSelect(s); };
    }
    DDBtn_Tab_WP->SetSelected(true);
    // Shown only when a partner name and the partner page address are both known.
    DDBtn_Tab_OEM->setVisible(OemTabWanted());
    // 7. Local tabs.
    DDPnl_Local->setObjectName(QStringLiteral("DDPnl_Local"));
    DDPnl_Local->setGeometry(0, DDPnl_Dl->y(), DDPg_Local->width(), DDPnl_Dl->height());
    int tabLeft = kBarLeft;
    const std::array<std::pair<TDDUIButton*, const char*>, 4> localTabs{{
        {DDBtn_Tab_AllWP, "DDBtn_Tab_AllWP"},
        {DDBtn_Tab_FavWP, "DDBtn_Tab_FavWP"},
        {DDBtn_Tab_History, "DDBtn_Tab_History"},
        {DDBtn_Tab_Head, "DDBtn_Tab_Head"},
    }};
    // One picture strip serves all four local tabs.
    const QPixmap localStrip = LoadSkinPicture(QStringLiteral("Local_Tab.png"));
    for (const auto& [tab, name] : localTabs) {
        tab->setObjectName(QLatin1String(name));
        tab->SetPicture(localStrip);
        tab->SetStateCount(3);
        tab->SetFonts(DDBtn_CNew->Fonts());
        tab->SetButtonTab(true);
        tab->setCursor(Qt::PointingHandCursor);
        // Each tab starts twice the category button's width (2 * 53 = 106); FitLocalTabs widens a
        // tab whose caption needs more room.
        tab->setGeometry(tabLeft, DDBtn_CNew->y(), 2 * DDBtn_CNew->width(), DDBtn_CNew->height());
        tabLeft += tab->width();
        tab->OnSelect = [this](TDDUIWidget* s) { DDBtn_Tab_LocalSelect(s); };
    }
    DDBtn_Tab_AllWP->SetCaption(QCoreApplication::translate("TFrm_ZIR_List", "全部"));
    DDBtn_Tab_FavWP->SetCaption(QCoreApplication::translate("TFrm_ZIR_List", "收藏"));
    DDBtn_Tab_History->SetCaption(QCoreApplication::translate("TFrm_ZIR_List", "足迹"));
    DDBtn_Tab_Head->SetCaption(QCoreApplication::translate("TFrm_ZIR_List", "头像"));
    DDBtn_Tab_FavWP->SetGraph(LoadSkinPicture(QStringLiteral("Local_Fav_Logo.png")));
    FitLocalTabs();
    // 8. The interval menu.
    DDPM_AutoTime->Fonts = ButtonFonts();
    DDPM_AutoTime->ImgBkg = LoadSkinPicture(QStringLiteral("PM_Bkg.png"));
    DDPM_AutoTime->ImgLine = LoadSkinPicture(QStringLiteral("PM_Line.png"));
    // 9. Scroll bar skin of both list boxes.
    DDScrbrs1.Load(QStringLiteral("ScrollBar_Back.png"), QStringLiteral("ScrollBar_Slider.png"));
    DDScrbrs1.SliderStateCount = 4;
    DDScrbrs1.SliderSplit = {0, 6, 0, 11};
    DDScrbrs1.TrackStateCount = 1;
    DDScrbrs1.TrackSplit = {3, 1, 6, 2};
    // 10. Frame.
    DDFrm_Main->FormSplit = {8, 30, 95, 172};
    DDFrm_Main->LogoLeftFix = 3;
    DDFrm_Main->LogoTopFix = 5;
    DDFrm_Main->TitleTopFix = 5;
    DDFrm_Main->TitleLeftFix = 0;
    DDFrm_Main->CaptionFont = FrameCaptionFont();
    DDFrm_Main->BtnCaptionStateCount = 2;
    DDFrm_Main->BtnTopFix = 5;
    DDFrm_Main->BtnRightFix = -5;
    DDFrm_Main->ImgClose = QStringLiteral("Btn_Close.png");
    DDFrm_Main->ImgMin = QStringLiteral("Btn_Min.png");
    DDFrm_Main->ImgMax = QStringLiteral("Btn_Max.png");
    DDFrm_Main->ImgRestore = QStringLiteral("Btn_Restore.png");
    DDFrm_Main->ImgFrame = QStringLiteral("Bkg_Frm.png");
    DDFrm_Main->ImgLogo = QStringLiteral("Logo.png");
    DDFrm_Main->FormBtns = WbiMenu | WbiMinimize | WbiMaximize;
    DDFrm_Main->LoadSkin();
    DDFrm_Main->OnMouseMove = [this](TDDUIWidget*, Qt::KeyboardModifiers, int, int) {
        DDFrm_MainDduiFormMouseMove();
    };
    // A mouse move over the catalogue's top panel is handled as a move over the frame.
    DDPnl_Dl->OnMouseMove = DDFrm_Main->OnMouseMove;
    DDFrm_Main->CloseButton()->setAccessibleName(
        QCoreApplication::translate("TFrm_ZIR_List", "关闭"));
    DDFrm_Main->MinButton()->setAccessibleName(
        QCoreApplication::translate("TFrm_ZIR_List", "最小化"));
    // 11. Settings button left of the caption buttons.
    DDBtn_Settings->setObjectName(QStringLiteral("DDBtn_Settings"));
    DDBtn_Settings->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "设置"));
    DDBtn_Settings->LoadPicture(QStringLiteral("Btn_Settings.png"), 2);
    DDBtn_Settings->SetAutoSize(true);
    DDBtn_Settings->OnClick = [this](TDDUIWidget*) { DDBtn_SettingsClick(); };
    // 12. Feedback button left of it (the feedback address is always there).
    DDBtn_FeedBack->setObjectName(QStringLiteral("DDBtn_FeedBack"));
    DDBtn_FeedBack->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "反馈"));
    DDBtn_FeedBack->LoadPicture(QStringLiteral("Btn_FeedBack.png"), 2);
    DDBtn_FeedBack->SetAutoSize(true);
    DDBtn_FeedBack->OnClick = [this](TDDUIWidget*) { DDBtn_FeedBackClick(); };
    // 13. Partner logo from the data folder.
    DDImg_OEM->hide();
    const QString logo = OEMLogo();
    // Only a plain name is used: names containing '/' and the name ".." are refused. A file that
    // is missing or not given leaves the logo hidden.
    if (!logo.isEmpty() && !logo.contains(QLatin1Char('/')) && logo != QLatin1String("..") &&
        QFileInfo::exists(DataDir() + logo)) {
        DDImg_OEM->setAccessibleName(OEMName());
        DDImg_OEM->SetPicture(QPixmap::fromImage(
            ReadBoundedPicture(DataDir() + logo, kWholePictureBound, kPartnerLogoBox)));
        DDImg_OEM->show();
    }
    // The controls of the caption bar lie over the frame.
    for (QWidget* w :
         std::initializer_list<QWidget*>{DDBtn_Settings, DDBtn_FeedBack, DDImg_OEM, DDBtn_Tab_WP,
                                         DDBtn_Tab_User, DDBtn_Tab_OEM}) {
        // Raised so these controls stand above the frame, which is drawn over the whole window.
        w->raise();
    }
    // 14.
    DDFrm_Main->Redraw();
}

// Runs from FormCreate and on every resize, and places everything that depends on the window's
// size.
void TFrm_ZIR_List::LayOutWindow() {
    const int W = width();
    const int H = height();
    // The main book under the caption band, inside the frame's border.
    DDBk_Main->setGeometry(1, kCaptionBand, W - 2, H - kCaptionBand - 1);
    DDBk_Main->LayoutPages();
    // Caption band: settings, feedback and the partner logo left of the
    // caption buttons.
    int captionButtons = 0;
    for (const TDDUIButton* button :
         {DDFrm_Main->CloseButton(), DDFrm_Main->MaxButton(), DDFrm_Main->MinButton()}) {
        // isVisibleTo checks against the frame, so buttons the frame shows are counted even while
        // the window itself is still hidden.
        if (button->isVisibleTo(DDFrm_Main)) {
            captionButtons += DDFrm_Main->CaptionButtonWidth(button);
        }
    }
    // Example: W 900, a 30-pixel button and 90 pixels of caption buttons give 900 - 5 - 30 - 90 -
    // 7 = 768.
    DDBtn_Settings->move(W + DDFrm_Main->BtnRightFix - DDBtn_Settings->width() - captionButtons - 7,
                         DDFrm_Main->BtnTopFix);
    DDBtn_FeedBack->move(DDBtn_Settings->x() - DDBtn_FeedBack->width() - 3, DDFrm_Main->BtnTopFix);
    DDImg_OEM->move(DDBtn_FeedBack->x() - DDImg_OEM->width() - 3, 5);
    // Bottom panel: the automatic-change controls on the left, "本地壁纸" on
    // the right, the promotion link centred in the room between them.
    const int pageWidth = DDPg_WPList->width();
    const int bottomHeight = DDPnl_WP_Bottom->height();
    // The panel keeps the height set in LoadWindowSkin and only moves to the page's new bottom
    // edge.
    DDPnl_WP_Bottom->setGeometry(0, DDPg_WPList->height() - bottomHeight, pageWidth, bottomHeight);
    DDBtn_LocalWP->move(pageWidth - DDBtn_LocalWP->width() - 10,
                        (bottomHeight - DDBtn_LocalWP->height()) / 2);
    // The link gets the room between the tip plus 10 and the local button minus 10, at most 300
    // pixels, and is centred on the page but held inside that room. For example: page 898, room
    // 430 to 780, so the width is 300; the centre position 449 - 150 = 299 is held to at least
    // 430.
    const int adsLeft = DDLbl_AutoTip->geometry().right() + 1 + 10;
    const int adsRight = DDBtn_LocalWP->x() - 10;
    const int adsWidth = std::clamp(adsRight - adsLeft, 0, 300);
    DDLbl_Ads->setGeometry(std::clamp(pageWidth / 2 - adsWidth / 2, adsLeft, adsRight - adsWidth),
                           DDChk_AutoChange->y(), adsWidth, DDChk_AutoChange->height());
    // The book of list pages and their top panels.
    DDBk_WPList->setGeometry(0, 5, pageWidth, DDPg_WPList->height() - 5 - bottomHeight);
    DDBk_WPList->LayoutPages();
    DDPnl_Dl->setGeometry(0, 3, DDPg_Dl->width(), DDPnl_Dl->height());
    DDPnl_OEM_Top->setGeometry(0, 3, DDPg_OEM->width(), DDPnl_OEM_Top->height());
    DDLbl_OEM_Warnning->setGeometry(kBarLeft, 0, DDPnl_OEM_Top->width() - 2 * kBarLeft,
                                    DDPnl_OEM_Top->height());
    DDEdt_Dl->move(DDPnl_Dl->width() - kEditWidth - 5, DDEdt_Dl->y());
    DDPnl_Local->setGeometry(0, DDPnl_Dl->y(), DDPg_Local->width(), DDPnl_Dl->height());
    // The list boxes fill the rest of their pages; the heading takes the
    // first line of the catalogue list's room.
    const int top = DDPnl_Dl->y() + DDBtn_CNew->geometry().bottom() + 1 + 5;
    const QRect listRect(0, top, DDPg_Dl->width(), DDPg_Dl->height() - top);
    DDLbl_ListHead->setGeometry(kBarLeft + 10, top, DDPg_Dl->width() - 2 * (kBarLeft + 10),
                                kHeadingHeight);
    // The catalogue list starts below the heading line; the local list has no heading and takes
    // the whole rectangle.
    wpPrevLst->Widget()->setGeometry(listRect.adjusted(0, kHeadingHeight, 0, 0));
    wpLocalLst->Widget()->setGeometry(listRect);
    if (DDNotice != nullptr) {
        // Converts the bottom panel's top into window coordinates by adding the book's and page's
        // offsets, then keeps the notice 6 pixels above it.
        DDNotice->SetBottom(DDBk_Main->y() + DDPg_WPList->y() + DDPnl_WP_Bottom->y() - 6);
    }
    if (FViewerPage != nullptr) {
        FViewerPage->Resized();
    }
}

void TFrm_ZIR_List::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutWindow();
}

// An empty file keeps the earlier PlacementFile. A stored normal rectangle is fitted to the
// screens' available areas with the minimum size. With nothing stored, the window is centred at
// its current size. Without a primary screen, it is left where it is.
void TFrm_ZIR_List::ShowPlaced(const QString& file) {
    if (!file.isEmpty()) {
        PlacementFile = file;
    }
    const QString path = PlacementFile.isEmpty() ? DefaultWindowPlacementFile() : PlacementFile;
    const std::optional<TWindowPlacement> stored = ReadWindowPlacement(path);
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (stored && primary != nullptr) {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.push_back(screen->availableGeometry());
        }
        setGeometry(
            PlaceOnScreens(stored->Normal, minimumSize(), screens, primary->availableGeometry()));
    } else if (primary != nullptr) {
        // A first start: centred on the primary screen.
        QRect centred(QPoint(), size());
        centred.moveCenter(primary->availableGeometry().center());
        move(centred.topLeft());
    }
    // The normal geometry is set first, so un-maximising later returns the window to it.
    if (stored && stored->Maximized) {
        showMaximized();
    } else {
        show();
    }
}

void TFrm_ZIR_List::CreateListBoxes() {
    // The window and the list box share the list object through shared_ptr.
    FPrevList = std::make_shared<TWP_List>();
    wpPrevLst = MakeWPListBox(DDPg_Dl, FPrevList);
    QWidget* prev = wpPrevLst->Widget();
    prev->setObjectName(QStringLiteral("wpPrevLst"));
    prev->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "壁纸库"));
    // The heading over the list; LayOutWindow places both.
    DDLbl_ListHead->setObjectName(QStringLiteral("DDLbl_ListHead"));
    DDLbl_ListHead->SetFonts(ButtonFonts());
    wpPrevLst->SetItemHeight(kPageHeight);
    wpPrevLst->SetVerScrollRes(DDScrbrs1);
    wpPrevLst->OnListChange = [this](TWPListBoxSeam* s, qint32 id, const QString& tag) {
        PrevListChange(s, id, tag);
    };
    wpPrevLst->OnHotBtnClick = [this](TWPListBoxSeam* s, const THotClick& c) {
        ListHotBtnClick(s, c);
    };
    // Only the first page (index 0) counts, and only before the statistics page has been started;
    // the repaint shows the change at once.
    wpPrevLst->OnPageLoaded = [this](TWPListBoxSeam* s, int index) {
        if (index == 0 && !FStatisticsLoaded) {
            FFirstPageLoaded = true;
            s->Widget()->update();
        }
    };
    wpPrevLst->SetPicError(LoadSkinPicture(QStringLiteral("Tips_NoneFound.png")));
    prev->installEventFilter(this);
    // The unreachable state is a child of the catalogue list widget, and its retry goes to
    // RetryServer.
    DDUnreachable = new TUnreachableState(prev);
    connect(DDUnreachable, &TUnreachableState::retry, this, [this] { RetryServer(); });

    FLocalList = std::make_shared<TWP_List>();
    // Marks this list as the local one, which the automatic-change controls compare by id only.
    FLocalList->SetIsLocal(true);
    wpLocalLst = MakeWPListBox(DDPg_Local, FLocalList);
    QWidget* local = wpLocalLst->Widget();
    local->setObjectName(QStringLiteral("wpLocalLst"));
    local->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "我的壁纸"));
    wpLocalLst->SetItemHeight(kPageHeight);
    wpLocalLst->SetVerScrollRes(DDScrbrs1);
    wpLocalLst->OnListChange = [this](TWPListBoxSeam* s, qint32 id, const QString& tag) {
        LocalListChange(s, id, tag);
    };
    wpLocalLst->OnHotBtnClick = [this](TWPListBoxSeam* s, const THotClick& c) {
        ListHotBtnClick(s, c);
    };
    wpLocalLst->SetPicError(LoadSkinPicture(QStringLiteral("Tips_NoneAll.png")));
}

// The fixed chain goes from the top tabs through the caption and category bar into the catalogue
// page, then the local page and the bottom panel. Null entries (such as controls not built yet)
// are erased before pairing, so [a, null, b] becomes one pair, a to b.
void TFrm_ZIR_List::ApplyTabOrder() {
    std::vector<QWidget*> order{
        DDBtn_Tab_WP,   DDBtn_Tab_User,          DDBtn_Tab_OEM,           DDBtn_FeedBack,
        DDBtn_Settings, DDFrm_Main->MinButton(), DDFrm_Main->MaxButton(), DDFrm_Main->CloseButton(),
        DDBtn_CNew};
    order.insert(order.end(), FCategoryButtons.begin(), FCategoryButtons.end());
    order.insert(order.end(), {DDBtn_CColor, DDEdt_Dl, wpPrevLst->Widget(),
                               DDUnreachable->DDBtn_Retry, DDBtn_Tab_AllWP, DDBtn_Tab_FavWP,
                               DDBtn_Tab_History, DDBtn_Tab_Head, wpLocalLst->Widget(),
                               DDChk_AutoChange, DDMnBtn_AutoTime, DDLbl_Ads, DDBtn_LocalWP});
    std::erase(order, nullptr);
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TFrm_ZIR_List::ApplyRemoteValues(const TWindowRemoteValues& values) {
    // Taken from the old values before they are replaced, so the edit's text can be compared with
    // the hint it showed.
    const QString oldHint = SearchHintText();
    FRemote = values;
    DDLbl_Ads->SetCaption(OneLineText(FRemote.activityText));
    DDLbl_Ads->setVisible(FRemote.isActivity);
    // The hint is replaced only while the edit is unfocused and still shows the old hint, so typed
    // text survives new server values.
    if (!DDEdt_Dl->LineEdit()->hasFocus() && DDEdt_Dl->Text() == oldHint) {
        DDEdt_Dl->SetText(SearchHintText());
    }
    // The partner tab's visibility changes only while the list pages are shown; on the viewer page
    // it is left alone.
    if (DDBk_Main->ActivePageIndex() == 0) {
        DDBtn_Tab_OEM->setVisible(OemTabWanted());
    }
}

bool TFrm_ZIR_List::OemTabWanted() const {
    return !OEMName().isEmpty() && !FRemote.OEM_Url_Big.isEmpty();
}

QString TFrm_ZIR_List::SearchHintText() const {
    return FRemote.isSearchActivity ? OneLineText(FRemote.searchactivityText)
                                    : QCoreApplication::translate("TFrm_ZIR_List", "找壁纸");
}

void TFrm_ZIR_List::StartStatisticsPage() {
    // The flag is set before the checks, so the page is tried at most once, even when it is not
    // configured or there is no loader.
    if (FStatisticsLoaded) {
        return;
    }
    FStatisticsLoaded = true;
    if (!StatisticsPageWanted()) {
        platform::DebugLog(QStringLiteral("statistics page not configured ([Servers] StatsPage)"));
        return;
    }
    // With partner name A and setup info B, the query becomes "oem=A&B", each part URL-encoded.
    QString query;
    if (!OEMName().isEmpty()) {
        query = QStringLiteral("oem=") + EncodeURL(OEMName());
    }
    if (!SetupInfo().isEmpty()) {
        query += QLatin1Char('&') + EncodeURL(SetupInfo());
    }
    const QString url = AddUrlParams(ConfigServer() + QStringLiteral("/tj/app.html"), query);
    if (WindowPopupLinks().LoadStatisticsPage) {
        WindowPopupLinks().LoadStatisticsPage(url);
    } else {
        platform::DebugLog(QStringLiteral("statistics page not loaded (no browser): ") + url);
    }
}

// Handler shared by the three top tabs. Every selection closes the hint bubble. A non-partner tab
// hides the partner window and lets the frame be dragged. The partner tab forbids dragging,
// because its window stands at a fixed screen point beside the panel.
void TFrm_ZIR_List::DDBtn_Tab_WPSelect(TDDUIWidget* Sender) {
    TWindowPopupLinks& links = WindowPopupLinks();
    if (links.CloseHintBubble) {
        links.CloseHintBubble();
    }
    if (Sender != DDBtn_Tab_OEM) {
        if (links.HidePartnerWindow) {
            links.HidePartnerWindow();
        }
        DDFrm_Main->CanMove = true;
        DDFrm_Main->CanMoveAny = true;
    }
    if (Sender == DDBtn_Tab_WP) {
        ActiveListBox = wpPrevLst;
        // FollowAutoChange runs only on a real page switch, so selecting the tab already shown
        // tells the controls nothing.
        if (DDBk_WPList->ActivePageIndex() != 0) {
            DDBk_WPList->SetActivePageIndex(0);
            if (FollowAutoChange) {
                FollowAutoChange(*FPrevList);
            }
        }
    } else if (Sender == DDBtn_Tab_User) {
        ActiveListBox = wpLocalLst;
        if (DDBk_WPList->ActivePageIndex() != 1) {
            DDBk_WPList->SetActivePageIndex(1);
            bool rerun = false;
            // The first selected tab among head, history and favourites, in that order, is
            // selected again, which reloads its list. With none selected, "all" is chosen.
            for (TDDUIButton* tab : {DDBtn_Tab_Head, DDBtn_Tab_History, DDBtn_Tab_FavWP}) {
                if (tab->Selected()) {
                    DDBtn_Tab_LocalSelect(tab);
                    rerun = true;
                    break;
                }
            }
            if (!rerun) {
                DDBtn_Tab_AllWP->SetSelected(true);
                DDBtn_Tab_LocalSelect(DDBtn_Tab_AllWP);
            }
            if (FollowAutoChange) {
                FollowAutoChange(*FLocalList);
            }
        }
    } else if (Sender == DDBtn_Tab_OEM && DDBk_WPList->ActivePageIndex() != 2) {
        DDBk_WPList->SetActivePageIndex(2);
        DDLbl_OEM_Warnning->SetCaption(
            QCoreApplication::translate("TFrm_ZIR_List", "以下内容由 %1 提供，不代表 %2 观点")
                .arg(OneLineText(OEMChannelName()), QStringLiteral("Zarvelo")));
        DDFrm_Main->CanMove = false;
        DDFrm_Main->CanMoveAny = false;
        if (links.ShowPartnerWindow) {
            // The partner window is placed 3 pixels right of the panel's left edge and 3 pixels
            // below it, at 890 x 540.
            const QPoint at = DDPnl_OEM_Top->mapToGlobal(QPoint(3, DDPnl_OEM_Top->height() + 3));
            links.ShowPartnerWindow(at, QSize(890, 540), FRemote.OEM_Url_Big);
        }
    }
    // A click leaves the keyboard in the content the tab shows; a tab taken
    // with the keyboard keeps the focus.
    if (QApplication::focusWidget() != Sender) {
        // The partner tab keeps the focus itself; the other tabs pass it to the active list box's
        // widget.
        QWidget* content = Sender == DDBtn_Tab_OEM    ? static_cast<QWidget*>(DDBtn_Tab_OEM)
                           : ActiveListBox != nullptr ? ActiveListBox->Widget()
                                                      : nullptr;
        if (content != nullptr) {
            content->setFocus(Qt::OtherFocusReason);
        }
    }
}

void TFrm_ZIR_List::LocalListChange(TWPListBoxSeam* Sender, qint32 /*AClassId*/,
                                    const QString& /*AListTag*/) {
    ActiveListBox = Sender;
    // The list counts as loaded only with no error and at least one item; FavouriteChanged and
    // HistoryChanged clear this again until the reload reports.
    FLocalLoadedOk = FLocalList->Errno() == 0 && FLocalList->Count() > 0;
    Q_EMIT listShown(false, FLocalList->ListCID(), FLocalList->ListTags(), FLocalLoadedOk);
    ShowLocalCounts();
    const TSet_Info& settings = Settings();
    const TSet_Auto* first = settings.Items(0);
    // Ticked here only when the change is on and the first stored entry's id equals the local
    // list's id.
    DDChk_AutoChange->SetChecked(settings.AutoChange() && first != nullptr &&
                                 first->id() == FLocalList->ListCID());
}

// Captions carrying counts can be wider, so the tabs are fitted again afterwards.
void TFrm_ZIR_List::ShowLocalCountCaptions(const TLocalCounts& counts) {
    DDBtn_Tab_FavWP->SetCaption(FavTabCaption(counts.favourites));
    DDBtn_Tab_History->SetCaption(HistoryTabCaption(counts.history));
    DDBtn_Tab_Head->SetCaption(HeadTabCaption(counts.avatars));
    DDBtn_Tab_AllWP->SetCaption(AllTabCaption(counts.all));
    FitLocalTabs();
}

void TFrm_ZIR_List::FitLocalTabs() {
    // Two category slots each, wider where a caption with its count needs it.
    int left = kBarLeft;
    for (TDDUIButton* tab : {DDBtn_Tab_AllWP, DDBtn_Tab_FavWP, DDBtn_Tab_History, DDBtn_Tab_Head}) {
        // Each tab is at least two category slots wide (2 * 53 = 106). For example, a caption
        // needing 120 pixels widens the tab to 120, and the next tab starts 120 further on.
        tab->setGeometry(left, tab->y(), std::max(2 * DDBtn_CNew->width(), tab->FittingWidth()),
                         tab->height());
        left += tab->width();
    }
}

void TFrm_ZIR_List::ShowLocalCounts() {
    // Every call bumps the generation. A result from an older call is dropped: if call 5 answers
    // after call 6 has started, 5 != 6 and its counts are not shown.
    const quint64 generation = ++FCountsGeneration;
    // The counts are read on a worker; the second function handles the result back on the window.
    RunOnWorker<TLocalCounts>(
        this, [] { return ReadLocalCounts(); },
        [this, generation](TLocalCounts counts) {
            if (generation != FCountsGeneration) {
                return;
            }
            ShowLocalCountCaptions(counts);
            Q_EMIT localCountsShown();
        });
}

bool TFrm_ZIR_List::FormMouseWheel(int delta) {
    // On the viewer page the wheel steps through pictures: turning away from the user (delta > 0)
    // goes back one, and turning toward the user goes forward one.
    if (DDBk_Main->ActivePageIndex() != 0) {
        if (ViewerChange) {
            ViewerChange(delta > 0 ? -1 : 1);
        }
        return true;
    }
    if (ActiveListBox != nullptr) {
        QWidget* box = ActiveListBox->Widget();
        QWidget* focus = QApplication::focusWidget();
        // Focus moves to the active list box unless the box or one of its direct children already
        // has it.
        if (!box->hasFocus() && (focus == nullptr || focus->parentWidget() != box)) {
            box->setFocus(Qt::MouseFocusReason);
        }
    }
    // The wheel event counts as handled in every case.
    return true;
}

void TFrm_ZIR_List::wheelEvent(QWheelEvent* event) {
    event->setAccepted(FormMouseWheel(event->angleDelta().y()));
}

void TFrm_ZIR_List::DDBtn_LocalWPClick() {
    if (!ChoosePictureFile) {
        return;
    }
    // The dialog is non-modal, so the window may be gone when a file is chosen; the guarded
    // pointer turns that case into a return.
    QPointer<TFrm_ZIR_List> self(this);
    ChoosePictureFile(this, [self](const QString& file) {
        if (self == nullptr || file.isEmpty()) {
            return;
        }
        // The announcement follows only when the desktop took the picture.
        auto* events = WallpaperEvents::instance();
        // The shared connection lets the handler disconnect itself after the first announcement
        // for this file; announcements for other files pass by. The window is the context, so the
        // connection also ends with the window.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(events, &WallpaperEvents::fileApplied, self,
                                       [self, file, connection](const QString& applied, bool took) {
                                           if (applied != file) {
                                               return;
                                           }
                                           QObject::disconnect(*connection);
                                           if (took) {
                                               // The suite is told only when the desktop took the
                                               // picture; the notice is shown in both cases.
                                               NotifySuite(snWallpaperChanged, -1, 0);
                                           }
                                           self->LocalPictureNotice(took);
                                       });
        // Connected before the picture is set, so an announcement made at once is not missed.
        SetPictureFileAsWallpaper(file);
    });
}

void TFrm_ZIR_List::DDLbl_Adsclick() {
    if (!FRemote.activityUrl.isEmpty()) {
        OpenInBrowser(FRemote.activityUrl);
    }
}

void TFrm_ZIR_List::DDBtn_SettingsClick() {
    // The settings open at the centre of the window's frame.
    SendOpenSet(frameGeometry().center());
}

void TFrm_ZIR_List::DDBtn_FeedBackClick() {
    SendOpenFeedback();
}

void TFrm_ZIR_List::FormDeactivate() {
    AddViewingTime();
}

// Reloads only when the local list box is the active one and shows history, favourites or all
// pictures; other lists are left unchanged.
void TFrm_ZIR_List::FavouriteChanged(qint64 /*id*/) {
    // A favourite removed elsewhere must leave the favourites list on show as
    // well as the history list (which shows the favourite marks).
    if (ActiveListBox == wpLocalLst &&
        (FLocalList->ListCID() == cidHistory || FLocalList->ListCID() == cidFavourites ||
         FLocalList->ListCID() == cidLocalAll)) {
        FLocalLoadedOk = false;
        wpLocalLst->RefreshList();
    }
}

void TFrm_ZIR_List::HistoryChanged(qint64 /*id*/) {
    // Any list on the local page is reloaded, since the local list box is the active one.
    if (ActiveListBox == wpLocalLst) {
        FLocalLoadedOk = false;
        wpLocalLst->RefreshList();
    }
}

void TFrm_ZIR_List::SettingsChanged() {
    if (RefreshAutoChangeControls) {
        RefreshAutoChangeControls();
    }
}

void TFrm_ZIR_List::RestoreToFront() {
    // The window is shown first, then un-minimised, then brought forward and given activation.
    if (!isVisible()) {
        show();
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    platform::DebugLog(QStringLiteral("main window restored"));
}

void TFrm_ZIR_List::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Each loss of activation adds viewing time; the destructor adds it once more.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        FormDeactivate();
    }
}

void TFrm_ZIR_List::moveEvent(QMoveEvent* event) {
    // The information pop-up stands on the screen beside the viewer page's
    // info button: it goes as soon as the window starts to move instead of
    // staying behind.
    if (FViewerPage != nullptr) {
        FViewerPage->ShowInfoPopup(false);
    }
    QWidget::moveEvent(event);
}

void TFrm_ZIR_List::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Only an accepted close writes the placement and hides the pop-ups. A maximised window stores
    // its normal geometry with the flag, which ShowPlaced restores and then maximises.
    if (event->isAccepted()) {
        const bool maximized = isMaximized();
        WriteWindowPlacement(PlacementFile.isEmpty() ? DefaultWindowPlacementFile() : PlacementFile,
                             {maximized ? normalGeometry() : geometry(), maximized});
        DDPM_C->CloseMenu();
        if (FColors != nullptr) {
            FColors->hide();
        }
        Q_EMIT closed();
    }
}

void TFrm_ZIR_List::keyPressEvent(QKeyEvent* event) {
    // Escape closes the category menu and colour pop-up and is consumed, so it goes no further.
    if (event->key() == Qt::Key_Escape) {
        DDPM_C->CloseMenu();
        FCategoryMenuEntered = false;
        if (FColors != nullptr) {
            FColors->hide();
        }
        event->accept();
        return;
    }
    // An unmodified key that MenuKey takes is consumed; anything else goes to QWidget.
    if (event->modifiers() == Qt::NoModifier && MenuKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zarvelo
