// The skinned list box: item mouse events in client coordinates, pixel
// scrolling through OnScroll / OnScrollMouseUp, Clear with OnItemDataDelete.
#include "tests/ui/uievents.h"
#include "ui/skin/dduilistbox.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zarvelo {
namespace {

// A box that records its scroll handlers, as the thumbnail box overrides them.
class RecordingBox : public TDDUIListBox {
public:
    using TDDUIListBox::OffsetY;

    // Each position OnVerScroll settled on, after snapping, in the order it was raised.
    std::vector<int> Scrolls;
    // Counts VerScrollMouseUp calls; drags and track clicks each add one, wheel turns add none.
    int MouseUps = 0;
    // When set, the handler snaps the position to a multiple of it.
    int Snap = 0;

protected:
    // Snapping happens before the base handler, so the base class and the bar see the snapped
    // value. For example, with Snap 254, a position of 250 becomes 250 / 254 * 254 = 0.
    void OnVerScroll(TDDUIScrollBar* Sender, int& ScrollPos) override {
        if (Snap > 0) {
            ScrollPos = ScrollPos / Snap * Snap;
        }
        TDDUIListBox::OnVerScroll(Sender, ScrollPos);
        Scrolls.push_back(ScrollPos);
    }
    void VerScrollMouseUp(TDDUIScrollBar* Sender) override {
        TDDUIListBox::VerScrollMouseUp(Sender);
        ++MouseUps;
    }
};

// 10 items of 100 pixels in a box 200 × 250: 1000 pixels of content.
class ListBoxTest : public ::testing::Test {
protected:
    ListBoxTest() {
        TDDUIScrollBarRes skin;
        // The slider picture is 4 × 9 pixels wide; the bar it skins takes 9 pixels of the box's
        // width, as the item width of 200 - 9 below shows.
        QPixmap slider(4 * 9, 17);
        slider.fill(Qt::gray);
        skin.SliderPicture = slider;
        skin.SliderSplit = {0, 6, 0, 11};
        FBox.SetVerScrollRes(skin);
        FBox.resize(200, 250);
        FBox.SetItemHeight(100);
        for (int i = 0; i < 10; ++i) {
            TDDUILBoxItem* item = FBox.AddItem();
            item->Caption = QStringLiteral("-%1-").arg(i + 1);
            // Data holds each item's index, so the clear test can check the order of deletion.
            item->Data = i;
        }
    }

    RecordingBox FBox;
};

struct MouseCase {
    const char* Name;
    int ScrollPos;
    QPoint Point;
    int ExpectedItem; // -1: no item event
};

void PrintTo(const MouseCase& c, std::ostream* os) {
    *os << c.Name;
}

class ItemMouse : public ListBoxTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(ItemMouse, EventsCarryTheItemAndClientCoordinates) {
    const MouseCase& c = GetParam();
    // Item 4 is disabled for every case; the "disabled item" case aims at it: at scroll 300,
    // client y 150 is content y 450, which falls in item 4 (400..499).
    FBox.GetItems(4)->Enabled = false;
    ASSERT_NE(FBox.VerScroll(), nullptr);
    FBox.VerScroll()->ScrollTo(c.ScrollPos);
    ASSERT_EQ(FBox.VerScroll()->Position(), c.ScrollPos);

    struct Seen {
        std::string Kind;
        TDDUILBoxItem* Item;
        int X, Y;
    };
    std::vector<Seen> seen;
    // Each call makes a handler tagged with its kind; every handler appends to the same seen
    // vector, which is captured by reference.
    const auto record = [&](const char* kind) {
        return [&seen, kind](TDDUIListBox*, TDDUILBoxItem* item, Qt::MouseButtons,
                             Qt::KeyboardModifiers, int x, int y) {
            seen.push_back({kind, item, x, y});
        };
    };
    FBox.OnItemMouseMove = record("move");
    FBox.OnItemMouseDown = record("down");
    FBox.OnItemMouseUP = record("up");

    // A move followed by a click should raise move, down, and up, in that order: three events in
    // all.
    test::Move(&FBox, c.Point);
    test::Click(&FBox, c.Point);
    if (c.ExpectedItem < 0) {
        EXPECT_TRUE(seen.empty());
        return;
    }
    TDDUILBoxItem* expected = FBox.GetItems(c.ExpectedItem);
    EXPECT_EQ(FBox.ItemOver(), expected);
    ASSERT_EQ(seen.size(), 3U);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.Item, expected) << s.Kind;
        // Handlers get client coordinates, the point as given rather than the content position,
        // and ItemRect is in client coordinates too, shifted by the scroll offset.
        EXPECT_EQ(QPoint(s.X, s.Y), c.Point) << s.Kind;
        EXPECT_TRUE(s.Item->ItemRect().contains(s.X, s.Y)) << s.Kind;
    }
    EXPECT_EQ(seen[0].Kind, "move");
    EXPECT_EQ(seen[2].Kind, "up");
}

