// Behaviour of the skinned controls: tab groups, buttons, check boxes, menu
// buttons, the edit, the pop-up menu, the icon list view and the book.
#include "tests/ui/uievents.h"
#include "ui/skin/dduibook.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduicheckbox.h"
#include "ui/skin/dduiedit.h"
#include "ui/skin/dduiform.h"
#include "ui/skin/dduilistview.h"
#include "ui/skin/dduimenubutton.h"
#include "ui/skin/dduinotice.h"
#include "ui/skin/dduipanel.h"
#include "ui/skin/dduipopupmenu.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace zarvelo {
namespace {

using test::Click;
using test::Enter;
using test::Leave;
using test::Press;
using test::Release;

// A gray strip of states frames laid side by side, each of the given size. For example, Strip(3,
// {40, 20}) is 120 by 20.
QPixmap Strip(int states, QSize size) {
    QPixmap strip(size.width() * states, size.height());
    strip.fill(Qt::gray);
    return strip;
}

// Two parents each hold three tab buttons. Selection is expected to be exclusive within one parent
// only. The OnSelect and OnClick handlers record their senders.
class TabGroups : public ::testing::Test {
protected:
    TabGroups() {
        for (QWidget* parent : {&FTop, &FLocal}) {
            for (int i = 0; i < 3; ++i) {
                auto* tab = new TDDUIButton(parent);
                tab->SetButtonTab(true);
                tab->resize(50, 20);
                // The handlers capture the fixture, which outlives the tabs because Qt deletes the
                // children with FTop and FLocal.
                tab->OnSelect = [this](TDDUIWidget* sender) { FSelected.push_back(sender); };
                tab->OnClick = [this](TDDUIWidget* sender) { FClicked.push_back(sender); };
                (parent == &FTop ? FTopTabs : FLocalTabs).push_back(tab);
            }
        }
        // A plain button, not a tab, that starts selected. The tab clicks must leave it alone.
        FPlain = new TDDUIButton(&FTop);
        FPlain->SetSelected(true);
    }

    // Counts the selected tabs in one group.
    [[nodiscard]] static int SelectedCount(const std::vector<TDDUIButton*>& tabs) {
        int n = 0;
        for (const TDDUIButton* tab : tabs) {
            n += tab->Selected() ? 1 : 0;
        }
        return n;
    }

    QWidget FTop;
    QWidget FLocal;
    std::vector<TDDUIButton*> FTopTabs;
    std::vector<TDDUIButton*> FLocalTabs;
    TDDUIButton* FPlain = nullptr; // not a tab, shown selected
    std::vector<TDDUIWidget*> FSelected;
    std::vector<TDDUIWidget*> FClicked;
};

// The order 1, 2, 0 moves the selection from another tab every time, ending back at the first one.
TEST_F(TabGroups, ClickSelectsExactlyOneAndRaisesOnSelect) {
    FTopTabs[0]->SetSelected(true);
    for (const int i : {1, 2, 0}) {
        FSelected.clear();
        Click(FTopTabs[static_cast<size_t>(i)]);
        EXPECT_TRUE(FTopTabs[static_cast<size_t>(i)]->Selected());
        EXPECT_EQ(SelectedCount(FTopTabs), 1);
        ASSERT_EQ(FSelected.size(), 1U);
        EXPECT_EQ(FSelected[0], FTopTabs[static_cast<size_t>(i)]);
    }
    // The other group and the plain button keep their state.
    EXPECT_EQ(SelectedCount(FLocalTabs), 0);
    EXPECT_TRUE(FPlain->Selected());
}

TEST_F(TabGroups, ClickOnTheSelectedTabRaisesOnlyOnClick) {
    // The first click makes tab 1 the selected one, and the events it raised are then cleared.
    Click(FTopTabs[1]);
    FSelected.clear();
    FClicked.clear();
    Click(FTopTabs[1]);
    EXPECT_TRUE(FSelected.empty());
    ASSERT_EQ(FClicked.size(), 1U);
    EXPECT_TRUE(FTopTabs[1]->Selected());
}

TEST_F(TabGroups, SetSelectedKeepsOneSelectedWithoutEvents) {
    // Programmatic selection also keeps only one tab selected, but raises no OnSelect.
    FTopTabs[0]->SetSelected(true);
    FTopTabs[2]->SetSelected(true);
    EXPECT_FALSE(FTopTabs[0]->Selected());
    EXPECT_EQ(SelectedCount(FTopTabs), 1);
    EXPECT_TRUE(FSelected.empty());
    // The owner may clear the look of every tab (a list no tab stands for).
    FTopTabs[2]->SetSelected(false);
    EXPECT_EQ(SelectedCount(FTopTabs), 0);
}

// Each handler appends a word, so the final list shows both the order and the count of the events.
TEST(Button, MouseEventsAndStatus) {
    TDDUIButton button;
    button.resize(40, 20);
    std::vector<std::string> events;
    button.OnMouseEnter = [&](TDDUIWidget*) { events.push_back("enter"); };
    button.OnMouseLeave = [&](TDDUIWidget*) { events.push_back("leave"); };
    button.OnMouseDown = [&](TDDUIWidget*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        // A bool prints as 1 or 0, so "down 1 5,6" means a left button press at (5, 6).
        events.push_back("down " + std::to_string(b == Qt::LeftButton) + " " + std::to_string(x) +
                         "," + std::to_string(y));
    };
    button.OnClick = [&](TDDUIWidget*) { events.push_back("click"); };

    Enter(&button);
    EXPECT_EQ(button.Status(), bsOver);
    Press(&button, {5, 6});
    EXPECT_EQ(button.Status(), bsDown);
    // Pressed and released inside the button: this pair gives the one expected "click".
    Release(&button, {5, 6});
    // Released outside: no click.
    Press(&button, {5, 6});
    // x = 60 lies outside the 40-pixel-wide button.
    Release(&button, {60, 6});
    Leave(&button);
    EXPECT_EQ(button.Status(), bsNormal);
    EXPECT_EQ(events,
              (std::vector<std::string>{"enter", "down 1 5,6", "click", "down 1 5,6", "leave"}));

    // A disabled button shows the disabled status and turns a click into no event.
    button.setEnabled(false);
    events.clear();
    Click(&button);
    EXPECT_EQ(button.Status(), bsDisable);
    EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);
}

