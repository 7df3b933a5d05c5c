/*
 * Connects the main window's automatic-change controls to the settings and the suite: the switch,
 * the interval menu button and its popup menu, the tip label and an added "use the shown list"
 * link. The switch, menu and link write settings entry 0 or the interval, then send
 * snSettingsChanged so the suite's service rereads them. RefreshAutoChangeControls goes the other
 * way and loads the stored settings into the controls. ShowTip sets the tip and decides whether to
 * offer the link by comparing the stored entry with the list on the shown notebook page. When a
 * wallpaper is applied while the change is on, HandSet shows a warning for kHandSetNoticeMs, and
 * during that time ShowTip leaves the caption alone and hides the link.
 */
#include "ui/mainwindow/autochangecontrols.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "ui/mainwindow/frmzirlist.h"
#include "wallpaper/wallpaperevents.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace zarvelo {

namespace {

// One menu entry: object name, untranslated caption, minutes (stored as the item's Tag), image
// index (-1 for none) and kind. Only the stop entry is mkNormal.
struct TIntervalItem {
    const char* name;
    const char* caption;
    int minutes;
    int imageIndex;
    TMenuItemKind kind;
};

// Item 1 is named "PmThird" although it stands for three minutes.
constexpr std::array<TIntervalItem, 9> kIntervalItems{{
    {"PmStop", QT_TRANSLATE_NOOP("TAutoChangeControls", "停止自动更换"), 0, 0, mkNormal},
    {"PmThird", QT_TRANSLATE_NOOP("TAutoChangeControls", "每三分钟"), 3, 1, mkRadio},
    {"PmFive", QT_TRANSLATE_NOOP("TAutoChangeControls", "每五分钟"), 5, -1, mkRadio},
    {"PmTen", QT_TRANSLATE_NOOP("TAutoChangeControls", "每十分钟"), 10, -1, mkRadio},
    {"PmTwenty", QT_TRANSLATE_NOOP("TAutoChangeControls", "每二十分钟"), 20, -1, mkRadio},
    {"PmThirty", QT_TRANSLATE_NOOP("TAutoChangeControls", "每三十分钟"), 30, -1, mkRadio},
    {"PmHour", QT_TRANSLATE_NOOP("TAutoChangeControls", "每一小时"), 60, -1, mkRadio},
    {"PmTwoHour", QT_TRANSLATE_NOOP("TAutoChangeControls", "每两小时"), 120, -1, mkRadio},
    {"PmDay", QT_TRANSLATE_NOOP("TAutoChangeControls", "每天"), 1440, -1, mkRadio},
}};

// IntervalItemClick tells the stop item apart from the others by this name.
const QString kStopName = QStringLiteral("PmStop");

} // namespace

// Prefix of each tip caption ShowTip builds.
const QString TAutoChangeControls::kTipPrefix =
    QCoreApplication::translate("TAutoChangeControls", "自动更换壁纸：");

TAutoChangeControls::TAutoChangeControls(TFrm_ZIR_List& window)
    : QObject(&window), FWindow(window) {
    FWindow.DDChk_AutoChange->setCursor(Qt::PointingHandCursor);
    FWindow.DDChk_AutoChange->OnClick = [this](TDDUIWidget*) { DDChk_AutoChangeClick(); };
    FWindow.DDMnBtn_AutoTime->OnBtnClick = [this](TDDUIWidget*) { DDMnBtn_AutoTimeBtnClick(); };
    FWindow.DDPM_AutoTime->setObjectName(QStringLiteral("DDPM_AutoTime"));
    FWindow.DDPM_AutoTime->setAccessibleName(
        QCoreApplication::translate("TAutoChangeControls", "自动更换间隔"));
    FWindow.DDPM_AutoTime->OnMenuShowPosition = [this](TDDUIPopupMenu*, int w, int h, int& left,
                                                       int& top) {
        DDPM_AutoTimeMenuShowPosition(w, h, left, top);
    };
    FUseList = new TDDUILabel(FWindow.DDPnl_WP_Bottom);
    FUseList->setObjectName(QStringLiteral("DDLbl_AutoUse"));
    FUseList->SetLinkLook();
    FUseList->SetCaption(tr("改用当前列表"));
    FUseList->setAccessibleName(FUseList->Caption());
    FUseList->setAccessibleDescription(tr("自动更换壁纸改为从当前显示的列表中选取"));
    FUseList->hide();
    FUseList->OnClick = [this](TDDUIWidget*) { UseShownList(); };
    // When the single-shot notice ends, ShowTip writes the regular tip again.
    FHandSetNotice.setSingleShot(true);
    FHandSetNotice.setInterval(kHandSetNoticeMs);
    connect(&FHandSetNotice, &QTimer::timeout, this, &TAutoChangeControls::ShowTip);
    // Every wallpaper set in this program is set by hand: the automatic
    // change runs in the suite's service.
    auto* events = WallpaperEvents::instance();
    // Only an applied change and a file that took count as set by hand.
    connect(events, &WallpaperEvents::changeFinished, this,
            [this](const QString&, ChangeResult result) {
                if (result == ChangeResult::Applied) {
                    HandSet();
                }
            });
    connect(events, &WallpaperEvents::fileApplied, this, [this](const QString&, bool took) {
        if (took) {
            HandSet();
        }
    });
    BuildIntervalMenu();
}

