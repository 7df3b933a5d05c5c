// skin-gallery: every control of the skinned-control kit in each of its
// states, with two pop-up menus open, drawn from the default skin.
//
//   skin-gallery [--skin DIR] [--screenshot FILE]
//
// --skin takes the pictures from DIR instead of Skin/Default/ next to the
// program. --screenshot writes the window with its open menus to FILE (PNG)
// and quits; the picture has the screen's device pixel ratio.
#include "platform/paths.h"
#include "ui/skin/dduibook.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduicheckbox.h"
#include "ui/skin/dduiedit.h"
#include "ui/skin/dduiform.h"
#include "ui/skin/dduiimages.h"
#include "ui/skin/dduilabel.h"
#include "ui/skin/dduilistbox.h"
#include "ui/skin/dduilistview.h"
#include "ui/skin/dduimenubutton.h"
#include "ui/skin/dduipanel.h"
#include "ui/skin/dduipopupmenu.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <optional>

using namespace zarvelo;

namespace {

// main sets this once, before the gallery is built; Pic and the cursor loading read it.
QString Skin; // skin folder, SkinDir() when empty

// Every gallery picture is loaded by file name from the chosen skin folder.
QPixmap Pic(const char* name) {
    return LoadSkinPicture(QString::fromLatin1(name), Skin);
}

// This array is kept in step with kStateNames. Loops over the first two or three entries show the
// normal, over and down looks of two- and three-state pictures.
const std::optional<TButtonStatus> kStates[] = {bsNormal, bsOver, bsDown, bsDisable, bsSelect};
const char* const kStateNames[] = {"正常", "悬停", "按下", "禁用", "选中"};

// Shows a control in a fixed status (disabled is the real disabled state).
void Show(TDDUIWidget* control, std::optional<TButtonStatus> status) {
    // The real disabled state also stops clicks, since PerformClick and a mouse release both check
    // isEnabled.
    if (status == bsDisable) {
        control->setEnabled(false);
    } else {
        // nullopt clears any fixed look, so the control goes back to its tracked status.
        control->SetForcedStatus(status);
    }
}

// Moves the mouse over a point of a widget, so hot tracking shows.
void Hover(QWidget* widget, QPoint pos) {
    // This is a synthetic move with no button held, delivered at once with both the local and the
    // global point.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class Gallery : public QWidget {
public:
    Gallery() {
        // BuildTopBar places buttons from width(), so the size must be set first.
        resize(1185, 720);
        auto* frame = new TDDUIForm(this);
        frame->ImgFrame = QStringLiteral("Bkg_Frm.png");
        frame->ImgLogo = QStringLiteral("Logo.png");
        frame->ImgClose = QStringLiteral("Btn_Close.png");
        frame->ImgMin = QStringLiteral("Btn_Min.png");
        frame->FormSplit = {8, 30, 95, 172};
        frame->LogoLeftFix = 3 + 5;
        frame->LogoTopFix = 5;
        frame->TitleTopFix = 5;
        frame->BtnTopFix = 4;
        frame->BtnRightFix = -5;
        frame->LoadSkin(Skin);
        frame->SetCaption(QStringLiteral("Zarvelo 控件一览"));
        setWindowTitle(QStringLiteral("Zarvelo"));

        // BuildPopups must come after BuildInputs, because its lambdas use FMenuButton.
        BuildTopBar(frame);
        BuildButtons();
        BuildInputs();
        BuildViewer();
        BuildLists();
        BuildPopups();
    }

    // The window with its open menus, as one picture.
    QImage Screenshot() {
        // The pop-up menus are separate windows that grab() does not capture. Each visible menu is
        // drawn at its offset from the window: a menu at (120,300) with the window at (20,20)
        // lands at (100,280).
        QImage image = grab().toImage();
        QPainter painter(&image);
        for (TDDUIPopupMenu* menu : {FIntervalMenu, FCategoryMenu}) {
            if (menu->isVisible()) {
                painter.drawPixmap(menu->geometry().topLeft() - geometry().topLeft(), menu->grab());
            }
        }
        return image;
    }

    void OpenMenus() {
        // Calls the menu button's handler directly, which pops the interval menu up as a click
        // would.
        FMenuButton->OnBtnClick(FMenuButton);
        FIntervalMenu->ItemByName(QStringLiteral("PmTen"))->Selected = false;
        // The pointer rests on the centre of the menu's item at index 3, so its hot look shows in
        // the picture.
        Hover(FIntervalMenu, FIntervalMenu->ItemRect(FIntervalMenu->Items(3)).center());
        // Screen point of the bottom-left corner of the category button, so the menu opens just
        // below it.
        const QPoint below = FCategoryButton->mapToGlobal(QPoint(0, FCategoryButton->height()));
        FCategoryMenu->Popup(below);
        Hover(FCategoryMenu, FCategoryMenu->ItemRect(FCategoryMenu->Items(1)).center());
        // With 26-pixel rows, y = 36 falls in the second row from the top of the box.
        Hover(FListBox, QPoint(40, FListBox->itemHeight() + 10));
        // Hovers the swatch at index 7, whose frame then draws in the accent colour.
        Hover(FColors, FColors->ItemRect(FColors->Items(7)).center());
    }

private:
    // Section titles share one font and colour, with a fixed height of 18 pixels.
    TDDUILabel* Heading(const QString& text, int x, int y, int w = 300) {
        auto* label = new TDDUILabel(this);
        TDDUIFont font{SkinFont(9, true), QColor(0x5B, 0x67, 0x73)};
        label->SetFont(font);
        label->SetCaption(text);
        label->setGeometry(x, y, w, 18);
        return label;
    }

    // AutoSize is on and only a position is set, so the size comes from the button itself; states
    // is passed on as its state count.
    TDDUIButton* Button(QWidget* parent, const char* picture, int states, int x, int y,
                        const QString& caption = QString()) {
        auto* button = new TDDUIButton(parent);
        button->SetAutoSize(true);
        button->SetPicture(Pic(picture));
        button->SetStateCount(states);
        button->SetCaption(caption);
        button->move(x, y);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    }

    void BuildTopBar(TDDUIForm* frame) {
        int x = 190; // right of the gallery's caption
        const char* tabs[] = {"List_Tab_WP.png", "List_Tab_User.png", "List_Tab_OEM.png"};
        // Tabs sit edge to edge because x advances by each tab's width. The first is selected, the
        // second fixed to the over look, the third left normal.
        for (int i = 0; i < 3; ++i) {
            TDDUIButton* tab = Button(frame, tabs[i], 3, x, 5);
            tab->SetButtonTab(true);
            if (i == 0) {
                tab->SetSelected(true);
            } else if (i == 1) {
                tab->SetForcedStatus(bsOver);
            }
            x += tab->width();
        }
        // Settings and feedback left of the caption buttons; feedback hovered.
        const int settings = width() - 5 - 2 * 30 - 7 - 30;
        Button(frame, "Btn_Settings.png", 2, settings, 4);
        Button(frame, "Btn_FeedBack.png", 2, settings - 3 - 30, 4)->SetForcedStatus(bsOver);
    }

    void BuildButtons() {
        Heading(QStringLiteral("按钮：正常、悬停、按下、禁用、选中"), 20, 44);
        // Five buttons 58 pixels apart, each shown in kStates[i], with the matching kStateNames
        // label below it.
        for (int i = 0; i < 5; ++i) {
            TDDUIButton* button =
                Button(this, "Btn_Cates.png", 3, 20 + i * 58, 64, QStringLiteral("推荐"));
            button->SetSplit(25, 34);
            button->SetFonts(ButtonFonts());
            Show(button, kStates[i]);
            auto* caption = new TDDUILabel(this);
            caption->SetCaption(QString::fromUtf8(kStateNames[i]));
            caption->SetAlignment(Qt::AlignHCenter);
            caption->SetFont({SkinFont(8), QColor(0x8A, 0x96, 0xA3)});
            // The label is 53 wide and centred, so it sits under its button at the same x.
            caption->setGeometry(20 + i * 58, 96, 53, 14);
        }
        TDDUIButton* color =
            Button(this, "Btn_Cates.png", 3, 20 + 5 * 58, 64, QStringLiteral("颜色"));
        color->SetGraph(Pic("Btn_Color.png"));
        // The category menu opens under "更多", in the free right column.
        FCategoryButton = Button(this, "Btn_Cates.png", 3, 950, 44, QStringLiteral("更多"));
        FCategoryButton->SetForcedStatus(bsOver);

        const char* local[] = {"全部(12)", "收藏(3)", "足迹(5)", "头像(0)"};
        // Four local tabs 108 apart: the second has a graph and is selected, and the third is
        // fixed to the over look.
        for (int i = 0; i < 4; ++i) {
            TDDUIButton* tab =
                Button(this, "Local_Tab.png", 3, 20 + i * 108, 118, QString::fromUtf8(local[i]));
            tab->SetButtonTab(true);
            if (i == 1) {
                tab->SetGraph(Pic("Local_Fav_Logo.png"));
                tab->SetSelected(true);
            } else if (i == 2) {
                tab->SetForcedStatus(bsOver);
            }
        }

        // These pictures have three states, so i walks normal, over and down. The two loops that
        // follow use two-state pictures and stop at over.
        for (int i = 0; i < 3; ++i) {
            Show(Button(this, "Viewer_Return.png", 3, 470 + i * 80, 64), kStates[i]);
        }
        for (int i = 0; i < 2; ++i) {
            Show(Button(this, "Btn_LocalWP.png", 2, 470 + i * 110, 122), kStates[i]);
        }
        for (int i = 0; i < 2; ++i) {
            Show(Button(this, "Viewer_Btn_SetWP.png", 2, 700, 110 + i * 44), kStates[i]);
        }
        for (int i = 0; i < 3; ++i) {
            Show(Button(this, "Viewer_Prev_Thumb.png", 3, 860 + i * 24, 64), kStates[i]);
            Show(Button(this, "Viewer_Next_Thumb.png", 3, 860 + i * 24, 112), kStates[i]);
        }
    }

    void BuildInputs() {
        Heading(QStringLiteral("复选框、标签、编辑框、菜单按钮"), 20, 164);
        for (int i = 0; i < 4; ++i) {
            auto* check = new TDDUICheckBox(this);
            check->SetPicture(Pic("Chk_AutoChange.png"));
            check->setGeometry(20 + i * 96, 186, 84, 18);
            // Checked state and look combine as: unchecked normal, unchecked over, checked normal,
            // checked over. A fifth, disabled and checked, follows.
            check->SetChecked(i >= 2);
            // std::optional(bsOver) gives both branches of ?: the same type; a bare enum against
            // nullopt would not compile.
            check->SetForcedStatus(i % 2 == 1 ? std::optional(bsOver) : std::nullopt);
        }
        auto* disabled = new TDDUICheckBox(this);
        disabled->SetPicture(Pic("Chk_AutoChange.png"));
        disabled->setGeometry(20 + 4 * 96, 186, 84, 18);
        disabled->SetChecked(true);
        disabled->setEnabled(false);

        const char* labels[] = {"自动更换壁纸：推荐", "链接：正常", "链接：悬停", "链接：禁用"};
        for (int i = 0; i < 4; ++i) {
            auto* label = new TDDUILabel(this);
            label->SetCaption(QString::fromUtf8(labels[i]));
            label->setGeometry(20 + i * 130, 212, 126, 20);
            // Label 0 keeps the plain look. Labels 1 to 3 get the link look, shown normal, fixed
            // over, and really disabled.
            if (i > 0) {
                label->SetLinkLook();
                Show(label, i == 2   ? std::optional(bsOver)
                            : i == 3 ? std::optional(bsDisable)
                                     : std::nullopt);
            }
        }

        for (int i = 0; i < 2; ++i) {
            auto* edit = new TDDUIEdit(this);
            edit->SetImgEdit(Pic("Edt_Bkg.png"));
            edit->SetImgInput(Pic("Edt_Input.png"));
            edit->SetImgExtra(Pic("Edt_Extra.png"));
            edit->SetExtraStateCount(2);
            edit->SetImgX(3, 6);
            edit->SetSelColor(Qt::yellow);
            edit->setGeometry(20 + i * 200, 240, 186, 28);
            edit->SetText(i == 0 ? QStringLiteral("找壁纸") : QStringLiteral("星空 海边"));
            if (i == 1) {
                // Only the second edit is fixed to the down look; the first stays in its tracked
                // status.
                edit->SetForcedStatus(bsDown);
            }
        }

        FMenuButton = new TDDUIMenuButton(this);
        FMenuButton->SetPicture(Pic("MnBtn_AutoTime.png"));
        FMenuButton->SetButtonSplitX(78);
        FMenuButton->SetWholeBtnMode(true);
        FMenuButton->SetFont(ButtonFonts().FontNormal);
        FMenuButton->SetCaption(QStringLiteral("  每三分钟"));
        FMenuButton->setGeometry(1045, 340, 100, 20);
    }

    void BuildViewer() {
        Heading(QStringLiteral("面板、图片列表与图片仓库、悬停工具"), 20, 282);
        auto* panel = new TDDUIPanel(this);
        panel->SetPicture(Pic("Bkg_Viewer.png"));
        panel->SetImgSplit({0, 1, 0, 2});
        panel->setGeometry(20, 302, 330, 190);
        // Runs after the panel's picture is drawn, writing the text 10 and 8 pixels inside the
        // work rect.
        panel->OnAfterDraw = [](TDDUIPanel*, QPainter& canvas, const QRect& work) {
            canvas.setFont(SkinFont(9));
            canvas.setPen(QColor(0x8A, 0x96, 0xA3));
            canvas.drawText(work.adjusted(10, 8, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                            QStringLiteral("ImgSplit 面板（绘制后事件）"));
        };

        // The buttons below read images row * 3 + column, so the three strips give indices 0 to 8;
        // row 1, column 2 reads image 5.
        FImages = std::make_unique<TDDUIImageList>(43, 48);
        for (const char* name :
             {"Viewer_Btn_Fav.png", "Viewer_Btn_Save.png", "Viewer_Btn_Info.png"}) {
            FImages->AddStrip(Pic(name));
        }
        // Slot 0 backs the single strip button. Slots 1 to 3 back the column's rows, read as row +
        // 1.
        FStorage.SetImage(0, Pic("Viewer_Btn_Bkg.png"));
        FStorage.SetImage(1, Pic("Viewer_Btn_Bkg_Top.png"));
        FStorage.SetImage(2, Pic("Viewer_Btn_Bkg_Middle.png"));
        FStorage.SetImage(3, Pic("Viewer_Btn_Bkg_Bottom.png"));
        // The viewer's button column, once per state (favourite shown as set
        // in the last one).
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                auto* button = new TDDUIButton(panel);
                button->SetAutoSize(true);
                button->SetStateCount(3);
                button->SetPicture(FStorage.Image(row + 1));
                button->SetGraph(FImages->Image(row * 3 + column));
                button->move(20 + column * 56, 32 + row * 48);
                // The column picks normal, over or down from kStates.
                button->SetForcedStatus(kStates[column]);
            }
        }
        auto* strip = new TDDUIButton(panel);
        strip->SetAutoSize(true);
        strip->SetStateCount(3);
        strip->SetPicture(FStorage.Image(0));
        // Image 8 is the last of the nine the column used.
        strip->SetGraph(FImages->Image(8));
        strip->move(200, 32);

        // A thumbnail cell with its hover tools.
        auto* cell = new TDDUIPanel(this);
        cell->SetPicture(Pic("PrevBkgSmall.png"));
        cell->setGeometry(370, 302, 205, 115);
        auto* bottom = new TDDUIImage(cell);
        bottom->SetAutoSize(false);
        // The band spans the cell's bottom 24 pixels, from y = 91.
        bottom->setGeometry(0, 115 - 24, 205, 24);
        // AutoSize is off, so the picture is scaled to exactly the band's 205x24.
        QPixmap veil = Pic("Pre_HotBkg.png").scaled(205, 24);
        bottom->SetPicture(veil);
        auto* set = new TDDUIImage(cell);
        set->SetPicture(Pic("PrevSetWP.png"));
        // 115 - 24 - 5 + 5 = 91, the top of the band.
        set->move(3, 115 - 24 - 5 + 5);
        // The button sits at (185, 95), three pixels in from the cell's bottom-right for a
        // 17-pixel size.
        auto* fav = Button(cell, "PrevFav.png", 2, 205 - 17 - 3, 115 - 17 - 3);
        fav->SetSelected(true);
        auto* down = new TDDUIImage(cell);
        down->SetPicture(Pic("PrevDown.png"));
        // Placed at (165, 95) inside the cell.
        down->move(205 - 2 * 20, 115 - 20);
        Button(cell, "PrevClose.png", 3, 205 - 24, 0);
        for (int i = 0; i < 3; ++i) {
            // The same close picture in three states, 30 pixels apart, below the cell.
            Show(Button(this, "PrevClose.png", 3, 370 + i * 30, 424), kStates[i]);
        }
        auto* open = new TDDUIImage(this);
        open->SetPicture(Pic("PrevDownOpen.png"));
        open->move(470, 428);
        // A panel with no picture set, holding a label that fills it.
        auto* panelWhite = new TDDUIPanel(this);
        panelWhite->setGeometry(500, 424, 75, 24);
        auto* whiteText = new TDDUILabel(panelWhite);
        whiteText->SetCaption(QStringLiteral("白色面板"));
        whiteText->SetAlignment(Qt::AlignHCenter);
        whiteText->setGeometry(panelWhite->rect());

        // Hint bubble and information pop-up surfaces.
        auto* tip = new TDDUIPanel(this);
        tip->SetPicture(Pic("Tip_bkg.png"));
        tip->setGeometry(370, 456, 114, 42);
        Button(tip, "Tip_Close.png", 2, 114 - 16, 12);
        auto* info = new TDDUIPanel(this);
        info->SetPicture(Pic("Viewer_Hint_Bkg.png"));
        info->SetImgSplit({9, 29, 200, 118});
        info->setGeometry(600, 302, 212, 115);
        const char* links[] = {"这张壁纸的故事", "同一位摄影师的作品", "更多星空壁纸"};
        for (int i = 0; i < 3; ++i) {
            auto* link = new TDDUILabel(info);
            link->SetLinkLook();
            link->SetCaption(QString::fromUtf8(links[i]));
            link->setGeometry(10, 10 + i * 35, 190, 25);
            if (i == 1) {
                link->SetForcedStatus(bsOver);
            }
        }
        auto* prev = new TDDUIImage(this);
        prev->SetPicture(Pic("Viewer_Prev.png"));
        prev->move(830, 302);
        auto* next = new TDDUIImage(this);
        next->SetPicture(Pic("Viewer_Next.png"));
        next->move(885, 302);
        auto* cursors = new TDDUILabel(this);
        cursors->setGeometry(830, 390, 100, 20);
        cursors->SetCaption(QStringLiteral("上一张 / 下一张"));
        // Each cursor is loaded once and used twice: as the image's mouse cursor and, through
        // pixmap(), as a picture drawn below.
        const QCursor prevCursor = LoadSkinCursor(QStringLiteral("Viewer_Prev.cur"), Skin);
        const QCursor nextCursor = LoadSkinCursor(QStringLiteral("Viewer_Next.cur"), Skin);
        prev->setCursor(prevCursor);
        next->setCursor(nextCursor);
        for (int i = 0; i < 2; ++i) {
            auto* shown = new TDDUIImage(this);
            shown->SetPicture((i == 0 ? prevCursor : nextCursor).pixmap());
            shown->move(840 + i * 50, 414);
        }
    }