// The keyboard focus has a mark of its own: neither the normal nor the
// mouse-over look, and a mouse click never moves the focus to a button.
TEST(Button, FocusMarkDiffersFromHoverAndClicksTakeNoFocus) {
    QWidget window;
    window.resize(120, 60);
    TDDUIButton button(&window);
    // Frame 1 of the three-frame strip is painted yellow, so a hover look must differ from the
    // gray normal look.
    QPixmap states = Strip(3, {40, 20});
    {
        QPainter paint(&states);
        paint.fillRect(40, 0, 40, 20, Qt::yellow); // the mouse-over state
    }
    button.SetPicture(states);
    button.SetStateCount(3);
    button.setGeometry(10, 10, 40, 20);
    TDDUIButton other(&window);
    other.setGeometry(60, 10, 40, 20);
    window.show();
    QApplication::setActiveWindow(&window);
    // Another button holds the focus first, so the test can see whether a click takes it away.
    other.setFocus(Qt::OtherFocusReason);
    const QImage normal = button.grab().toImage();
    Enter(&button);
    const QImage hover = button.grab().toImage();
    Leave(&button);

    Click(&button);
    Leave(&button);
    EXPECT_TRUE(other.hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &other);

    // Tab focus is what should draw the focus mark. The status stays normal, so the mark is a look
    // of its own.
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(button.Status(), bsNormal);
    const QImage focused = button.grab().toImage();
    EXPECT_NE(focused, normal);
    EXPECT_NE(focused, hover);
}

// The page that goes takes no focus with it: the new page's first control
// that takes the Tab key gets it, never a control outside the book.
TEST(Book, FocusStaysInTheBookWhenItsPageGoes) {
    QWidget window;
    window.resize(300, 240);
    TDDUIButton outside(&window); // first in the window's chain, like a caption button
    outside.setGeometry(0, 0, 20, 20);
    TDDuiBook book(&window);
    book.setGeometry(0, 40, 300, 200);
    TDDUIPage* first = book.AddPage(QStringLiteral("first"));
    TDDUIPage* second = book.AddPage(QStringLiteral("second"));
    QWidget list(first);
    // StrongFocus makes this widget take the Tab key, so it can hold the focus before the page
    // changes.
    list.setFocusPolicy(Qt::StrongFocus);
    TDDUIButton label(second);
    // The label takes no focus, so otherList is the second page's first control that takes the Tab
    // key.
    label.setFocusPolicy(Qt::NoFocus);
    QWidget otherList(second);
    otherList.setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    list.setFocus();
    ASSERT_TRUE(list.hasFocus());
    book.SetActivePage(second);
    EXPECT_EQ(QApplication::focusWidget(), &otherList);
    // A page with nothing that takes the Tab key holds the focus itself.
    TDDUIPage* empty = book.AddPage(QStringLiteral("empty"));
    // The new page has no control that takes the Tab key, so the page itself must end up with the
    // focus.
    book.SetActivePage(empty);
    EXPECT_EQ(QApplication::focusWidget(), empty);
    EXPECT_FALSE(outside.hasFocus());
}