// Clear first, so a second call leaves no duplicate items.
void TAutoChangeControls::BuildIntervalMenu() {
    // The text font, the highlight font for hovered, pressed and selected
    // items, the grey font for disabled ones.
    const TStateFonts fonts = ButtonFonts();
    FWindow.DDMnBtn_AutoTime->SetFont(fonts.FontNormal);
    FWindow.DDLbl_AutoTip->SetFonts({fonts.FontNormal, fonts.FontNormal, fonts.FontNormal,
                                     fonts.FontDisable, fonts.FontNormal});
    TDDUIPopupMenu* menu = FWindow.DDPM_AutoTime;
    menu->Fonts = fonts;
    menu->MarginItemX = 0;
    menu->MarginItemY = 0;
    menu->MarginText = 10;
    menu->ItemHeight = 22;
    menu->Clear();
    for (const TIntervalItem& entry : kIntervalItems) {
        TDDUIMenuItem* item =
            menu->AddItem(QLatin1String(entry.name),
                          QCoreApplication::translate("TAutoChangeControls", entry.caption),
                          entry.minutes, entry.kind, entry.imageIndex);
        item->OnClick = [this](TDDUIMenuItem* sender) { IntervalItemClick(sender); };
    }
}

// The notice is stopped first so ShowTip writes the regular tip.
void TAutoChangeControls::DDChk_AutoChangeClick() {
    TSet_Info& settings = Settings();
    const bool checked = FWindow.DDChk_AutoChange->Checked();
    FHandSetNotice.stop();
    if (checked) {
        const TWP_List* list = nullptr;
        // Page 0 gives wpPrevLst's list; page 1 counts only while the local list widget is shown.
        if (FWindow.DDBk_WPList->ActivePageIndex() == 0) {
            list = &FWindow.wpPrevLst->WPList();
        } else if (FWindow.DDBk_WPList->ActivePageIndex() == 1 &&
                   !FWindow.wpLocalLst->Widget()->isHidden()) {
            list = &FWindow.wpLocalLst->WPList();
        }
        // On the partner page the entry keeps its list.
        if (settings.Count() == 0) {
            // Entry 0 exists even when no list is stored, so the saved switch always has an entry.
            settings.AddItem();
        }
        if (list != nullptr) {
            StoreList(*list);
        }
    }
    settings.SetAutoChange(checked);
    ShowTip();
    // The entry and the switch are in the file; now the suite may read it.
    NotifySuite(snSettingsChanged, 0, 0);
}

void TAutoChangeControls::DDMnBtn_AutoTimeBtnClick() {
    FWindow.DDPM_AutoTime->Popup(FWindow.DDMnBtn_AutoTime->mapToGlobal(QPoint(0, 0)));
}

// The menu opens upward, left-aligned, with its bottom at the button's top: a button at (200, 700)
// and a menu 198 high give top 502.
void TAutoChangeControls::DDPM_AutoTimeMenuShowPosition(int /*MenuWidth*/, int MenuHeight,
                                                        int& Left, int& Top) const {
    const QPoint corner = FWindow.DDMnBtn_AutoTime->mapToGlobal(QPoint(0, 0));
    Left = corner.x();
    Top = corner.y() - MenuHeight;
}

