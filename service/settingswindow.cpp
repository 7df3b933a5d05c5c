/*
 * Builds the skinned settings window and writes each choice straight into the shared settings or
 * the service's state file, then announces it to the suite with snSettingsChanged. Refresh is the
 * one place that sets the controls from the stored values. The list menu starts with the fixed
 * lists and gains category entries once Open has loaded their names on the one-thread loader_.
 * SyncAutostartEntry keeps the login autostart file in step with [Main] AutoStart.
 */
#include "service/settingswindow.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "platform/autostartentry.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "service/autochanger.h"
#include "service/autostate.h"
#include "service/statusicon.h"
#include "service/workers.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduicheckbox.h"
#include "ui/skin/dduiform.h"
#include "ui/skin/dduilabel.h"
#include "ui/skin/dduimenubutton.h"
#include "ui/skin/dduipopupmenu.h"
#include "ui/skin/windowplace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <array>

namespace zarvelo {

namespace {

// The autostart entry's name; the same name is used to find, write and remove it.
const QString kAutostartName = QStringLiteral("zarvelo-kvex_srv");

// A row of the interval menu: its item name, its untranslated caption, and its minutes, 0 for the
// stop item.
struct TIntervalItem {
    const char* name;
    const char* caption;
    int minutes;
};

// The name field marks the stop item in IntervalItemClick, and the minutes become each item's Tag,
// which Refresh matches against AutoInterval.
constexpr std::array<TIntervalItem, 9> kIntervals{{
    {"PmStop", QT_TRANSLATE_NOOP("TSettingsWindow", "停止自动更换"), 0},
    {"PmThird", QT_TRANSLATE_NOOP("TSettingsWindow", "每三分钟"), 3},
    {"PmFive", QT_TRANSLATE_NOOP("TSettingsWindow", "每五分钟"), 5},
    {"PmTen", QT_TRANSLATE_NOOP("TSettingsWindow", "每十分钟"), 10},
    {"PmTwenty", QT_TRANSLATE_NOOP("TSettingsWindow", "每二十分钟"), 20},
    {"PmThirty", QT_TRANSLATE_NOOP("TSettingsWindow", "每三十分钟"), 30},
    {"PmHour", QT_TRANSLATE_NOOP("TSettingsWindow", "每一小时"), 60},
    {"PmTwoHour", QT_TRANSLATE_NOOP("TSettingsWindow", "每两小时"), 120},
    {"PmDay", QT_TRANSLATE_NOOP("TSettingsWindow", "每天"), 1440},
}};

// The fixed lists of the list menu, in menu order.
constexpr std::array<qint32, 5> kFixedLists{cidRecommend, cidLayila, cidLocalAll, cidFavourites,
                                            cidHistory};

// The check-box strip without its caption: the box part of each state.
QPixmap BoxOnly(const QPixmap& strip) {
    const int states = TDDUICheckBox::kCheckStateCount;
    // Each state fills an equal slice of the strip, and the box is the square at the slice's left,
    // as high as the strip. Example: a 4-state strip 400 by 18 gives slices of 100 and a result of
    // 72 by 18.
    const int w = strip.width() / states;
    const int h = strip.height();
    const int box = std::min(w, h);
    // An empty or too narrow strip gives an empty pixmap instead of a zero-sized painter target.
    if (box <= 0) {
        return {};
    }
    QPixmap out(box * states, h);
    out.fill(Qt::transparent);
    QPainter p(&out);
    for (int i = 0; i < states; ++i) {
        p.drawPixmap(i * box, 0, strip, i * w, 0, box, h);
    }
    return out;
}

TDDUIFont TextFont() {
    return {SkinFont(9), QColor(57, 57, 57)};
}

void SetupMenu(TDDUIPopupMenu* menu) {
    menu->ImgBkg = LoadSkinPicture(QStringLiteral("PM_Bkg.png"));
    menu->ImgSplit = {4, 4, 12, 20};
    menu->ImgLine = LoadSkinPicture(QStringLiteral("PM_Line.png"));
    menu->ImgUpDown = LoadSkinPicture(QStringLiteral("PM_UpDown.png"));
    menu->ItemHeight = 22;
    menu->MarginText = 10;
    menu->MarginItemX = 0;
}

} // namespace

void SyncAutostartEntry(bool on) {
    // Writes the entry only when it is not already enabled, and removes it only when its file
    // exists, so a call with the value already in place does not rewrite or remove the entry
    // again.
    const bool present = platform::AutostartEntryEnabled(kAutostartName);
    if (on && !present) {
        // The entry starts the kvex_srv program from the program folder.
        platform::WriteAutostartEntry(kAutostartName, QStringLiteral("Zarvelo"),
                                      AppDir() + QStringLiteral("kvex_srv"));
    } else if (!on && QFileInfo::exists(platform::AutostartEntryFile(kAutostartName))) {
        platform::RemoveAutostartEntry(kAutostartName);
    }
}

TSettingsWindow::TSettingsWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("Zarvelo 设置"));
    setObjectName(QStringLiteral("TFrm_ZIR_SrvSettings"));
    setAccessibleName(tr("Zarvelo 设置"));
    resize(380, 290);
    loader_.setMaxThreadCount(1);

    DDForm = new TDDUIForm(this);
    DDForm->ImgFrame = QStringLiteral("Bkg_Frm.png");
    DDForm->ImgLogo = QStringLiteral("Logo.png");
    DDForm->ImgClose = QStringLiteral("Btn_Close.png");
    DDForm->FormSplit = {8, 30, 95, 172};
    DDForm->FormBtns = WbiMenu;
    DDForm->LogoLeftFix = 8;
    DDForm->LogoTopFix = 5;
    DDForm->TitleTopFix = 5;
    DDForm->BtnTopFix = 4;
    DDForm->BtnRightFix = -5;
    DDForm->LoadSkin();
    DDForm->SetCaption(tr("Zarvelo 设置"));
    if (DDForm->CloseButton() != nullptr) {
        DDForm->CloseButton()->setAccessibleName(tr("关闭"));
    }

    const int left = 24;
    DDChk_AutoChange = new TDDUICheckBox(DDForm);
    DDChk_AutoChange->LoadPicture(QStringLiteral("Chk_AutoChange.png"));
    // Without skin pictures the boxes keep a size that can be clicked.
    DDChk_AutoChange->setGeometry(left, 52, std::max(DDChk_AutoChange->Picture().width() / 4, 100),
                                  std::max(DDChk_AutoChange->Picture().height(), 18));
    DDChk_AutoChange->setCursor(Qt::PointingHandCursor);
    DDChk_AutoChange->setAccessibleName(tr("自动换壁纸"));
    DDChk_AutoChange->OnClick = [this](TDDUIWidget*) { AutoChangeClick(); };

    DDLbl_Interval = new TDDUILabel(DDForm);
    DDLbl_Interval->SetFont(TextFont());
    DDLbl_Interval->SetCaption(tr("更换间隔："));
    DDLbl_Interval->setGeometry(left, 88, 80, 20);
    DDMnBtn_AutoTime = new TDDUIMenuButton(DDForm);
    DDMnBtn_AutoTime->LoadPicture(QStringLiteral("MnBtn_AutoTime.png"));
    DDMnBtn_AutoTime->SetButtonSplitX(78);
    DDMnBtn_AutoTime->SetMargins(2, 2);
    DDMnBtn_AutoTime->SetWholeBtnMode(true);
    DDMnBtn_AutoTime->SetFont(TextFont());
    DDMnBtn_AutoTime->setGeometry(left + 84, 88, 140, 20);
    DDMnBtn_AutoTime->setCursor(Qt::PointingHandCursor);
    DDMnBtn_AutoTime->setAccessibleName(tr("更换间隔"));
    DDPM_AutoTime = new TDDUIPopupMenu(this);
    SetupMenu(DDPM_AutoTime);
    DDMnBtn_AutoTime->OnBtnClick = [this](TDDUIWidget*) {
        // The menu drops down below the button, at its left edge, in screen coordinates.
        DDPM_AutoTime->Popup(DDMnBtn_AutoTime->mapToGlobal(QPoint(0, DDMnBtn_AutoTime->height())));
    };

    DDLbl_List = new TDDUILabel(DDForm);
    DDLbl_List->SetFont(TextFont());
    DDLbl_List->SetCaption(tr("壁纸来源："));
    DDLbl_List->setGeometry(left, 124, 80, 20);
    DDMnBtn_AutoList = new TDDUIMenuButton(DDForm);
    // The list button reuses the interval button's picture.
    DDMnBtn_AutoList->LoadPicture(QStringLiteral("MnBtn_AutoTime.png"));
    DDMnBtn_AutoList->SetButtonSplitX(78);
    DDMnBtn_AutoList->SetMargins(2, 2);
    DDMnBtn_AutoList->SetWholeBtnMode(true);
    DDMnBtn_AutoList->SetFont(TextFont());
    DDMnBtn_AutoList->setGeometry(left + 84, 124, 220, 20);
    DDMnBtn_AutoList->setCursor(Qt::PointingHandCursor);
    DDMnBtn_AutoList->setAccessibleName(tr("壁纸来源"));
    DDPM_AutoList = new TDDUIPopupMenu(this);
    SetupMenu(DDPM_AutoList);
    // The list can hold many categories, so its menu is capped at 300 pixels high.
    DDPM_AutoList->MaxHeight = 300;
    DDPM_AutoList->MinWidth = 220;
    DDMnBtn_AutoList->OnBtnClick = [this](TDDUIWidget*) {
        DDPM_AutoList->Popup(DDMnBtn_AutoList->mapToGlobal(QPoint(0, DDMnBtn_AutoList->height())));
    };

    DDChk_AutoStart = new TDDUICheckBox(DDForm);
    // Captioned boxes draw their caption as text, so they take only the box part of the
    // auto-change strip.
    DDChk_AutoStart->SetPicture(BoxOnly(LoadSkinPicture(QStringLiteral("Chk_AutoChange.png"))));
    DDChk_AutoStart->SetCaption(tr("登录时启动 Zarvelo 服务"));
    DDChk_AutoStart->SetFont(TextFont());
    DDChk_AutoStart->setGeometry(left, 168, 240, std::max(DDChk_AutoStart->Picture().height(), 18));
    DDChk_AutoStart->setCursor(Qt::PointingHandCursor);
    DDChk_AutoStart->setAccessibleName(tr("登录时启动 Zarvelo 服务"));
    DDChk_AutoStart->OnClick = [this](TDDUIWidget*) { AutoStartClick(); };

    DDChk_StatusIcon = new TDDUICheckBox(DDForm);
    // Shares the box pictures made for the autostart box.
    DDChk_StatusIcon->SetPicture(DDChk_AutoStart->Picture());
    DDChk_StatusIcon->SetCaption(tr("在通知区域显示图标"));
    DDChk_StatusIcon->SetFont(TextFont());
    DDChk_StatusIcon->setGeometry(left, 196, 240,
                                  std::max(DDChk_StatusIcon->Picture().height(), 18));
    DDChk_StatusIcon->setCursor(Qt::PointingHandCursor);
    DDChk_StatusIcon->setAccessibleName(tr("在通知区域显示图标"));
    DDChk_StatusIcon->OnClick = [this](TDDUIWidget*) {
        // The choice is stored before the announcement, so a reader of the notice sees the new
        // value.
        SetStatusIconWanted(DDChk_StatusIcon->Checked());
        Announce();
    };

    DDChk_EachScreen = new TDDUICheckBox(DDForm);
    DDChk_EachScreen->SetPicture(DDChk_AutoStart->Picture());
    DDChk_EachScreen->SetCaption(tr("每个屏幕各换一张壁纸"));
    DDChk_EachScreen->SetFont(TextFont());
    DDChk_EachScreen->setGeometry(left, 224, 240,
                                  std::max(DDChk_EachScreen->Picture().height(), 18));
    DDChk_EachScreen->setCursor(Qt::PointingHandCursor);
    DDChk_EachScreen->setAccessibleName(tr("每个屏幕各换一张壁纸"));
    DDChk_EachScreen->OnClick = [this](TDDUIWidget*) {
        // Written to the service's state file, not to the shared settings, and then announced.
        SetEachScreenOwnWallpaper(DDChk_EachScreen->Checked());
        Announce();
    };

    // Reading order for the Tab key, the caption's close button last; the
    // first focus is on the first setting.
    QWidget* previous = DDChk_AutoChange;
    for (QWidget* next :
         {static_cast<QWidget*>(DDMnBtn_AutoTime), static_cast<QWidget*>(DDMnBtn_AutoList),
          static_cast<QWidget*>(DDChk_AutoStart), static_cast<QWidget*>(DDChk_StatusIcon),
          static_cast<QWidget*>(DDChk_EachScreen), static_cast<QWidget*>(DDForm->CloseButton())}) {
        // A skin without a close button leaves it out of the chain.
        if (next != nullptr) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
    DDChk_AutoChange->setFocus(Qt::OtherFocusReason);

    // The menus are built before Refresh, which marks their items from the settings.
    BuildIntervalMenu();
    BuildListMenu();
    Refresh();
}