    void BuildLists() {
        Heading(QStringLiteral("列表框、页面簿、图标列表"), 20, 508);
        // Page order follows AddPage: list first, then tips, matching the tab index i.
        auto* book = new TDDuiBook(this);
        book->setGeometry(20, 560, 330, 130);
        TDDUIPage* listPage = book->AddPage(QStringLiteral("DDPg_List"));
        TDDUIPage* tipsPage = book->AddPage(QStringLiteral("DDPg_Tips"));
        const char* pages[] = {"列表", "空状态"};
        for (int i = 0; i < 2; ++i) {
            TDDUIButton* tab =
                Button(this, "Btn_Cates.png", 3, 20 + i * 56, 528, QString::fromUtf8(pages[i]));
            tab->SetButtonTab(true);
            tab->SetSelected(i == 0);
            // The tab's index is captured by value, so each tab activates its own page.
            tab->OnSelect = [book, i](TDDUIWidget*) { book->SetActivePageIndex(i); };
        }
        FListBox = new TDDUIListBox(listPage);
        FListBox->setGeometry(0, 0, 330, 130);
        TDDUIScrollBarRes bars;
        // Scroll-bar pictures come from the same skin folder as everything else.
        bars.Load(QStringLiteral("ScrollBar_Back.png"), QStringLiteral("ScrollBar_Slider.png"),
                  Skin);
        bars.SliderSplit = {0, 6, 0, 11};
        bars.TrackSplit = {3, 1, 6, 2};
        FListBox->SetVerScrollRes(bars);
        FListBox->SetItemHeight(26);
        FListBox->SetBorderColor(QColor(0xD5, 0xDB, 0xE3));
        for (int i = 0; i < 12; ++i) {
            TDDUILBoxItem* item = FListBox->AddItem();
            item->Caption = QStringLiteral("第 %1 页 · 壁纸").arg(i + 1);
            // Only the fourth item is disabled; the owner-draw handler below greys it.
            item->Enabled = i != 3;
        }
        FListBox->VerScroll()->ScrollTo(FListBox->itemHeight()); // scrolled by one item
        // Disabled items get a grey ground; the box draws the captions.
        FListBox->OnItemOwnerDraw = [](TDDUIListBox*, QPainter& canvas, int, TDDUILBoxItem* item,
                                       bool& defaultDraw) {
            if (!item->Enabled) {
                canvas.fillRect(item->ItemRect(), QColor(0xF5, 0xF7, 0xFA));
            }
            // Leaving defaultDraw true lets the box draw the caption itself after this handler.
            defaultDraw = true;
        };
        auto* tips = new TDDUIImage(tipsPage);
        tips->SetPicture(Pic("Tips_NoneFav.png"));

        auto* tipsShown = new TDDUIImage(this);
        tipsShown->SetAutoSize(false);
        tipsShown->setGeometry(370, 508, 280, 180);
        tipsShown->SetPicture(Pic("Tips_NoneHistory.png"));

        FColors = new TDDUIListView(this);
        FColors->setGeometry(670, 528, 104, 80);
        // Cells are 23 square with a margin of 2, inside a 104x80 view.
        FColors->ItemWidth = 23;
        FColors->ItemHeight = 23;
        FColors->MarginItem = 2;
        FColors->BorderColor = QColor(0xD5, 0xDB, 0xE3);
        // An array captured by value is copied into the lambda, so the colours outlive BuildLists.
        const QRgb colors[] = {0xFF5A6A, 0xFF8A3D, 0xFFC13B, 0xF2E94E, 0x3CC87A, 0x2EC4B6,
                               0x3EA6FF, 0x5663F0, 0x9B5DE5, 0xF15BB5, 0x8A96A3, 0x222831};
        for (int i = 0; i < 12; ++i) {
            // The swatch colour is read as colors[item->Index()], so the view must hold no more
            // than twelve items.
            FColors->AddItem(QString::number(i), QString::number(i));
        }
        FColors->SetSelected(FColors->Items(2), true);
        FColors->OnItemOwnerDraw = [colors](TDDUIListView* view, QPainter& canvas,
                                            TDDUIListItem* item, const QRect& r,
                                            bool& defaultDraw) {
            // With defaultDraw false the view draws nothing of its own. The swatch is inset 2
            // pixels, and its frame takes the accent colour when hot or selected.
            defaultDraw = false;
            canvas.fillRect(r.adjusted(2, 2, -2, -2), QColor(colors[item->Index()]));
            const bool hot = item == view->HotItem() || item->Selected();
            canvas.setPen(hot ? QColor(kAccentColor) : QColor(0xC5, 0xCD, 0xD6));
            canvas.drawRect(r.adjusted(0, 0, -1, -1));
        };

        auto* strip = new TDDUIListView(this);
        strip->setGeometry(670, 620, 240, 47);
        strip->ItemWidth = 52;
        strip->ItemHeight = 30;
        strip->MarginItem = 4;
        strip->Transparent = true;
        for (int i = 0; i < 4; ++i) {
            // Items carry a one-space caption; the look comes from OnAfterItemDraw.
            strip->AddItem(QStringLiteral(" "), QString::number(i));
        }
        strip->SetSelected(strip->Items(1), true);
        // Paints over each item after its normal drawing, adding a 2-pixel red frame to the
        // selected one.
        strip->OnAfterItemDraw = [](TDDUIListView*, QPainter& canvas, TDDUIListItem* item,
                                    const QRect& r) {
            canvas.fillRect(r.adjusted(1, 1, -1, -1), QColor(0xE3, 0xE8, 0xEE));
            if (item->Selected()) {
                canvas.setPen(QPen(Qt::red, 2));
                canvas.drawRect(r.adjusted(1, 1, -1, -1));
            }
        };
    }

