#include "ui/mainwindow/autochangecontrols.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "ui/mainwindow/frmzirlist.h"

#include <array>

namespace zarvelo {

namespace {

struct TIntervalItem {
    const char* name;
    const char16_t* caption;
    int minutes;
    int imageIndex;
    TMenuItemKind kind;
};

// Item 1 is named "PmThird" although it stands for three minutes.
constexpr std::array<TIntervalItem, 9> kIntervalItems{{
    {"PmStop", u"停止自动更换", 0, 0, mkNormal},
    {"PmThird", u"每三分钟", 3, 1, mkRadio},
    {"PmFive", u"每五分钟", 5, -1, mkRadio},
    {"PmTen", u"每十分钟", 10, -1, mkRadio},
    {"PmTwenty", u"每二十分钟", 20, -1, mkRadio},
    {"PmThirty", u"每三十分钟", 30, -1, mkRadio},
    {"PmHour", u"每一小时", 60, -1, mkRadio},
    {"PmTwoHour", u"每两小时", 120, -1, mkRadio},
    {"PmDay", u"每天", 1440, -1, mkRadio},
}};

const QString kStopName = QStringLiteral("PmStop");

} // namespace

const QString TAutoChangeControls::kTipPrefix = QStringLiteral("自动更换壁纸：");

TAutoChangeControls::TAutoChangeControls(TFrm_ZIR_List& window)
    : QObject(&window), FWindow(window) {
    FWindow.DDChk_AutoChange->setCursor(Qt::PointingHandCursor);
    FWindow.DDChk_AutoChange->OnClick = [this](TDDUIWidget*) { DDChk_AutoChangeClick(); };
    FWindow.DDMnBtn_AutoTime->OnBtnClick = [this](TDDUIWidget*) { DDMnBtn_AutoTimeBtnClick(); };
    FWindow.DDPM_AutoTime->setObjectName(QStringLiteral("DDPM_AutoTime"));
    FWindow.DDPM_AutoTime->setAccessibleName(QStringLiteral("自动更换间隔"));
    FWindow.DDPM_AutoTime->OnMenuShowPosition = [this](TDDUIPopupMenu*, int w, int h, int& left,
                                                       int& top) {
        DDPM_AutoTimeMenuShowPosition(w, h, left, top);
    };
    BuildIntervalMenu();
}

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
            menu->AddItem(QLatin1String(entry.name), QString::fromUtf16(entry.caption),
                          entry.minutes, entry.kind, entry.imageIndex);
        item->OnClick = [this](TDDUIMenuItem* sender) { IntervalItemClick(sender); };
    }
}

void TAutoChangeControls::DDChk_AutoChangeClick() {
    TSet_Info& settings = Settings();
    const bool checked = FWindow.DDChk_AutoChange->Checked();
    if (checked) {
        FWindow.DDMnBtn_AutoTime->show();
        if (settings.Count() == 0) {
            settings.AddItem();
        }
        TSet_Auto& entry = *settings.Items(0);
        QString name;
        const TWP_List* list = nullptr;
        if (FWindow.DDBk_WPList->ActivePageIndex() == 0) {
            list = &FWindow.wpPrevLst->WPList();
        } else if (FWindow.DDBk_WPList->ActivePageIndex() == 1 &&
                   !FWindow.wpLocalLst->Widget()->isHidden()) {
            list = &FWindow.wpLocalLst->WPList();
        }
        // On the partner page the entry keeps its list and the tip no name.
        if (list != nullptr) {
            entry.Setid(list->ListCID());
            entry.SetTags(list->ListTags());
            name = GetListDisplayName(list->ListCID(), list->ListTags());
        }
        FWindow.DDLbl_AutoTip->SetCaption(kTipPrefix + name);
        FWindow.DDLbl_AutoTip->show();
    } else {
        FWindow.DDMnBtn_AutoTime->hide();
        FWindow.DDLbl_AutoTip->hide();
    }
    settings.SetAutoChange(checked);
    // The entry and the switch are in the file; now the suite may read it.
    NotifySuite(snSettingsChanged, 0, 0);
}