TSettingsWindow::~TSettingsWindow() {
    // Waits for a running category load before the window's members go.
    loader_.waitForDone();
}

void TSettingsWindow::BuildIntervalMenu() {
    DDPM_AutoTime->Clear();
    for (const TIntervalItem& i : kIntervals) {
        // The stop item is a plain item, and every interval a radio item whose Tag holds its
        // minutes.
        TDDUIMenuItem* item = DDPM_AutoTime->AddItem(
            QLatin1String(i.name), QCoreApplication::translate("TSettingsWindow", i.caption),
            i.minutes, i.minutes == 0 ? mkNormal : mkRadio,
            i.minutes == 0 ? 0 : (i.minutes == 3 ? 1 : -1));
        item->OnClick = [this](TDDUIMenuItem* sender) { IntervalItemClick(sender); };
    }
}

void TSettingsWindow::BuildListMenu() {
    DDPM_AutoList->Clear();
    const auto add = [this](qint32 id, const QString& tags) {
        // Item name List<id>, caption from AutoListName, and Tag the list id, which ListItemClick
        // stores and Refresh compares.
        TDDUIMenuItem* item = DDPM_AutoList->AddItem(
            QStringLiteral("List%1").arg(id), AutoListName(id, tags, categories_), id, mkRadio);
        item->OnClick = [this](TDDUIMenuItem* sender) { ListItemClick(sender); };
    };
    for (const qint32 id : kFixedLists) {
        add(id, QString());
    }
    // The separator appears only once category names have arrived.
    if (!categories_.empty()) {
        DDPM_AutoList->AddSeparator();
    }
    for (const TCategoryName& c : categories_) {
        add(c.id, QString());
    }
}

