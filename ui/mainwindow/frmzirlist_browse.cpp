// Catalogue browsing of the main window: the category bar and its menus, the
// colour pop-up, the search edit, the local tabs, the clicks on cells and
// hover tools, and the viewing statistics of the categories.

#include "ui/mainwindow/frmzirlist.h"

#include "catalogue/catalogueurls.h"
#include "net/urltext.h"
#include "platform/debuglog.h"
#include "platform/webaddress.h"
#include "ui/mainwindow/autochangecontrols.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/listheading.h"
#include "ui/mainwindow/unreachablestate.h"
#include "ui/mainwindow/windowworker.h"
#include "wallpaper/changewp.h"
#include "wallpaper/savewp.h"
#include "wallpaper/wpfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QThreadPool>

#include <algorithm>

namespace zarvelo {

namespace {
// Slots count button widths to the right of DDBtn_CNew, which is slot 0. Category i sits in slot i
// + 1, so categories 0 to 9 take slots 1 to 10, then the more button takes 11 and the colour
// button 12.
constexpr int kMoreSlot = 11;
constexpr int kColourSlot = 12;
// The tags of the two non-category buttons are negative. CategoryOfButton accepts only 0 to
// Count() - 1 and DDBtn_CTopClick acts only on tags >= 0, so both skip these buttons.
constexpr qint64 kMoreTag = -10;
constexpr qint64 kColourTag = -12;
constexpr int kMenuTextWidth = 240;

// Reads the "Tag" dynamic property that MakeCategoryButton stores on each bar button.
qint64 TagOf(const QObject* button) {
    return button->property("Tag").toLongLong();
}

// Milliseconds since the first call, because the static timer starts on first use. Values are only
// meaningful as differences, such as the start and end of a viewing span.
qint64 TickCount() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

// Fetches the category list on a worker and hands it to BuildCategoryBar. The FFetchingCategories
// flag stops a second fetch while one is running. The flag is cleared first in the completion
// lambda, so an empty or failed result lets a later StartPrevList or RetryServer fetch again.
void TFrm_ZIR_List::FetchCategories() {
    if (FFetchingCategories) {
        return;
    }
    FFetchingCategories = true;
    RunOnWorker<std::shared_ptr<TWP_Cate>>(
        this, [] { return std::make_shared<TWP_Cate>(CatalogueUrl(UrlCategory)); },
        [this](std::shared_ptr<TWP_Cate> cate) {
            FFetchingCategories = false;
            // A non-empty list already in place wins and the new result is dropped; a null or
            // empty list is replaced.
            if (FCategories != nullptr && FCategories->Count() > 0) {
                return;
            }
            FCategories = std::move(cate);
            BuildCategoryBar();
        });
}

// Sets up the category pop-up. It copies background, item and line images from DDPM_AutoTime, so
// that menu must already be set up. Moving over an item sets FCategoryMenuEntered, which keeps
// DDBtn_CTopMouseLeave from closing the menu and removes the strip below the bar from
// IsCursorOnCategoryBar.
void TFrm_ZIR_List::CreateCategoryMenu() {
    DDPM_C->setObjectName(QStringLiteral("DDPM_C"));
    DDPM_C->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_List", "分类"));
    DDPM_C->AssociateHandle = -1;
    DDPM_C->Alpha = 255;
    DDPM_C->AlphaWidth = 8;
    DDPM_C->ImgSplit = {5, 10, 8, 11};
    DDPM_C->ItemSplit = {6, 0, 8, 0};
    DDPM_C->ItemHeight = 22;
    DDPM_C->ItemStateCount = 2;
    DDPM_C->MinWidth = 0;
    DDPM_C->MarginText = 2;
    DDPM_C->MarginItemX = 2;
    DDPM_C->MarginItemY = 2;
    DDPM_C->MaxHeight = 299;
    DDPM_C->MaxTextWidth = kMenuTextWidth;
    DDPM_C->ImgBkg = DDPM_AutoTime->ImgBkg;
    DDPM_C->ImgItem = DDPM_AutoTime->ImgItem;
    DDPM_C->ImgLine = DDPM_AutoTime->ImgLine;
    DDPM_C->ImgUpDown = LoadSkinPicture(QStringLiteral("PM_UpDown.png"));
    DDPM_C->Fonts = ButtonFonts();
    DDPM_C->OnMenuMouseLeave = [this](TDDUIPopupMenu*) { CloseCategoryMenu(); };
    DDPM_C->OnItemMouseMove = [this](TDDUIPopupMenu*, TDDUIMenuItem*) {
        FCategoryMenuEntered = true;
    };
}

// Copies the look of DDBtn_CNew onto a new tab button in DDPnl_Dl and places it slot widths to the
// right. For example, with a width of 60, slot 3 lands 180 pixels right of DDBtn_CNew. MenuKey
// relies on these buttons having DDPnl_Dl as parent.
TDDUIButton* TFrm_ZIR_List::MakeCategoryButton(int slot, const QString& name,
                                               const QString& caption, qint64 tag) {
    auto* button = new TDDUIButton(DDPnl_Dl);
    button->setObjectName(name);
    button->setProperty("Tag", tag);
    button->SetPicture(DDBtn_CNew->Picture());
    button->SetStateCount(DDBtn_CNew->StateCount());
    button->SetSplit(DDBtn_CNew->SplitLeft(), DDBtn_CNew->SplitRight());
    button->SetFonts(DDBtn_CNew->Fonts());
    button->setCursor(Qt::PointingHandCursor);
    button->SetButtonTab(true);
    button->SetAutoSize(false);
    button->setGeometry(DDBtn_CNew->x() + slot * DDBtn_CNew->width(), DDBtn_CNew->y(),
                        DDBtn_CNew->width(), DDBtn_CNew->height());
    button->SetCaption(caption);
    button->OnMouseEnter = [this](TDDUIWidget* s) { DDBtn_CTopMouseEnter(s); };
    button->OnMouseLeave = [this](TDDUIWidget* s) { DDBtn_CTopMouseLeave(s); };
    button->show();
    return button;
}

// Works in two phases. The colour button and the menu are created once, whether or not categories
// exist yet. The category buttons are created only once categories are present, so this can run
// early from setup and again from the FetchCategories completion.
void TFrm_ZIR_List::BuildCategoryBar() {
    if (DDBtn_CColor == nullptr) {
        CreateCategoryMenu();
        DDBtn_CColor =
            MakeCategoryButton(kColourSlot, QStringLiteral("DDBtn_CColor"),
                               QCoreApplication::translate("TFrm_ZIR_List", "颜色"), kColourTag);
        DDBtn_CColor->SetGraph(LoadSkinPicture(QStringLiteral("Btn_Color.png")));
        // Wider than its slot where a language's caption needs it (into the
        // gap before the search edit).
        DDBtn_CColor->resize(std::max(DDBtn_CColor->width(), DDBtn_CColor->FittingWidth()),
                             DDBtn_CColor->height());
        // Keyboard and screen readers open the pop-up with a press; a second
        // press takes the highlighted colour.
        DDBtn_CColor->OnClick = [this](TDDUIWidget* s) { MenuButtonPress(s); };
    }
    // Stops when no categories exist or the bar is already built, so repeated calls never add
    // buttons twice.
    if (FCategories == nullptr || !FCategoryButtons.empty()) {
        return;
    }
    const int count = FCategories->Count();
    FCategoryButtons.clear();
    // Makes at most 11 buttons. Indexes 0 to 9 become category buttons. Index 10 exists only with
    // more than ten categories and becomes the more button, whose menu lists categories 10 onward.
    // For example, 14 categories give ten buttons plus more for 10 to 13, while 7 categories give
    // seven buttons and no more button.
    for (int i = 0; i < count && i <= 10; ++i) {
        TDDUIButton* button = nullptr;
        if (i == 10) {
            button =
                MakeCategoryButton(kMoreSlot, QStringLiteral("DDBtn_C10"),
                                   QCoreApplication::translate("TFrm_ZIR_List", "更多"), kMoreTag);
            button->OnClick = [this](TDDUIWidget* s) { MenuButtonPress(s); };
        } else {
            const TCateinfo* cate = FCategories->Items(i);
            button = MakeCategoryButton(i + 1, QStringLiteral("DDBtn_C%1").arg(i),
                                        CategoryCaption(cate->name), i);
            button->setAccessibleName(OneLineText(cate->name));
            button->OnClick = [this](TDDUIWidget* s) { DDBtn_CTopClick(s); };
        }
        FCategoryButtons.push_back(button);
    }
    // Once the bar exists: tab order is set, the shown list's button is selected and the
    // auto-change tip is refreshed. The signal carries the full category count, not the number of
    // buttons.
    ApplyTabOrder();
    SelectCategoryButtonFor(FPrevList->ListCID());
    // The automatic-change tip names categories.
    if (FAutoChange != nullptr) {
        FAutoChange->ShowTip();
    }
    Q_EMIT categoryBarBuilt(count);
}

// Maps a bar button back to its category through its tag. Negative tags and tags past the list
// give nullptr.
const TCateinfo* TFrm_ZIR_List::CategoryOfButton(const TDDUIWidget* button) const {
    if (FCategories == nullptr || button == nullptr) {
        return nullptr;
    }
    const qint64 tag = TagOf(button);
    return tag >= 0 && tag < FCategories->Count() ? FCategories->Items(static_cast<int>(tag))
                                                  : nullptr;
}

// Any box other than wpPrevLst counts as the local list.
bool TFrm_ZIR_List::ListLoadedOk(const TWPListBoxSeam* box) const {
    return box == wpPrevLst ? FPrevLoadedOk : FLocalLoadedOk;
}

// The loaded flag is cleared at once, and only PrevListChange sets it again. The signal is emitted
// immediately while InitList runs later through PostToGui.
void TFrm_ZIR_List::QueueInitList(TWPListBoxSeam* box, qint32 cid, const QString& tags) {
    if (box == wpPrevLst) {
        FPrevLoadedOk = false;
    } else {
        FLocalLoadedOk = false;
    }
    Q_EMIT listStartQueued(cid, tags);
    PostToGui(this, [box, cid, tags] { box->InitList(cid, tags); });
}

// Every preview-list start passes through here. If no categories exist it fetches them, clears the
// album marker, restores the search hint for non-search lists, and lets SkipListStart drop a start
// that matches the shown list.
void TFrm_ZIR_List::StartPrevList(const TListStart& start) {
    if (FCategories == nullptr || FCategories->Count() == 0) {
        FetchCategories();
    }
    // Only ListHotBtnClick sets the album marker, so any other start makes ShowListHeading stop
    // treating the list as an album.
    FAlbumShown.reset();
    // Another list than a search: the search edit shows its hint again.
    if (start.cid != cidSearch && DDEdt_Dl->Text() != SearchHintText()) {
        // Focus leaves the edit before the hint is written back. Otherwise the focused edit would
        // hold hint text that DDEdt_DlBtnExtraClick treats as a keyword, since its empty test
        // ignores the hint only without focus.
        if (DDEdt_Dl->LineEdit()->hasFocus()) {
            wpPrevLst->Widget()->setFocus(Qt::OtherFocusReason);
        }
        DDEdt_Dl->SetText(SearchHintText());
    }
    // A snapshot of the shown list and its loaded flag for SkipListStart to compare with the
    // requested start.
    const TShownList shown{FPrevList->ListCID(), FPrevList->ListTags(), FPrevLoadedOk};
    if (SkipListStart(shown, start)) {
        return;
    }
    if (start.avatar.has_value()) {
        FPrevList->SetIsHead(*start.avatar);
    }
    QueueInitList(wpPrevLst, start.cid, start.tags);
}

// Reloads the shown cid and tags straight through QueueInitList, skipping SkipListStart, so the
// same list really loads again.
void TFrm_ZIR_List::RetryServer() {
    if (FCategories == nullptr || FCategories->Count() == 0) {
        FetchCategories();
    }
    QueueInitList(wpPrevLst, FPrevList->ListCID(), FPrevList->ListTags());
}

// Keyboard or press handling for the colour and more buttons. A press while the pop-up is open
// with a highlighted item clicks that item. Otherwise the pop-up opens as on hover: the colour
// grid highlights its first item, and the menu moves its highlight one step.
void TFrm_ZIR_List::MenuButtonPress(TDDUIWidget* Sender) {
    if (Sender == DDBtn_CColor && FColors != nullptr) {
        if (FColors->isVisible() && FColors->DDLV->HotItem() != nullptr) {
            FColors->DDLV->ClickItem(FColors->DDLV->HotItem());
            return;
        }
        DDBtn_CTopMouseEnter(Sender);
        FColors->KeyboardOpened = true;
        FColors->DDLV->SetHotItem(FColors->DDLV->Items(0));
        return;
    }
    if (DDPM_C->IsShowing() && DDPM_C->HotItem() != nullptr) {
        DDPM_C->ClickItem(DDPM_C->HotItem());
        return;
    }
    DDBtn_CTopMouseEnter(Sender);
    DDPM_C->MoveHot(1);
}

// Routes arrow keys and returns true when a key is consumed. In the colour grid Left and Right
// step by 1 and Up and Down by 4, clamped to 0 to Count() - 1. With no hot item the start is
// -step, so Down gives -4 + 4 = 0 and Right gives -1 + 1 = 0, both the first item. From index 2,
// Up gives -2, which clamps to 0.
bool TFrm_ZIR_List::MenuKey(int key) {
    QWidget* focus = QApplication::focusWidget();
    if (FColors != nullptr && FColors->isVisible()) {
        const int step = key == Qt::Key_Left    ? -1
                         : key == Qt::Key_Right ? 1
                         : key == Qt::Key_Up    ? -4
                         : key == Qt::Key_Down  ? 4
                                                : 0;
        if (step == 0) {
            return false;
        }
        TDDUIListView* view = FColors->DDLV;
        const int from = view->HotItem() != nullptr ? view->HotItem()->Index() : -step;
        view->SetHotItem(view->Items(std::clamp(from + step, 0, view->Count() - 1)));
        return true;
    }
    // The category menu uses only Up and Down.
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        return false;
    }
    if (DDPM_C->IsShowing()) {
        DDPM_C->MoveHot(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // Down on a focused bar button other than DDBtn_CNew opens its menu, just as a press would.
    const auto* button = qobject_cast<TDDUIButton*>(focus);
    if (key == Qt::Key_Down && button != nullptr && button->parentWidget() == DDPnl_Dl &&
        button != DDBtn_CNew) {
        MenuButtonPress(const_cast<TDDUIButton*>(button));
        return true;
    }
    return false;
}

void TFrm_ZIR_List::DDBtn_CTopClick(TDDUIWidget* Sender) {
    // From the keyboard, a press on the button whose menu is open takes the
    // highlighted item.
    if (Sender != nullptr && Sender->hasFocus() && DDPM_C->IsShowing() &&
        DDPM_C->HotItem() != nullptr) {
        DDPM_C->ClickItem(DDPM_C->HotItem());
        return;
    }
    if (Sender == DDBtn_CNew) {
        StartPrevList(RecommendStart());
        return;
    }
    // A null Sender or a negative tag (the more and colour buttons) does nothing here.
    const qint64 tag = Sender != nullptr ? TagOf(Sender) : -1;
    if (tag >= 0) {
        CategoryClick(tag);
    }
}

// Out-of-range indexes are ignored. A category button starts its category with no tag.
void TFrm_ZIR_List::CategoryClick(qint64 index) {
    if (FCategories == nullptr || index < 0 || index >= FCategories->Count()) {
        return;
    }
    const TCateinfo* cate = FCategories->Items(static_cast<int>(index));
    StartPrevList(CategoryStart(cate->id, cate->name));
}

// Tag-menu items carry the owning category's index in Tag, and their caption is the tag piece,
// which is passed on as the list's tag.
void TFrm_ZIR_List::CMenuClick(TDDUIMenuItem* Sender) {
    if (FCategories == nullptr || Sender->Tag < 0 || Sender->Tag >= FCategories->Count()) {
        return;
    }
    const TCateinfo* cate = FCategories->Items(static_cast<int>(Sender->Tag));
    StartPrevList(CategoryStart(cate->id, cate->name, Sender->Caption));
}

// The colour pop-up hides before the colour list starts with the item's UserText.
void TFrm_ZIR_List::DDLVItemClick(TDDUIListItem* AItem) {
    if (FColors != nullptr) {
        FColors->hide();
    }
    if (AItem != nullptr) {
        StartPrevList(ColourStart(AItem->UserText));
    }
}

// Hover opens the menus. DDBtn_CNew closes every pop-up. The colour button shows FColors just
// below itself and stores its own global rectangle in LinkRt. Every other button rebuilds DDPM_C
// from scratch.
void TFrm_ZIR_List::DDBtn_CTopMouseEnter(TDDUIWidget* Sender) {
    if (Sender == nullptr) {
        return;
    }
    if (Sender == DDBtn_CNew) {
        // "推荐" has no menu: the pointer that jumped here from another
        // button leaves that button's menu behind.
        DDPM_C->CloseMenu();
        FCategoryMenuEntered = false;
        if (FColors != nullptr) {
            FColors->hide();
        }
        return;
    }
    // The bottom-left corner of the button in global coordinates, where either pop-up opens.
    const QPoint at = Sender->mapToGlobal(QPoint(0, Sender->height()));
    const qint64 tag = TagOf(Sender);
    if (tag == kColourTag) {
        if (WindowPopupLinks().CloseHintBubble) {
            WindowPopupLinks().CloseHintBubble();
        }
        DDPM_C->CloseMenu();
        if (FColors != nullptr) {
            FColors->move(at);
            FColors->LinkRt = QRect(Sender->mapToGlobal(QPoint(0, 0)), Sender->size());
            FColors->show();
            FColors->raise();
        }
        return;
    }
    if (FColors != nullptr) {
        FColors->hide();
    }
    DDPM_C->Clear();
    // Remembered so that MarkCategoryMenu knows whether the items are whole categories (more) or
    // tags of one category.
    FMenuOwnerTag = tag;
    const qint32 shownCid = FPrevList->ListCID();
    const QString shownTags = FPrevList->ListTags();
    // More menu: each item's Tag is the category index k, starting at 10, and it is checked when
    // that category is shown, whatever its tag.
    if (tag == kMoreTag) {
        const int count = FCategories != nullptr ? FCategories->Count() : 0;
        for (int k = 10; k < count; ++k) {
            const TCateinfo* cate = FCategories->Items(k);
            TDDUIMenuItem* item =
                DDPM_C->AddItem(Sender->objectName() + QLatin1Char('_') + QString::number(k),
                                OneLineText(cate->name), k, mkRadio);
            item->Checked = cate->id == shownCid;
            item->Selected = item->Checked;
            item->OnClick = [this](TDDUIMenuItem* s) { CategoryClick(s->Tag); };
        }
    } else if (const TCateinfo* cate = CategoryOfButton(Sender)) {
        const QStringList pieces =
            cate->tag.isEmpty() ? QStringList() : SplitText(cate->tag, QStringLiteral(","));
        for (int j = 0; j < pieces.size(); ++j) {
            // The caption is the tag as the server gave it (the menu draws it
            // on one line): it is the list text of the tag's list.
            TDDUIMenuItem* item =
                DDPM_C->AddItem(Sender->objectName() + QLatin1Char('_') + QString::number(j),
                                pieces[j], tag, mkRadio);
            item->Checked = cate->id == shownCid && pieces[j] == shownTags;
            item->Selected = item->Checked;
            item->OnClick = [this](TDDUIMenuItem* s) { CMenuClick(s); };
        }
    }
    // A category with an empty tag string gets no menu, and any menu left open from another button
    // closes.
    if (DDPM_C->Count() > 0) {
        DDPM_C->Popup(at);
    } else {
        DDPM_C->CloseMenu();
    }
}

// The menu stays open while the pointer is still over the bar or has entered the menu.
void TFrm_ZIR_List::DDBtn_CTopMouseLeave(TDDUIWidget* /*Sender*/) {
    if (!IsCursorOnCategoryBar() && !FCategoryMenuEntered) {
        CloseCategoryMenu();
    }
}

void TFrm_ZIR_List::DDFrm_MainDduiFormMouseMove() {
    CloseCategoryMenu();
}

// The bar is 12 button widths wide starting at DDBtn_CNew. Until the menu has been entered it
// reaches 19 pixels further down, bridging the gap to the pop-up. For example, width 60 and height
// 24 give a 720 × 43 area, which shrinks to 720 × 24 once the menu has been entered.
bool TFrm_ZIR_List::IsCursorOnCategoryBar() const {
    const QPoint p = DDBtn_CNew->parentWidget()->mapFromGlobal(QCursor::pos());
    const QRect bar(DDBtn_CNew->x(), DDBtn_CNew->y(), 12 * DDBtn_CNew->width(),
                    DDBtn_CNew->height() + (FCategoryMenuEntered ? 0 : 19));
    return bar.contains(p);
}

// Closes the menu and resets the entered flag only when the pointer is off the bar.
void TFrm_ZIR_List::CloseCategoryMenu() {
    if (!IsCursorOnCategoryBar()) {
        DDPM_C->CloseMenu();
        FCategoryMenuEntered = false;
    }
}

// On focus, clears the fixed placeholder text always, but clears the search hint only during a
// search activity.
void TFrm_ZIR_List::DDEdt_DlGetFocus() {
    const QString text = DDEdt_Dl->Text();
    if (text == QCoreApplication::translate("TFrm_ZIR_List", "找壁纸") ||
        (FRemote.isSearchActivity && text == SearchHintText())) {
        DDEdt_Dl->SetText(QString());
    }
}

// Focus loss always writes the hint back, replacing any typed text.
void TFrm_ZIR_List::DDEdt_DlLostFocus() {
    DDEdt_Dl->SetText(SearchHintText());
}

// Character 13 (Return) searches, just as the edit's extra button does.
void TFrm_ZIR_List::DDEdt_DlkeyPress(QChar& Key) {
    if (Key == QChar(13)) {
        DDEdt_DlBtnExtraClick();
    }
}

void TFrm_ZIR_List::DDEdt_DlBtnExtraClick() {
    const QString text = DDEdt_Dl->Text();
    // The hint shown in the edit is no keyword: the edit counts as empty.
    const bool empty =
        text.isEmpty() || (!DDEdt_Dl->LineEdit()->hasFocus() && text == SearchHintText());
    // During a search activity with a URL set, an empty search opens that page instead of
    // searching.
    if (FRemote.isSearchActivity && empty && !FRemote.searchactivityUrl.isEmpty()) {
        OpenInBrowser(FRemote.searchactivityUrl);
        return;
    }
    if (empty) {
        // Nothing to search for yet: the user types into the edit.
        DDEdt_Dl->LineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    StartPrevList(SearchStart(text));
}

// Each local tab maps to a cid and an empty-list picture. Any other Sender is ignored. The avatar
// tab also switches the list into head mode.
void TFrm_ZIR_List::DDBtn_Tab_LocalSelect(TDDUIWidget* Sender) {
    struct LocalTab {
        TDDUIButton* tab;
        qint32 cid;
        const char* picture;
    };
    const std::array<LocalTab, 4> tabs{{
        {DDBtn_Tab_AllWP, cidLocalAll, "Tips_NoneAll.png"},
        {DDBtn_Tab_FavWP, cidFavourites, "Tips_NoneFav.png"},
        {DDBtn_Tab_History, cidHistory, "Tips_NoneHistory.png"},
        {DDBtn_Tab_Head, cidAvatars, "Tips_NoneHead.png"},
    }};
    const auto it = std::find_if(tabs.begin(), tabs.end(),
                                 [Sender](const LocalTab& t) { return t.tab == Sender; });
    if (it == tabs.end()) {
        return;
    }
    FLocalList->SetIsHead(Sender == DDBtn_Tab_Head);
    // The same cid, already loaded with no tags, is not reloaded.
    if (FLocalLoadedOk && FLocalList->ListCID() == it->cid && FLocalList->ListTags().isEmpty()) {
        return;
    }
    const QPixmap picture = LoadSkinPicture(QLatin1String(it->picture));
    FLocalLoadedOk = false;
    const qint32 cid = it->cid;
    Q_EMIT listStartQueued(cid, QString());
    // Both steps are posted together so that the error picture is in place before InitList runs.
    PostToGui(this, [this, picture, cid] {
        wpLocalLst->SetPicError(picture);
        wpLocalLst->InitList(cid, QString());
    });
}

// A click in a list is either on a cell or on a hover tool named by Click.Tool; a null Sender or
// record does nothing.
void TFrm_ZIR_List::ListHotBtnClick(TWPListBoxSeam* Sender, const THotClick& Click) {
    const TWP_UnitPtr record = Click.Record;
    if (Sender == nullptr || record == nullptr) {
        return;
    }
    TWP_List& list = Sender->WPList();
    if (Click.Kind == THotClick::hcCell) {
        // For a cell, an OEM list opens the record's URL, and a local list or a record without
        // rtag opens the viewer page. Every other record is an album.
        if (list.IsOEM()) {
            OpenInBrowser(record->url);
        } else if (list.IsLocal() || record->rtag.isEmpty()) {
            if (OpenViewerPage) {
                OpenViewerPage(record);
            }
        } else {
            // An album: its category's list filtered by its tag, at once.
            if (Sender == wpPrevLst) {
                // This path calls InitList directly, bypassing StartPrevList, so SkipListStart and
                // the search edit stay out of it. The album marker is set only for the preview
                // list, and ShowListHeading reads it.
                FPrevLoadedOk = false;
            } else {
                FLocalLoadedOk = false;
            }
            if (Sender == wpPrevLst) {
                FAlbumShown.emplace(record->category_id, record->rtag);
            }
            Q_EMIT listStartQueued(record->category_id, record->rtag);
            Sender->InitList(record->category_id, record->rtag);
        }
        return;
    }
    if (Click.Tool == QLatin1String("SetWP")) {
        ChangeWPCur(record);
    } else if (Click.Tool == QLatin1String("Fav")) {
        SetFavourite(*record, Click.Checked);
    } else if (Click.Tool == QLatin1String("Down")) {
        ToolDownload(record, false);
    } else if (Click.Tool == QLatin1String("DownOpen")) {
        ToolDownload(record, true);
    } else if (Click.Tool == QLatin1String("Remove")) {
        // Remove takes the record off the avatar list in head mode and off the history otherwise.
        if (list.IsHead()) {
            RemoveWPAvatar(*record);
        } else {
            SetWPHistory(*record, false);
        }
    }
}

// The wallpaper file is fetched on a worker, with the record's shared pointer captured so it stays
// alive. Afterwards the file is shown in the explorer only on success with open set, while the
// notice and the toolFinished signal follow either way.
void TFrm_ZIR_List::ToolDownload(const TWP_UnitPtr& record, bool open) {
    struct Result {
        bool ok = false;
        QString file;
    };
    RunOnWorker<Result>(
        this,
        [record] {
            Result r;
            r.ok = GetWPFile(*record, r.file, wfWallpaper);
            return r;
        },
        [this, open](Result r) {
            const QString tool = open ? QStringLiteral("DownOpen") : QStringLiteral("Down");
            if (r.ok && open) {
                SelectInExplorer(r.file);
            }
            DownloadNotice(r.ok, open);
            Q_EMIT toolFinished(tool, r.ok);
        });
}

void TFrm_ZIR_List::SetCategoryButtonSelected(TDDUIButton* button, bool selected) {
    if (button != nullptr) {
        button->SetSelected(selected);
        button->update();
    }
}

// Deselects the old button and then chooses the new one. Search selects none, and the colour and
// recommend cids select their own buttons. Otherwise the first bar button whose category id
// matches is chosen. The more button comes last in FCategoryButtons, so with more than ten
// categories any cid that the first ten miss selects it.
void TFrm_ZIR_List::SelectCategoryButtonFor(qint32 AClassId) {
    if (FSelectedCategoryButton != nullptr) {
        SetCategoryButtonSelected(FSelectedCategoryButton, false);
    }
    if (AClassId == cidSearch) {
        FSelectedCategoryButton = nullptr;
    } else if (AClassId == cidColour) {
        FSelectedCategoryButton = DDBtn_CColor;
    } else if (AClassId == cidRecommend) {
        FSelectedCategoryButton = DDBtn_CNew;
    } else {
        for (TDDUIButton* button : FCategoryButtons) {
            const TCateinfo* cate = CategoryOfButton(button);
            if (TagOf(button) == kMoreTag || (cate != nullptr && cate->id == AClassId)) {
                FSelectedCategoryButton = button;
                break;
            }
        }
    }
    if (FSelectedCategoryButton != nullptr) {
        SetCategoryButtonSelected(FSelectedCategoryButton, true);
    }
}

// Runs after the preview list changes: loaded state, the unreachable panel, button selection,
// click counts, auto-change, heading, menu marks and viewing time.
void TFrm_ZIR_List::PrevListChange(TWPListBoxSeam* Sender, qint32 AClassId,
                                   const QString& AListTag) {
    ActiveListBox = Sender;
    // A list that loaded with no error but no items still counts as not loaded.
    FPrevLoadedOk = FPrevList->Errno() == 0 && FPrevList->Count() > 0;
    if (FPrevList->Unreached() && FPrevList->Count() == 0) {
        DDUnreachable->Show();
    } else {
        DDUnreachable->Hide();
    }
    SelectCategoryButtonFor(AClassId);
    if (FCategories != nullptr) {
        // Copies of the matching categories go to the worker, so the count update never touches
        // FCategories off the GUI thread. The completion result is ignored.
        std::vector<TCateinfo> counted;
        for (int i = 0; i < FCategories->Count(); ++i) {
            if (FCategories->Items(i)->id == AClassId) {
                counted.push_back(*FCategories->Items(i));
            }
        }
        if (!counted.empty()) {
            RunOnWorker<bool>(
                this,
                [counted, AListTag] {
                    for (const TCateinfo& c : counted) {
                        c.IncClickCount(AListTag);
                    }
                    return true;
                },
                [](bool) {});
        }
    }
    if (FollowAutoChange) {
        FollowAutoChange(*FPrevList);
    }
    ShowListHeading();
    MarkCategoryMenu();
    // This order matters: AddViewingTime books the span of the previous list from Last_CID and
    // Last_Tag, and only then does StartViewingTime overwrite them for the new list.
    AddViewingTime();
    StartViewingTime();
    Q_EMIT listShown(true, AClassId, AListTag, FPrevLoadedOk);
}

// Gathers facts for the heading. Album is true only when the marker equals the shown cid and tags,
// and the category name comes from the first category with that id.
void TFrm_ZIR_List::ShowListHeading() {
    TListHeadingFacts facts;
    facts.cid = FPrevList->ListCID();
    facts.tags = FPrevList->ListTags();
    facts.total = FPrevList->total();
    facts.loadedOk = FPrevList->Errno() == 0;
    facts.album = FAlbumShown == std::make_pair(facts.cid, facts.tags);
    if (FCategories != nullptr) {
        for (int i = 0; i < FCategories->Count(); ++i) {
            if (FCategories->Items(i)->id == facts.cid) {
                facts.categoryName = FCategories->Items(i)->name;
                break;
            }
        }
    }
    DDLbl_ListHead->SetCaption(ListHeading(facts));
}

// Refreshes the checks of an open menu after the list changes. More-menu items match on the
// category alone, while tag items must also have a caption equal to the shown tags.
void TFrm_ZIR_List::MarkCategoryMenu() {
    if (!DDPM_C->IsShowing() || FCategories == nullptr) {
        return;
    }
    const qint32 cid = FPrevList->ListCID();
    const QString tags = FPrevList->ListTags();
    for (int i = 0; i < DDPM_C->Count(); ++i) {
        TDDUIMenuItem* item = DDPM_C->Items(i);
        const int index = static_cast<int>(item->Tag);
        if (index < 0 || index >= FCategories->Count()) {
            continue;
        }
        const bool onShow = FCategories->Items(index)->id == cid &&
                            (FMenuOwnerTag == kMoreTag || item->Caption == tags);
        item->Checked = onShow;
        item->Selected = onShow;
    }
    DDPM_C->update();
}

// Records the start tick and the identity of the active list, falling back to FPrevList when no
// box has been active yet.
void TFrm_ZIR_List::StartViewingTime() {
    StartTime = TickCount();
    const TWP_List& list = ActiveListBox != nullptr ? ActiveListBox->WPList() : *FPrevList;
    Last_CID = list.ListCID();
    Last_Tag = list.ListTags();
}

// Adds the span from StartTime to now to every category whose id is Last_CID, under Last_Tag.
// Lists with no such category, such as search, colour or local lists, add nothing.
void TFrm_ZIR_List::AddViewingTime() {
    if (FCategories == nullptr) {
        return;
    }
    std::vector<TCateinfo> timed;
    for (int i = 0; i < FCategories->Count(); ++i) {
        if (FCategories->Items(i)->id == Last_CID) {
            timed.push_back(*FCategories->Items(i));
        }
    }
    if (timed.empty()) {
        return;
    }
    const qint64 start = StartTime;
    const qint64 end = TickCount();
    const QString tag = Last_Tag;
    // The usage file is written off the GUI thread; the pool finishes the
    // write even when the window is gone.
    QThreadPool::globalInstance()->start([timed, tag, start, end] {
        for (const TCateinfo& c : timed) {
            c.IncViewingMinutes(tag, start, end);
        }
    });
}

// The first paint of the preview list after its first page starts the statistics page once,
// because FFirstPageLoaded is cleared here. Mouse moves over the list close an open menu once the
// pointer is off the bar. The filter never swallows an event.
bool TFrm_ZIR_List::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && FFirstPageLoaded && !FStatisticsLoaded &&
        wpPrevLst != nullptr && watched == wpPrevLst->Widget()) {
        // The first page of thumbnails is painted now: the page loads after it.
        FFirstPageLoaded = false;
        PostToGui(this, [this] { StartStatisticsPage(); });
    }
    if (event->type() == QEvent::MouseMove && DDPM_C->IsShowing() && wpPrevLst != nullptr &&
        watched == wpPrevLst->Widget()) {
        DDFrm_MainDduiFormMouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zarvelo