void TAutoChangeControls::DDMnBtn_AutoTimeBtnClick() {
    FWindow.DDPM_AutoTime->Popup(FWindow.DDMnBtn_AutoTime->mapToGlobal(QPoint(0, 0)));
}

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
    if (Item->Name == kStopName) {
        if (FWindow.DDChk_AutoChange->Checked()) {
            FWindow.DDChk_AutoChange->SetChecked(false);
            DDChk_AutoChangeClick();
        }
    } else {
        TSet_Info& settings = Settings();
        const int minutes = static_cast<int>(Item->Tag);
        const bool changed = settings.AutoInterval() != minutes;
        FWindow.DDMnBtn_AutoTime->SetCaption(QStringLiteral("  ") + Item->Caption);
        settings.SetAutoInterval(minutes);
        if (changed) {
            NotifySuite(snSettingsChanged, 0, 0);
        }
    }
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
    settings.RefreshSetting();
    FWindow.DDChk_AutoChange->SetChecked(settings.AutoChange());
    if (FWindow.DDChk_AutoChange->Checked() && settings.Count() > 0) {
        const TSet_Auto& entry = *settings.Items(0);
        FWindow.DDMnBtn_AutoTime->show();
        FWindow.DDLbl_AutoTip->SetCaption(kTipPrefix +
                                          GetListDisplayName(entry.id(), entry.Tags()));
        FWindow.DDLbl_AutoTip->show();
    } else {
        FWindow.DDMnBtn_AutoTime->hide();
        FWindow.DDLbl_AutoTip->hide();
    }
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
        IntervalItemClick(menu->Items(1));
    }
}

void TAutoChangeControls::FollowAutoChange(const TWP_List& list) {
    const TSet_Info& settings = Settings();
    const TSet_Auto* first = settings.Items(0);
    bool checked = settings.AutoChange() && first != nullptr && first->id() == list.ListCID();
    // The catalogue's lists are told apart by their text too.
    if (&list != &FWindow.LocalList()) {
        checked = checked && first->Tags() == list.ListTags();
    }
    FWindow.DDChk_AutoChange->SetChecked(checked);
}

QString TAutoChangeControls::GetListDisplayName(qint32 id, const QString& text) const {
    switch (id) {
    case cidColour: {
        const QString listText =
            FWindow.ActiveListBox != nullptr ? FWindow.ActiveListBox->WPList().ListTags() : text;
        bool ok = false;
        int index = listText.toInt(&ok);
        if (!ok) {
            index = 1;
        }
        const QString caption = FWindow.DDBtn_CColor != nullptr ? FWindow.DDBtn_CColor->Caption()
                                                                : QStringLiteral("颜色");
        // A list text outside the twelve colours names no colour.
        const QString colour = index >= 0 && index < ColorCount
                                   ? ColorName(index)
                                   : QString();
        return caption + QStringLiteral(" - ") + colour;
    }
    case cidLayila:
        return QStringLiteral("手气");
    case cidHistory:
        return QStringLiteral("我的壁纸 - 足迹");
    case cidFavourites:
        return QStringLiteral("我的壁纸 - 收藏");
    case cidLocalAll:
        return QStringLiteral("我的壁纸 - 全部");
    case cidSearch:
        return QStringLiteral("找壁纸 - ") + text;
    case cidRecommend:
        return FWindow.DDBtn_CNew->Caption();
    default:
        break;
    }
    if (const TWP_Cate* cate = FWindow.Categories()) {
        for (int i = 0; i < cate->Count(); ++i) {
            if (cate->Items(i)->id == id) {
                const QString& name = cate->Items(i)->name;
                return text.isEmpty() ? name : name + QStringLiteral(" - ") + text;
            }
        }
    }
    return {};
}

} // namespace zarvelo