// Worked examples: scrolled 130, y 10 is content 140, so item 1, and y 75 is content 205, so item
// 2; scrolled 750, y 249 is content 999, so item 9; x 197 lies in the 9-pixel bar at 191..199.
INSTANTIATE_TEST_SUITE_P(
    Points, ItemMouse,
    ::testing::Values(MouseCase{"first item at the top", 0, {10, 10}, 0},
                      MouseCase{"second item unscrolled", 0, {10, 150}, 1},
                      MouseCase{"scrolled 130: y 10 is item 1", 130, {10, 10}, 1},
                      MouseCase{"scrolled 130: y 75 is item 2", 130, {10, 75}, 2},
                      MouseCase{"scrolled to the end: last item", 750, {10, 249}, 9},
                      MouseCase{"disabled item gets no events", 300, {10, 150}, -1},
                      MouseCase{"the scroll bar is not an item", 0, {197, 10}, -1}));

TEST_F(ListBoxTest, HiddenItemsTakeNoRoom) {
    FBox.GetItems(1)->Visible = false;
    // An empty update pair forces a new layout after the visibility change: 9 visible items make
    // 900 pixels of content, so Max is 650 and item 2 moves up to 100.
    FBox.BeginUpdate();
    FBox.EndUpdate();
    EXPECT_EQ(FBox.GetItems(2)->ItemRect().top(), 100);
    EXPECT_TRUE(FBox.GetItems(1)->ItemRect().isEmpty());
    EXPECT_EQ(FBox.ItemAt({10, 150}), FBox.GetItems(2));
    EXPECT_EQ(FBox.VerScroll()->Max(), 900 - 250);
}

TEST_F(ListBoxTest, DraggingTheSliderScrollsInPixels) {
    TDDUIScrollBar* bar = FBox.VerScroll();
    ASSERT_NE(bar, nullptr);
    // Max is content height minus box height: 1000 - 250.
    EXPECT_EQ(bar->Max(), 750);
    EXPECT_EQ(FBox.GetItems(0)->ItemRect().width(), 200 - 9); // beside the 9-pixel bar
    const QRect slider = bar->SliderRect();
    // The slider's height is in proportion to the view: 250 * 250 / 1000 = 62.
    EXPECT_EQ(slider.height(), 250 * 250 / 1000);
    // The slider travels 250 - 62 = 188 pixels for 750 pixels of content.
    test::Drag(bar, slider.center(), slider.center() + QPoint(0, 94));
    ASSERT_EQ(FBox.Scrolls.size(), 1U);
    // A move of 94 of the 188 pixels of travel maps to 94 * 750 / 188 = 375.
    EXPECT_EQ(FBox.Scrolls[0], 94 * 750 / 188);
    EXPECT_EQ(bar->Position(), FBox.Scrolls[0]);
    // The content offset is the negated scroll position.
    EXPECT_EQ(FBox.OffsetY(), -FBox.Scrolls[0]);
    EXPECT_EQ(FBox.GetItems(0)->ItemRect().top(), -FBox.Scrolls[0]);
    EXPECT_EQ(FBox.MouseUps, 1);

    // Dragging past the end stops at Max.
    const QRect moved = bar->SliderRect();
    test::Drag(bar, moved.center(), moved.center() + QPoint(0, 500));
    EXPECT_EQ(bar->Position(), 750);
    // At Max 750, item 9 spans content 900..999, so it ends at the box's last pixel row.
    EXPECT_EQ(FBox.GetItems(9)->ItemRect().bottom(), 249);
    EXPECT_EQ(FBox.MouseUps, 2);
}

TEST_F(ListBoxTest, TrackClicksPageAndTheHandlerHasTheLastWord) {
    TDDUIScrollBar* bar = FBox.VerScroll();
    FBox.Snap = 254;
    // Y 240 lies below the slider at the top, so the click asks for one page, the box height of
    // 250.
    test::Click(bar, {4, 240}); // below the slider: one page (250) down
    ASSERT_EQ(FBox.Scrolls.size(), 1U);
    EXPECT_EQ(FBox.Scrolls[0], 0); // 250 snapped down to 0: nothing moves
    EXPECT_EQ(bar->Position(), 0);
    // The second click is snapped to 0 again; only with snapping off does the third reach 250.
    // Each click counts one mouse-up.
    test::Click(bar, {4, 240});
    FBox.Snap = 0;
    test::Click(bar, {4, 240});
    EXPECT_EQ(bar->Position(), 250);
    EXPECT_EQ(FBox.MouseUps, 3);
    // SetPosition is silent.
    const size_t scrolls = FBox.Scrolls.size();
    // SetPosition moves the bar without raising OnVerScroll.
    bar->SetPosition(10);
    EXPECT_EQ(FBox.Scrolls.size(), scrolls);
}