    void BuildPopups() {
        FIntervalMenu = new TDDUIPopupMenu(this);
        FIntervalMenu->ImgBkg = Pic("PM_Bkg.png");
        FIntervalMenu->ImgSplit = {5, 10, 8, 11};
        FIntervalMenu->ImgLine = Pic("PM_Line.png");
        FIntervalMenu->AssociateHandle = -1;
        const char* names[] = {"PmStop",   "PmThird", "PmFive",    "PmTen", "PmTwenty",
                               "PmThirty", "PmHour",  "PmTwoHour", "PmDay"};
        const char* captions[] = {"停止自动更换", "每三分钟", "每五分钟", "每十分钟", "每二十分钟",
                                  "每三十分钟",   "每一小时", "每两小时", "每天"};
        const int tags[] = {0, 3, 5, 10, 20, 30, 60, 120, 1440};
        // names, captions and tags are parallel arrays of nine. A separator follows the first,
        // non-radio item to set it apart from the radio items.
        for (int i = 0; i < 9; ++i) {
            FIntervalMenu->AddItem(QString::fromLatin1(names[i]), QString::fromUtf8(captions[i]),
                                   tags[i], i == 0 ? mkNormal : mkRadio);
            if (i == 0) {
                FIntervalMenu->AddSeparator();
            }
        }
        // The checked and selected item has the same caption text as the menu button.
        FIntervalMenu->ItemByName(QStringLiteral("PmThird"))->Checked = true;
        FIntervalMenu->ItemByName(QStringLiteral("PmThird"))->Selected = true;
        FIntervalMenu->ItemByName(QStringLiteral("PmDay"))->Enabled = false;
        // Aligns the menu's left edge with the button and its bottom with the button's top, so it
        // opens upward. With the button's top at y = 360 and a menu 200 high, top becomes 160.
        FIntervalMenu->OnMenuShowPosition = [this](TDDUIPopupMenu*, int, int height, int& left,
                                                   int& top) {
            const QPoint corner = FMenuButton->mapToGlobal(QPoint(0, 0));
            left = corner.x();
            top = corner.y() - height;
        };
        // The lambda holds the menu pointer itself rather than this.
        TDDUIPopupMenu* menu = FIntervalMenu;
        FMenuButton->OnBtnClick = [menu](TDDUIWidget* sender) {
            // Popup receives the button's top-left corner in screen coordinates.
            menu->Popup(sender->mapToGlobal(QPoint(0, 0)));
        };

        FCategoryMenu = new TDDUIPopupMenu(this);
        // Shares the interval menu's background and separator pictures, and adds its own up and
        // down picture.
        FCategoryMenu->ImgBkg = FIntervalMenu->ImgBkg;
        FCategoryMenu->ImgSplit = {5, 10, 8, 11};
        FCategoryMenu->ImgLine = FIntervalMenu->ImgLine;
        FCategoryMenu->ImgUpDown = Pic("PM_UpDown.png");
        FCategoryMenu->AssociateHandle = -1;
        FCategoryMenu->AlphaWidth = 8;
        FCategoryMenu->MarginText = 2;
        FCategoryMenu->MarginItemX = 2;
        FCategoryMenu->MarginItemY = 2;
        FCategoryMenu->MaxHeight = 299;
        const char* tags2[] = {"风景", "星空", "城市", "海边", "森林", "雪山", "花卉", "动物",
                               "建筑", "极简", "抽象", "动漫", "游戏", "汽车", "节日"};
        for (int i = 0; i < 15; ++i) {
            // Names run from DDBtn_C1_0 to DDBtn_C1_14, every item has tag 1, and only the item at
            // index 3 starts selected.
            TDDUIMenuItem* item = FCategoryMenu->AddItem(QStringLiteral("DDBtn_C1_%1").arg(i),
                                                         QString::fromUtf8(tags2[i]), 1, mkRadio);
            item->Selected = i == 3;
        }
    }