void TAutoChangeControls::IntervalItemClick(TDDUIMenuItem* Item) {
    if (Item == nullptr) {
        return;
    }
    // The stop item turns the switch off through its own handler, and only when it was on, so the
    // suite is notified once.
    if (Item->Name == kStopName) {
        if (FWindow.DDChk_AutoChange->Checked()) {
            FWindow.DDChk_AutoChange->SetChecked(false);
            DDChk_AutoChangeClick();
        }
    } else {
        TSet_Info& settings = Settings();
        // Tag holds the minutes; the suite hears only of a real change, while the caption is
        // updated every time.
        const int minutes = static_cast<int>(Item->Tag);
        const bool changed = settings.AutoInterval() != minutes;
        FWindow.DDMnBtn_AutoTime->SetCaption(QStringLiteral("  ") + Item->Caption);
        settings.SetAutoInterval(minutes);
        if (changed) {
            NotifySuite(snSettingsChanged, 0, 0);
        }
    }
    // Selected mirrors Checked on every item, so the checked interval is drawn highlighted.
    SyncMenuSelection();
}

void TAutoChangeControls::SyncMenuSelection() {
    TDDUIPopupMenu* menu = FWindow.DDPM_AutoTime;
    for (int i = 0; i < menu->Count(); ++i) {
        menu->Items(i)->Selected = menu->Items(i)->Checked;
    }
    menu->update();
}

void TAutoChangeControls::CheckItem(TDDUIMenuItem* item) {
    // A radio item unchecks the other radio items of its group; any other item is checked alone.
    if (item->Kind == mkRadio) {
        TDDUIPopupMenu* menu = FWindow.DDPM_AutoTime;
        for (int i = 0; i < menu->Count(); ++i) {
            TDDUIMenuItem* other = menu->Items(i);
            if (other != item && other->Kind == mkRadio && other->GroupIndex == item->GroupIndex) {
                other->Checked = false;
            }
        }
    }
    item->Checked = true;
}

void TAutoChangeControls::RefreshAutoChangeControls() {
    TSet_Info& settings = Settings();
    // Rereads stored settings first. The first item whose Tag equals the stored interval is then
    // checked and applied as a click.
    settings.RefreshSetting();
    FWindow.DDChk_AutoChange->SetChecked(settings.AutoChange());
    ShowTip();
    TDDUIPopupMenu* menu = FWindow.DDPM_AutoTime;
    for (int i = 0; i < menu->Count(); ++i) {
        TDDUIMenuItem* item = menu->Items(i);
        if (item->Tag == settings.AutoInterval()) {
            CheckItem(item);
            IntervalItemClick(item);
            break;
        }
    }
    // Only until an interval item has been taken once: a stored interval that
    // matches no item becomes three minutes.
    if (FWindow.DDMnBtn_AutoTime->Caption().isEmpty()) {
        // Items(1) is the three-minute item.
        IntervalItemClick(menu->Items(1));
    }
}

void TAutoChangeControls::FollowAutoChange(const TWP_List& /*list*/) {
    // The box keeps telling whether the change is on; only the offer to draw
    // from the list on show depends on that list.
    ShowTip();
}

// Any other notebook page gives no list, so ShowTip offers no link.
const TWP_List* TAutoChangeControls::ShownList() const {
    switch (FWindow.DDBk_WPList->ActivePageIndex()) {
    case 0:
        return &FWindow.PrevList();
    case 1:
        return &FWindow.LocalList();
    default:
        return nullptr;
    }
}

// Entry 0 matches a list by id; the local list needs nothing more, while other lists must also
// match by tags.
bool TAutoChangeControls::DrawsFrom(const TWP_List& list) const {
    const TSet_Auto* entry = Settings().Items(0);
    return entry != nullptr && entry->id() == list.ListCID() &&
           (&list == &FWindow.LocalList() || entry->Tags() == list.ListTags());
}

// Always writes entry 0, creating it when the settings have none; callers notify the suite.
void TAutoChangeControls::StoreList(const TWP_List& list) {
    TSet_Info& settings = Settings();
    if (settings.Count() == 0) {
        settings.AddItem();
    }
    TSet_Auto& entry = *settings.Items(0);
    entry.Setid(list.ListCID());
    entry.SetTags(list.ListTags());
}