// The notice: a success goes by itself, a failure stays longer, a click
// closes it; it never takes the focus and screen readers read its text.
TEST(Notice, ShowsAndGoesWithoutTheFocus) {
    QWidget window;
    window.resize(600, 400);
    TDDUIButton button(&window);
    button.setGeometry(10, 10, 40, 20);
    TDDUINotice notice(&window);
    // QRect::bottom() is top + height - 1, so a bottom set at 380 reads as 379, hence the + 1 in
    // the check below.
    notice.SetBottom(380);
    window.show();
    QApplication::setActiveWindow(&window);
    button.setFocus();

    notice.ShowNotice(QStringLiteral("壁纸设置成功"), TDDUINotice::nkSuccess);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_TRUE(button.hasFocus());
    EXPECT_EQ(notice.geometry().bottom() + 1, 380);
    EXPECT_EQ(notice.geometry().center().x(), window.rect().center().x());
    // The text "壁纸设置成功" must reach screen readers as static text.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&notice);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("壁纸设置成功"));
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    const QImage success = notice.grab().toImage();
    // Waits up to kSuccessMs plus a 2000 ms margin for the success notice to hide itself.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !notice.isVisible(); }, TDDUINotice::kSuccessMs + 2000));

    // A failure: another look, a long text is cut and wrapped inside the window.
    notice.ShowNotice(QString(1000, QChar(0x58EB)), TDDUINotice::nkFailure);
    // A 1000-character text is cut to kMaxChars.
    EXPECT_EQ(notice.Caption().size(), TDDUINotice::kMaxChars);
    EXPECT_LE(notice.width(), window.width());
    EXPECT_GE(notice.y(), 0);
    notice.ShowNotice(QStringLiteral("壁纸设置成功"), TDDUINotice::nkFailure);
    EXPECT_NE(notice.grab().toImage(), success);
    // A failure notice must still show after the time in which a success notice would already be
    // gone, so qWaitFor times out.
    EXPECT_FALSE(
        QTest::qWaitFor([&] { return !notice.isVisible(); }, TDDUINotice::kSuccessMs + 200));
    // A click closes the notice at once, and the focus stays on the button.
    Click(&notice);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_TRUE(button.hasFocus());
}

// The strip is 3 × 53 = 159 wide. Read as 3 states, the button is 53 wide. Read as 2 states, it is
// 159 / 2 = 79 wide, rounded down.
TEST(Button, AutoSizeFollowsTheStrip) {
    TDDUIButton button;
    button.SetAutoSize(true);
    button.SetPicture(Strip(3, {53, 30}));
    button.SetStateCount(3);
    EXPECT_EQ(button.size(), QSize(53, 30));
    button.SetStateCount(2); // the same strip read as two states
    EXPECT_EQ(button.size(), QSize(79, 30));
}

TEST(CheckBox, ClickTogglesBeforeOnClickAndSetCheckedIsSilent) {
    TDDUICheckBox box;
    box.resize(84, 18);
    std::vector<bool> seen;
    // The handler reads Checked: true then false shows the toggle happens before OnClick runs.
    box.OnClick = [&](TDDUIWidget* sender) {
        seen.push_back(static_cast<TDDUICheckBox*>(sender)->Checked());
    };
    Click(&box);
    Click(&box);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // SetChecked raises no OnClick, so the count stays at 2.
    box.SetChecked(true);
    EXPECT_EQ(seen.size(), 2U);

    // The four check states: unchecked, unchecked over, checked, checked over.
    struct Case {
        bool Checked;
        bool Over;
        int Index;
    };
    // Enter and Leave set the mouse-over half of the state, and SetChecked sets the checked half.
    for (const Case c :
         {Case{false, false, 0}, Case{false, true, 1}, Case{true, false, 2}, Case{true, true, 3}}) {
        box.SetChecked(c.Checked);
        if (c.Over) {
            Enter(&box);
        } else {
            Leave(&box);
        }
        EXPECT_EQ(box.CheckStateIndex(), c.Index) << c.Checked << c.Over;
    }
}