    // The widget pointers refer to children the gallery owns through Qt parenting. The image list
    // and storage live as long as the gallery.
    TDDUIMenuButton* FMenuButton = nullptr;
    TDDUIButton* FCategoryButton = nullptr;
    TDDUIPopupMenu* FIntervalMenu = nullptr;
    TDDUIPopupMenu* FCategoryMenu = nullptr;
    TDDUIListBox* FListBox = nullptr;
    TDDUIListView* FColors = nullptr;
    std::unique_ptr<TDDUIImageList> FImages;
    TDDUIImageStorage FStorage;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption skinOption(QStringLiteral("skin"),
                                        QStringLiteral("Skin folder (default: Skin/Default/ next "
                                                       "to the program)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Write the window to FILE (PNG) and quit."),
                                        QStringLiteral("FILE"));
    parser.addOption(skinOption);
    parser.addOption(shotOption);
    parser.process(app);

    InitProgramPaths();
    // A user-given folder gets a trailing slash. InitProgramPaths runs first, before SkinDir is
    // read.
    Skin = parser.isSet(skinOption) ? WithTrailingSlash(parser.value(skinOption)) : SkinDir();

    Gallery gallery;
    gallery.move(20, 20);
    gallery.show();
    // Called after show(), so mapToGlobal gives real screen positions for the menus.
    gallery.OpenMenus();
    if (!parser.isSet(shotOption)) {
        return QApplication::exec();
    }
    const QString file = parser.value(shotOption);
    int status = 0;
    // A zero timer fires once the event loop runs. status is captured by reference and becomes 1
    // when saving fails.
    QTimer::singleShot(0, &gallery, [&] {
        status = gallery.Screenshot().save(file, "PNG") ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    // The exit code is the save result, not exec()'s value.
    return status;
}