void TAutoChangeControls::ShowTip() {
    const TSet_Info& settings = Settings();
    const bool on = FWindow.DDChk_AutoChange->Checked();
    FWindow.DDMnBtn_AutoTime->setVisible(on);
    FWindow.DDLbl_AutoTip->setVisible(on);
    // With the switch off, the menu button, tip and link are hidden and any notice stops.
    if (!on) {
        FHandSetNotice.stop();
        FUseList->hide();
        return;
    }
    if (!FHandSetNotice.isActive()) {
        const TSet_Auto* entry = settings.Items(0);
        FWindow.DDLbl_AutoTip->SetCaption(
            kTipPrefix +
            (entry != nullptr ? GetListDisplayName(entry->id(), entry->Tags()) : tr("未选择列表")));
    }
    const TWP_List* shown = ShownList();
    const bool offer = !FHandSetNotice.isActive() && shown != nullptr && !DrawsFrom(*shown);
    if (offer) {
        // The link sits 6 px after the tip's text, with the text width capped by the label: tip
        // left 100, width 300, text 180 gives link left 286.
        const QRect tip = FWindow.DDLbl_AutoTip->geometry();
        const int textWidth = std::min(tip.width(), FWindow.DDLbl_AutoTip->sizeHint().width());
        FUseList->setGeometry(tip.left() + textWidth + 6, tip.top(), FUseList->sizeHint().width(),
                              tip.height());
        FUseList->raise();
    }
    FUseList->setVisible(offer);
}

// Does nothing while the switch is off or the shown page has no list.
void TAutoChangeControls::UseShownList() {
    const TWP_List* shown = ShownList();
    if (shown == nullptr || !FWindow.DDChk_AutoChange->Checked()) {
        return;
    }
    StoreList(*shown);
    ShowTip();
    NotifySuite(snSettingsChanged, 0, 0);
}

void TAutoChangeControls::HandSet() {
    if (!FWindow.DDChk_AutoChange->Checked()) {
        return;
    }
    // Restarted on every applied wallpaper, so the notice lasts kHandSetNoticeMs from the latest
    // one.
    FHandSetNotice.start();
    FWindow.DDLbl_AutoTip->SetCaption(tr("自动更换仍在进行，会换掉这张壁纸；取消勾选可暂停"));
    ShowTip();
}

QString TAutoChangeControls::GetListDisplayName(qint32 id, const QString& text) const {
    // Fixed ids have fixed names; other ids are looked up among the categories, and an unknown id
    // gives an empty name.
    switch (id) {
    case cidColour: {
        // The colour of the list named (the stored entry for the tip), not
        // of the list on show.
        bool ok = false;
        // The list text is the colour index, e.g. "3" gives 3; text that is not a number falls
        // back to index 1.
        int index = text.toInt(&ok);
        if (!ok) {
            index = 1;
        }
        const QString caption = FWindow.DDBtn_CColor != nullptr
                                    ? FWindow.DDBtn_CColor->Caption()
                                    : QCoreApplication::translate("TAutoChangeControls", "颜色");
        // A list text outside the twelve colours names no colour.
        const QString colour = index >= 0 && index < ColorCount ? ColorName(index) : QString();
        return caption + QStringLiteral(" - ") + colour;
    }
    case cidLayila:
        return QCoreApplication::translate("TAutoChangeControls", "手气");
    case cidHistory:
        return QCoreApplication::translate("TAutoChangeControls", "我的壁纸 - 足迹");
    case cidFavourites:
        return QCoreApplication::translate("TAutoChangeControls", "我的壁纸 - 收藏");
    case cidLocalAll:
        return QCoreApplication::translate("TAutoChangeControls", "我的壁纸 - 全部");
    case cidSearch:
        return QCoreApplication::translate("TAutoChangeControls", "找壁纸 - ") + text;
    case cidRecommend:
        return FWindow.DDBtn_CNew->Caption();
    default:
        break;
    }
    if (const TWP_Cate* cate = FWindow.Categories()) {
        for (int i = 0; i < cate->Count(); ++i) {
            if (cate->Items(i)->id == id) {
                const QString& name = cate->Items(i)->name;
                // The category name alone, or followed by " - " and the list text.
                return text.isEmpty() ? name : name + QStringLiteral(" - ") + text;
            }
        }
    }
    return {};
}

} // namespace zarvelo