// The picture is 100 wide with the split at 78, leaving a 22-pixel drop part. At 120 wide the
// split moves to 120 - 22 = 98.
TEST(MenuButton, PartsAndWholeButtonMode) {
    TDDUIMenuButton button;
    button.SetPicture(Strip(1, {100, 20}), 1);
    button.SetButtonSplitX(78);
    button.resize(120, 20); // wider than its picture: the drop part keeps 22 pixels
    EXPECT_EQ(button.SplitPosition(), 98);
    int clicks = 0;
    int btnClicks = 0;
    button.OnClick = [&](TDDUIWidget*) { ++clicks; };
    button.OnBtnClick = [&](TDDUIWidget*) { ++btnClicks; };
    // x = 10 is left of the split and raises OnClick. x = 110 is right of it and raises
    // OnBtnClick.
    Click(&button, {10, 10});
    Click(&button, {110, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(btnClicks, 1);
    // In whole-button mode both clicks raise OnBtnClick, so btnClicks goes from 1 to 3 and clicks
    // stays at 1.
    button.SetWholeBtnMode(true);
    Click(&button, {10, 10});
    Click(&button, {110, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(btnClicks, 3);
}

class EditTest : public ::testing::Test {
protected:
    EditTest() {
        // A two-state strip of 26 × 24 frames for the extra button.
        FEdit.SetImgExtra(Strip(2, {26, 24}));
        FEdit.SetExtraStateCount(2);
        FEdit.resize(180, 28);
        // The key is passed by reference. Setting it to a null QChar swallows it, so an 'x' never
        // reaches the text.
        FEdit.OnKeyPress = [this](TDDUIEdit*, QChar& key) {
            FKeys.push_back(key.unicode());
            if (key == QLatin1Char('x')) {
                key = QChar(); // swallowed
            }
        };
        FEdit.OnBtnExtraClick = [this](TDDUIWidget*) { ++FExtraClicks; };
        FEdit.OnGetFocus = [this](TDDUIWidget*) { FFocus.push_back("get"); };
        FEdit.OnLostFocus = [this](TDDUIWidget*) { FFocus.push_back("lost"); };
    }

    // The key goes straight to the inner line edit, the widget that keeps the text.
    void Key(int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(FEdit.LineEdit(), &press);
    }

    TDDUIEdit FEdit;
    std::vector<int> FKeys;
    int FExtraClicks = 0;
    std::vector<std::string> FFocus;
};

TEST_F(EditTest, KeysReachOnKeyPressWithEnterAs13) {
    Key(Qt::Key_A, QStringLiteral("a"));
    Key(Qt::Key_X, QStringLiteral("x"));
    Key(Qt::Key_Return, QStringLiteral("\r"));
    Key(Qt::Key_Enter, QString());
    // Both Return and Enter reach the handler as 13. The text keeps only "a": 'x' was swallowed
    // and neither Enter key adds a character.
    EXPECT_EQ(FKeys, (std::vector<int>{'a', 'x', 13, 13}));
    EXPECT_EQ(FEdit.Text(), QStringLiteral("a"));
}

TEST_F(EditTest, OnlyTheButtonRaisesOnBtnExtraClick) {
    FEdit.show(); // lays the text field out beside the button
    const QRect extra = FEdit.ExtraRect();
    // The button sits 2 pixels from the right and top edges: x = 180 - 2 - 26 = 152. Being 24 high
    // in a 28-high edit, it leaves 2 pixels below as well.
    EXPECT_EQ(extra, QRect(180 - 2 - 26, 2, 26, 24));
    Click(&FEdit, extra.center());
    // (3, 14) lies in the edit's own border, outside both the button and the line edit.
    Click(&FEdit, {3, 14}); // the edit's own border
    Press(&FEdit, extra.center());
    Release(&FEdit, {3, 14}); // pressed on the button, released off it
    EXPECT_EQ(FExtraClicks, 1);
    // right() is inclusive, so the line edit ends at or before the button's first column.
    EXPECT_LE(FEdit.LineEdit()->geometry().right(), extra.left());
}

TEST_F(EditTest, FocusEvents) {
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    // Focus events sent to the inner line edit must come out as OnGetFocus then OnLostFocus.
    QApplication::sendEvent(FEdit.LineEdit(), &in);
    QApplication::sendEvent(FEdit.LineEdit(), &out);
    EXPECT_EQ(FFocus, (std::vector<std::string>{"get", "lost"}));
}

// One click on the tested item: its checked state before and after, and the state of the radio
// item at index 0 after the click.
struct MenuClickCase {
    const char* Name;
    TMenuItemKind Kind;
    bool CheckedBefore;
    bool CheckedAfter;
    bool OtherRadioAfter; // the radio item checked before the click
};

void PrintTo(const MenuClickCase& c, std::ostream* os) {
    *os << c.Name;
}

class MenuClick : public ::testing::TestWithParam<MenuClickCase> {};

TEST_P(MenuClick, ItemsCheckThemselvesByKind) {
    const MenuClickCase& c = GetParam();
    TDDUIPopupMenu menu;
    menu.AssociateHandle = -1;
    // Index 0 is a checked radio item and index 1 a separator. The tested item is added after
    // them.
    menu.AddItem(QStringLiteral("PmThird"), QStringLiteral("每三分钟"), 3, mkRadio)->Checked = true;
    menu.AddSeparator();
    TDDUIMenuItem* item = menu.AddItem(QStringLiteral("Item"), QStringLiteral("选项"), 7, c.Kind);
    item->Checked = c.CheckedBefore;
    std::vector<TDDUIMenuItem*> clicked;
    item->OnClick = [&](TDDUIMenuItem* sender) {
        clicked.push_back(sender);
        // The handler checks that the menu is already closed when it runs.
        EXPECT_FALSE(sender->Menu()->IsShowing()); // closed before the handler runs
    };
    menu.Popup({100, 100});
    ASSERT_TRUE(menu.IsShowing());
    const QRect r = menu.ItemRect(item);
    ASSERT_FALSE(r.isEmpty());
    Click(&menu, r.center());
    EXPECT_EQ(item->Checked, c.CheckedAfter);
    EXPECT_EQ(menu.Items(0)->Checked, c.OtherRadioAfter);
    ASSERT_EQ(clicked.size(), 1U);
    EXPECT_EQ(clicked[0], item);
    EXPECT_FALSE(menu.IsShowing());
}

// Only a radio click clears the other radio item. Plain and check items leave it checked.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MenuClick,
    ::testing::Values(
        MenuClickCase{"radio checks itself, clears the group", mkRadio, false, true, false},
        MenuClickCase{"plain item never checked by a click", mkNormal, false, false, true},
        MenuClickCase{"plain item keeps a mark set by the owner", mkNormal, true, true, true},
        MenuClickCase{"check item toggles on", mkCheck, false, true, true},
        MenuClickCase{"check item toggles off", mkCheck, true, false, true}));

TEST(PopupMenu, SeparatorsAndDisabledItemsDoNothing) {
    TDDUIPopupMenu menu;
    TDDUIMenuItem* separator = menu.AddSeparator();
    TDDUIMenuItem* disabled =
        menu.AddItem(QStringLiteral("Off"), QStringLiteral("禁用"), 0, mkRadio);
    disabled->Enabled = false;
    int clicks = 0;
    // One counting handler is assigned to both items by the chained assignment.
    separator->OnClick = disabled->OnClick = [&](TDDUIMenuItem*) { ++clicks; };
    menu.Popup({10, 10});
    Click(&menu, menu.ItemRect(separator).center());
    Click(&menu, menu.ItemRect(disabled).center());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(disabled->Checked);
    // Clicking a separator or a disabled item does not close the menu.
    EXPECT_TRUE(menu.IsShowing());
}

TEST(PopupMenu, HandlerMayClearTheMenu) {
    TDDUIPopupMenu menu;
    TDDUIMenuItem* item = menu.AddItem(QStringLiteral("A"), QStringLiteral("甲"), 1);
    int clicks = 0;
    item->OnClick = [&](TDDUIMenuItem*) {
        ++clicks;
        // The handler empties the menu while its own item's click is still being handled.
        menu.Clear();
    };
    menu.Popup({10, 10});
    Click(&menu, menu.ItemRect(item).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(menu.Count(), 0);
}

TEST(PopupMenu, MaxHeightScrollsByWholeItems) {
    TDDUIPopupMenu menu;
    menu.AlphaWidth = 8;
    menu.MarginItemY = 2;
    // Fifteen items are taller than 299, so the menu scrolls and the last item starts out of view.
    menu.MaxHeight = 299;
    for (int i = 0; i < 15; ++i) {
        menu.AddItem(QStringLiteral("C%1").arg(i), QStringLiteral("分类%1").arg(i), i, mkRadio);
    }
    menu.Popup({0, 0});
    EXPECT_TRUE(menu.IsScrolling());
    EXPECT_EQ(menu.height(), 299);
    EXPECT_FALSE(menu.ItemRect(menu.Items(0)).isEmpty());
    EXPECT_TRUE(menu.ItemRect(menu.Items(14)).isEmpty());

    // One wheel notch down (-120) moves the top item by one.
    test::Wheel(&menu, {20, 100}, -120);
    EXPECT_EQ(menu.TopIndex(), 1);
    EXPECT_TRUE(menu.ItemRect(menu.Items(0)).isEmpty());
    // A scroll of 100 goes past the end, yet brings item 14 into view.
    menu.ScrollBy(100);
    EXPECT_FALSE(menu.ItemRect(menu.Items(14)).isEmpty());
    const int bottomTop = menu.TopIndex();
    // At the end, ScrollBy reports false and leaves TopIndex as it was.
    EXPECT_FALSE(menu.ScrollBy(1)); // already at the end
    EXPECT_EQ(menu.TopIndex(), bottomTop);
    // Items shown stay inside the window between the arrow bands.
    for (int i = 0; i < menu.Count(); ++i) {
        const QRect r = menu.ItemRect(menu.Items(i));
        if (!r.isEmpty()) {
            EXPECT_TRUE(menu.rect().contains(r)) << i;
        }
    }

    // Short enough: no scrolling, the menu fits its items.
    TDDUIPopupMenu small;
    small.MaxHeight = 299;
    small.AddItem(QStringLiteral("A"), QStringLiteral("甲"), 0);
    small.Popup({0, 0});
    EXPECT_FALSE(small.IsScrolling());
    // One item plus an AlphaWidth margin above and below.
    EXPECT_EQ(small.height(), 2 * small.AlphaWidth + small.ItemHeight);
}

TEST(PopupMenu, ShowPositionCallbackPlacesTheMenu) {
    TDDUIPopupMenu menu;
    for (int i = 0; i < 9; ++i) {
        menu.AddItem(QString(), QStringLiteral("每%1分钟").arg(i), i);
    }
    int askedHeight = 0;
    // The callback receives the menu's height and returns the position through left and top.
    menu.OnMenuShowPosition = [&](TDDUIPopupMenu*, int, int height, int& left, int& top) {
        askedHeight = height;
        left = 300;
        top = 400 - height; // above a button at (300, 400)
    };
    menu.Popup({0, 0});
    EXPECT_EQ(askedHeight, menu.height());
    EXPECT_EQ(menu.geometry().topLeft(), QPoint(300, 400 - askedHeight));
}

TEST(PopupMenu, MouseLeaveAndItemMoveEvents) {
    TDDUIPopupMenu menu;
    menu.AssociateHandle = -1;
    TDDUIMenuItem* item = menu.AddItem(QStringLiteral("A"), QStringLiteral("甲"), 0);
    std::vector<TDDUIMenuItem*> moved;
    int leaves = 0;
    menu.OnItemMouseMove = [&](TDDUIPopupMenu*, TDDUIMenuItem* it) { moved.push_back(it); };
    menu.OnMenuMouseLeave = [&](TDDUIPopupMenu*) { ++leaves; };
    menu.Popup({0, 0});
    // Moving onto the item makes it hot and raises OnItemMouseMove once.
    test::Move(&menu, menu.ItemRect(item).center());
    EXPECT_EQ(menu.HotItem(), item);
    // Leaving clears the hot item and raises OnMenuMouseLeave once.
    Leave(&menu);
    EXPECT_EQ(menu.HotItem(), nullptr);
    EXPECT_EQ(moved, std::vector<TDDUIMenuItem*>{item});
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(menu.IsShowing()); // an associated-free menu stays open
}

TEST(ListView, SingleSelectionAndEvents) {
    TDDUIListView view;
    view.ItemWidth = 79;
    view.ItemHeight = 44;
    // With no margin, item i starts at x = 79 × i, so item 3 is at 237. Ten items end at 790, so x
    // = 810 in the 816-wide view hits nothing.
    view.MarginItem = 0;
    view.resize(816, 47);
    for (int i = 0; i < 10; ++i) {
        view.AddItem(QStringLiteral(" "), QString::number(i));
    }
    std::vector<QString> selected;
    std::vector<QString> clicked;
    view.OnItemSelectChange = [&](TDDUIListView*, TDDUIListItem* item) {
        selected.push_back(item->UserText);
    };
    view.OnItemClick = [&](TDDUIListView*, TDDUIListItem* item) {
        clicked.push_back(item->UserText);
    };
    EXPECT_EQ(view.ItemRect(view.Items(3)), QRect(237, 0, 79, 44));
    Click(&view, view.ItemRect(view.Items(3)).center());
    // A second click on the selected item raises OnItemClick again but no selection change.
    Click(&view, view.ItemRect(view.Items(3)).center());
    Click(&view, view.ItemRect(view.Items(5)).center());
    Click(&view, {810, 20}); // no item there
    EXPECT_EQ(selected, (std::vector<QString>{QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(clicked, (std::vector<QString>{QStringLiteral("3"), QStringLiteral("3"),
                                             QStringLiteral("5")}));
    EXPECT_EQ(view.Selected(), view.Items(5));
    EXPECT_FALSE(view.Items(3)->Selected());
    // SetSelected moves the selection without raising OnItemSelectChange.
    view.SetSelected(view.Items(0), true); // silent
    EXPECT_EQ(selected.size(), 2U);
    EXPECT_EQ(view.Selected(), view.Items(0));
    test::Move(&view, view.ItemRect(view.Items(8)).center());
    EXPECT_EQ(view.HotItem(), view.Items(8));
}

TEST(Book, ShowsExactlyTheActivePage) {
    QWidget window;
    TDDuiBook book(&window);
    book.resize(300, 200);
    TDDUIPage* lists = book.AddPage(QStringLiteral("DDPg_WPList"));
    TDDUIPage* viewer = book.AddPage(QStringLiteral("DDPg_Viewer"));
    EXPECT_EQ(book.ActivePageIndex(), 0);
    // Every page fills the whole book, even one that is not active.
    EXPECT_EQ(viewer->geometry(), book.rect());
    book.SetActivePage(viewer);
    EXPECT_EQ(book.ActivePageIndex(), 1);
    EXPECT_TRUE(viewer->isVisibleTo(&book));
    EXPECT_FALSE(lists->isVisibleTo(&book));
    // Index 5 is out of range: the active page stays, and Pages(2) gives null.
    book.SetActivePageIndex(5);
    EXPECT_EQ(book.ActivePage(), viewer);
    EXPECT_EQ(book.Pages(2), nullptr);
}

TEST(Panel, AfterDrawAndMouseUseWindowCoordinates) {
    QWidget window;
    window.resize(400, 300);
    TDDUIPanel panel(&window);
    // The panel sits at (30, 40) in its window.
    panel.setGeometry(30, 40, 200, 100);
    QRect drawnWork;
    QPoint origin;
    panel.OnAfterDraw = [&](TDDUIPanel*, QPainter& canvas, const QRect& work) {
        drawnWork = work;
        // origin is where the painter puts the work rectangle's corner on the panel's own surface.
        origin = canvas.transform().map(work.topLeft());
    };
    QPoint moved;
    panel.OnMouseMove = [&](TDDUIWidget*, Qt::KeyboardModifiers, int x, int y) { moved = {x, y}; };
    QImage image(200, 100, QImage::Format_ARGB32);
    panel.render(&image);
    EXPECT_EQ(drawnWork, QRect(30, 40, 200, 100));
    EXPECT_EQ(origin, QPoint(0, 0)); // the work rectangle's corner is the panel's
    test::Move(&panel, {5, 6});
    // Panel point (5, 6) is reported as (5 + 30, 6 + 40) in window coordinates.
    EXPECT_EQ(moved, QPoint(35, 46));
}

// The skin images are written into a temporary directory and loaded from there. FDir is declared
// before FWindow, so the directory outlives the window and its form.
class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        FWindow.resize(900, 667);
        FWindow.move(100, 100);
        FFrame = new TDDUIForm(&FWindow);
        FFrame->FormSplit = {8, 30, 95, 172};
        FFrame->BtnTopFix = 5;
        FFrame->BtnRightFix = -5;
        FFrame->ImgClose = QStringLiteral("close.png");
        FFrame->ImgMin = QStringLiteral("min.png");
        // Two-state strips: 30 × 22 for the close button and 28 × 22 for the minimise button.
        Strip(2, {30, 22}).save(FDir.filePath(FFrame->ImgClose));
        Strip(2, {28, 22}).save(FDir.filePath(FFrame->ImgMin));
        FFrame->LoadSkin(FDir.path());
    }

    QTemporaryDir FDir;
    QWidget FWindow;
    TDDUIForm* FFrame = nullptr; // child of FWindow
};

TEST_F(FrameTest, CaptionButtonsSitFromTheRightEdge) {
    EXPECT_TRUE(FWindow.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(FFrame->geometry(), FWindow.rect());
    // BtnRightFix -5 and BtnTopFix 5 put the close button 5 pixels in from the right edge and 5
    // down. The minimise button sits directly to its left.
    EXPECT_EQ(FFrame->CloseButton()->geometry(), QRect(900 - 5 - 30, 5, 30, 22));
    EXPECT_EQ(FFrame->MinButton()->geometry(), QRect(900 - 5 - 30 - 28, 5, 28, 22));
    // With only WbiMenu set, Redraw must hide the minimise button.
    FFrame->FormBtns = WbiMenu;
    FFrame->Redraw();
    EXPECT_FALSE(FFrame->MinButton()->isVisibleTo(FFrame));
}

TEST_F(FrameTest, DraggingFollowsCanMoveAndCanMoveAny) {
    struct Case {
        bool CanMove;
        bool CanMoveAny;
        QPoint From;
        bool Moves;
    };
    // y = 10 lies in the caption band and y = 300 in the page area.
    const Case cases[] = {
        {true, false, {200, 10}, true},   // caption band
        {true, false, {200, 300}, false}, // page area
        {true, true, {200, 300}, true},   // anywhere
        {false, true, {200, 10}, false},  // moving forbidden
    };
    for (const Case& c : cases) {
        // Each case starts from (100, 100), so a move of (30, 20) ends at (130, 120).
        FWindow.move(100, 100);
        FFrame->CanMove = c.CanMove;
        FFrame->CanMoveAny = c.CanMoveAny;
        test::Drag(FFrame, c.From, c.From + QPoint(30, 20));
        EXPECT_EQ(FWindow.pos(), c.Moves ? QPoint(130, 120) : QPoint(100, 100))
            << c.CanMove << c.CanMoveAny << ' ' << c.From.y();
    }
}

// Without a window manager to ask (the offscreen platform) the grips resize
// the window themselves, never below its minimum; the maximise button and a
// double click on the caption band maximise and restore it.
TEST_F(FrameTest, GripsResizeAndMaximiseToggles) {
    FFrame->SupportReSize = true;
    FFrame->FormBtns = WbiMenu | WbiMinimize | WbiMaximize;
    FFrame->ImgMax = QStringLiteral("max.png");
    FFrame->ImgRestore = QStringLiteral("restore.png");
    Strip(2, {30, 22}).save(FDir.filePath(FFrame->ImgMax));
    Strip(2, {30, 22}).save(FDir.filePath(FFrame->ImgRestore));
    FFrame->LoadSkin(FDir.path());
    // The minimum equals the current size, so any shrink stops at once.
    FWindow.setMinimumSize(900, 667);
    FWindow.show();
    const QList<QWidget*> grips = FWindow.findChildren<QWidget*>(QStringLiteral("FormGrip"));
    ASSERT_EQ(grips.size(), 8);
    QWidget* lowerRight = nullptr;
    QWidget* left = nullptr;
    for (QWidget* grip : grips) {
        EXPECT_TRUE(grip->isVisible());
        // The lower-right grip ends at the window's corner. The left grip is at x = 0 and more
        // than ten times taller than it is wide.
        if (grip->geometry().bottomRight() == FWindow.rect().bottomRight()) {
            lowerRight = grip;
        } else if (grip->x() == 0 && grip->height() > grip->width() * 10) {
            left = grip;
        }
    }
    ASSERT_NE(lowerRight, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(lowerRight->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(left->cursor().shape(), Qt::SizeHorCursor);
    const QPoint corner = lowerRight->rect().center();
    // A drag of (200, 100) takes 900 × 667 to 1100 × 767. The close button then follows the new
    // right edge, ending at 1100 - 5 - 1 because right() is inclusive.
    test::Drag(lowerRight, corner, corner + QPoint(200, 100));
    EXPECT_EQ(FWindow.size(), QSize(1100, 767));
    EXPECT_EQ(FFrame->CloseButton()->geometry().right(), 1100 - 5 - 1);
    // The left edge moved right: the right edge stays, the width stops at
    // the minimum.
    const QRect before = FWindow.geometry();
    // This drag would narrow the window to 500, but it stops at the 900 minimum.
    test::Drag(left, left->rect().center(), left->rect().center() + QPoint(400, 0));
    EXPECT_EQ(FWindow.width(), 900);
    EXPECT_EQ(FWindow.geometry().right(), before.right());

    TDDUIButton* maximise = FFrame->MaxButton();
    ASSERT_TRUE(maximise->isVisible());
    // The maximise button sits directly left of the close button: 900 - 5 - 30 - 30 = 835.
    EXPECT_EQ(maximise->geometry(), QRect(900 - 5 - 30 - 30, 5, 30, 22));
    EXPECT_EQ(maximise->accessibleName(), QStringLiteral("最大化"));
    test::Click(maximise);
    // Waits up to 5000 ms, since the window's state change may arrive later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow.isMaximized(); }, 5000));
    EXPECT_EQ(maximise->accessibleName(), QStringLiteral("还原"));
    // While maximised, the resize grips are hidden.
    EXPECT_FALSE(lowerRight->isVisible());
    // (300, 10) lies in the caption band, so a double click there restores the window.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(300, 10),
                      FFrame->mapToGlobal(QPointF(300, 10)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(FFrame, &twice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow.isMaximized(); }, 5000));
    EXPECT_EQ(maximise->accessibleName(), QStringLiteral("最大化"));
    EXPECT_TRUE(lowerRight->isVisible());
}

} // namespace
} // namespace zarvelo