void TSettingsWindow::Open(std::optional<QPoint> over) {
    // Refreshed on each open, since the settings may have changed while the window was hidden.
    Refresh();
    if (!isVisible()) {
        // Placed only when it was hidden, so opening a window already shown does not move it.
        PlaceCentred(*this, over);
        show();
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    // Category names are asked for once per window; while a load runs, further opens do not start
    // another.
    if (categoriesAsked_) {
        return;
    }
    categoriesAsked_ = true;
    RunThenCallback(
        loader_, this, [] { return LoadCategoryNames(); },
        [this](std::vector<TCategoryName> names) {
            categoriesAsked_ = !names.empty(); // ask again next time when none came
            categories_ = std::move(names);
            // The menu is rebuilt with the categories, and Refresh then marks the chosen list
            // again and names it with the new names.
            BuildListMenu();
            Refresh();
            Q_EMIT categoriesLoaded();
        });
}

void TSettingsWindow::Refresh() {
    const TSet_Info& s = Settings();
    DDChk_AutoChange->SetChecked(s.AutoChange());
    DDChk_AutoStart->SetChecked(s.AutoStart());
    DDChk_StatusIcon->SetChecked(StatusIconWanted());
    DDChk_EachScreen->SetChecked(EachScreenOwnWallpaper());
    const int interval = s.AutoInterval();
    QString caption;
    for (int i = 0; i < DDPM_AutoTime->Count(); ++i) {
        TDDUIMenuItem* item = DDPM_AutoTime->Items(i);
        // Only radio items can be checked, so the stop item never is; the radio whose Tag equals
        // AutoInterval is.
        item->Checked = item->Kind == mkRadio && item->Tag == interval;
        item->Selected = item->Checked;
        if (item->Checked) {
            caption = item->Caption;
        }
    }
    // An interval with no menu item is shown in plain minutes: a stored 15 shows its number with
    // the minutes word, as no item has Tag 15.
    DDMnBtn_AutoTime->SetCaption(QStringLiteral("  ") +
                                 (caption.isEmpty() ? tr("%1 分钟").arg(interval) : caption));
    const TSet_Auto* entry = s.Items(0);
    for (int i = 0; i < DDPM_AutoList->Count(); ++i) {
        TDDUIMenuItem* item = DDPM_AutoList->Items(i);
        // A list with text checks no item, though the button caption still names it.
        item->Checked = entry != nullptr && !item->IsSeparator() && entry->Tags().isEmpty() &&
                        item->Tag == entry->id();
        item->Selected = item->Checked;
    }
    // A missing entry 0 shows the not-chosen caption.
    DDMnBtn_AutoList->SetCaption(
        QStringLiteral("  ") +
        (entry != nullptr ? AutoListName(entry->id(), entry->Tags(), categories_) : tr("未选择")));
}

void TSettingsWindow::Announce() {
    // Every handler tells the suite the same way, with snSettingsChanged and zero parameters.
    NotifySuite(snSettingsChanged, 0, 0);
}

void TSettingsWindow::AutoChangeClick() {
    SwitchAutoChange(Settings(), DDChk_AutoChange->Checked());
    Announce();
}

void TSettingsWindow::AutoStartClick() {
    const bool on = DDChk_AutoStart->Checked();
    Settings().SetAutoStart(on);
    // The entry follows at once, without waiting for the service's answer to the notice.
    SyncAutostartEntry(on);
    Announce();
}

void TSettingsWindow::IntervalItemClick(TDDUIMenuItem* item) {
    TSet_Info& s = Settings();
    // The stop item turns the change off but keeps the stored interval, so switching on again
    // resumes with it.
    if (item->Name == QLatin1String("PmStop")) {
        if (s.AutoChange()) {
            s.SetAutoChange(false);
            Announce();
        }
        Refresh();
        return;
    }
    const int minutes = int(item->Tag);
    // Announced only when the interval differs; choosing the current one only refreshes.
    if (s.AutoInterval() != minutes) {
        s.SetAutoInterval(minutes);
        Announce();
    }
    // Refresh runs on every click, so the radio marks match the settings even after a repeated
    // choice.
    Refresh();
}

void TSettingsWindow::ListItemClick(TDDUIMenuItem* item) {
    TSet_Info& s = Settings();
    // Entry 0 is made when the settings hold none, so the first choice creates it.
    TSet_Auto& entry = s.Count() > 0 ? *s.Items(0) : s.AddItem();
    // It is also a change when the id stays the same but the entry had a text: choosing the plain
    // list replaces a tagged list of that id.
    const bool changed = entry.id() != qint32(item->Tag) || !entry.Tags().isEmpty();
    entry.Setid(qint32(item->Tag));
    // Menu lists carry no text, so any kept text is cleared.
    entry.SetTags(QString());
    if (changed) {
        Announce();
    }
    Refresh();
}

} // namespace zarvelo