TEST_F(ListBoxTest, WheelScrollsThroughOnVerScroll) {
    FBox.WheelStep = 60;
    // With WheelStep 60 per 120-unit notch, -240 is two notches down: 120 pixels. The 1200 turn
    // below clamps at 0.
    test::Wheel(&FBox, {10, 10}, -240); // two notches towards the user
    ASSERT_EQ(FBox.Scrolls, std::vector<int>{120});
    EXPECT_EQ(FBox.VerScroll()->Position(), 120);
    test::Wheel(&FBox, {10, 10}, 1200);
    EXPECT_EQ(FBox.VerScroll()->Position(), 0);
    // The position would not change, so no handler call is recorded and Scrolls stays at 2.
    test::Wheel(&FBox, {10, 10}, 120); // already at the top: nothing raised
    EXPECT_EQ(FBox.Scrolls.size(), 2U);
    EXPECT_EQ(FBox.MouseUps, 0);
}

TEST_F(ListBoxTest, ClearRaisesOnItemDataDeleteForEachItem) {
    FBox.VerScroll()->ScrollTo(300);
    std::vector<int> deleted;
    FBox.OnItemDataDelete = [&](TDDUIListBox* sender, TDDUILBoxItem* item) {
        EXPECT_EQ(sender, &FBox);
        // Each item is still in the box at its index when the handler runs, so handlers are raised
        // in order before any item is removed.
        EXPECT_EQ(sender->GetItems(static_cast<int>(deleted.size())), item); // still there
        deleted.push_back(std::any_cast<int>(item->Data));
    };
    FBox.Clear();
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(FBox.Count(), 0);
    // Clear also destroys the scroll bar and forgets the hovered item; a second Clear has no
    // items, so it raises nothing.
    EXPECT_EQ(FBox.VerScroll(), nullptr);
    EXPECT_EQ(FBox.ItemOver(), nullptr);
    FBox.Clear();
    EXPECT_EQ(deleted.size(), 10U);

    // Re-filled, the box starts at the top with a new scroll bar.
    for (int i = 0; i < 4; ++i) {
        FBox.AddItem();
    }
    // 4 items of 100 pixels make 400 > 250 pixels of content, so a bar is needed again, starting
    // at the top.
    ASSERT_NE(FBox.VerScroll(), nullptr);
    EXPECT_EQ(FBox.VerScroll()->Position(), 0);
    EXPECT_EQ(FBox.GetItems(0)->ItemRect().top(), 0);
}

TEST_F(ListBoxTest, UpdatesDeferLayoutAndItemsAreFoundByIndex) {
    FBox.Clear();
    FBox.BeginUpdate();
    // Updates nest: layout runs only when the outermost EndUpdate is reached.
    FBox.BeginUpdate();
    for (int i = 0; i < 5; ++i) {
        FBox.AddItem();
    }
    FBox.EndUpdate();
    EXPECT_EQ(FBox.VerScroll(), nullptr); // still inside the outer update
    FBox.EndUpdate();
    ASSERT_NE(FBox.VerScroll(), nullptr);
    // Item 4's width is 191, the box's 200 minus the 9-pixel bar.
    EXPECT_EQ(FBox.GetItems(4)->ItemRect(), QRect(0, 400, 191, 100));

    auto own = std::make_unique<TDDUILBoxItem>();
    // The box takes ownership of the item it is given and records itself as the item's list box.
    TDDUILBoxItem* added = FBox.AddItem(std::move(own));
    EXPECT_EQ(FBox.IndexOf(added), 5);
    EXPECT_EQ(added->ListBox(), &FBox);
    TDDUILBoxItem foreign;
    EXPECT_EQ(FBox.IndexOf(&foreign), -1);
    // Indices out of range give nullptr rather than failing.
    EXPECT_EQ(FBox.GetItems(-1), nullptr);
    EXPECT_EQ(FBox.GetItems(6), nullptr);
}

TEST_F(ListBoxTest, OwnerDrawGetsEveryItemInView) {
    std::vector<int> drawn;
    FBox.OnItemOwnerDraw = [&](TDDUIListBox*, QPainter& canvas, int index, TDDUILBoxItem* item,
                               bool& defaultDraw) {
        // Each owner-draw call is clipped to its item's rectangle; setting defaultDraw to false
        // skips the built-in drawing.
        EXPECT_EQ(canvas.clipBoundingRect().toRect(), item->ItemRect());
        drawn.push_back(index);
        defaultDraw = false;
    };
    // Scrolled 150, the view covers content 150..399: items 1, 2, and 3. Item 4 begins at content
    // 400, which is client y 250, the box's bottom edge.
    FBox.VerScroll()->ScrollTo(150);
    QImage image(FBox.size(), QImage::Format_ARGB32);
    FBox.render(&image);
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3})); // item 4 starts at the bottom edge
}

} // namespace
} // namespace zarvelo
