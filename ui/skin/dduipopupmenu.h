#pragma once

// Skinned pop-up menu.
//
// Items are plain, radio or check items with a name, a caption, a tag, an
// image index into Images, a check mark and a selected look (drawn in
// FontSelect); a caption of "-" makes a separator. A click on an enabled item
// closes the menu, then: a radio item checks itself and unchecks the other
// radio items of its GroupIndex, a check item toggles, a plain item keeps its
// mark; then the item's OnClick is raised.
//
// Pictures: background ImgBkg split by ImgSplit; item highlight ImgItem with
// ItemStateCount states (normal, over) split by ItemSplit (without one, a
// light accent fill); separator ImgLine; scroll arrows ImgUpDown (two states:
// up, down). Items lie AlphaWidth + MarginItemX/Y inside the window edge.
// When the items are taller than MaxHeight (> 0) the menu is MaxHeight high
// and scrolls by whole items with arrow bands at top and bottom (hovering an
// arrow scrolls on, so does the wheel).
//
// Popup(pos) asks OnMenuShowPosition for the place (left, top in screen
// coordinates) and otherwise keeps the menu on the screen. With
// AssociateHandle -1 the menu does not take the mouse or the focus: it stays
// open until its owner closes it or an item is clicked (menus that open on
// hover); otherwise it is a normal pop-up that closes on a click outside.
// Alpha (0 … 255) is the menu's opacity. A background picture with clear
// parts (rounded corners) keeps them clear, without compositing too (a mask
// of its shape, ui/skin/skinshape.h).
//
// Thread contract: GUI thread only.

#include "ui/skin/skinfonts.h"
#include "ui/skin/skinpicture.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zarvelo {

class TDDUIImageList;
class TDDUIPopupMenu;

enum TMenuItemKind { mkNormal, mkRadio, mkCheck };

class TDDUIMenuItem {
public:
    QString Name;
    QString Caption;
    qint64 Tag = 0;
    int ImageIndex = -1;
    TMenuItemKind Kind = mkNormal;
    int GroupIndex = 0;
    bool Checked = false;
    bool Selected = false;
    bool Enabled = true;
    bool Visible = true;
    std::function<void(TDDUIMenuItem* Sender)> OnClick;

    [[nodiscard]] bool IsSeparator() const { return Caption == QLatin1String("-"); }
    [[nodiscard]] TDDUIPopupMenu* Menu() const { return FMenu; }

private:
    friend class TDDUIPopupMenu;
    TDDUIPopupMenu* FMenu = nullptr;
};

class TDDUIPopupMenu : public QWidget {
    Q_OBJECT
public:
    using TShowPositionEvent = std::function<void(TDDUIPopupMenu* Sender, int MenuWidth,
                                                  int MenuHeight, int& Left, int& Top)>;

    explicit TDDUIPopupMenu(QWidget* parent = nullptr);
    ~TDDUIPopupMenu() override;

    TShowPositionEvent OnMenuShowPosition;
    std::function<void(TDDUIPopupMenu* Sender)> OnMenuMouseLeave;
    std::function<void(TDDUIPopupMenu* Sender, TDDUIMenuItem* Item)> OnItemMouseMove;

    // Appends an empty plain item and returns it.
    TDDUIMenuItem* AddItem();
    TDDUIMenuItem* AddItem(const QString& name, const QString& caption, qint64 tag,
                           TMenuItemKind kind = mkNormal, int imageIndex = -1);
    TDDUIMenuItem* AddSeparator();
    void Clear();
    [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
    // The item at index, nullptr out of range.
    [[nodiscard]] TDDUIMenuItem* Items(int index) const;
    [[nodiscard]] TDDUIMenuItem* ItemByName(const QString& name) const;
    // Clicks an item as the user would (check rules, close, OnClick).
    void ClickItem(TDDUIMenuItem* item);

    // Pictures and looks.
    TStateFonts Fonts = ButtonFonts();
    QPixmap ImgBkg;
    TSplit ImgSplit;
    QPixmap ImgItem;
    int ItemStateCount = 2;
    TSplit ItemSplit;
    QPixmap ImgLine;
    QPixmap ImgUpDown;
    const TDDUIImageList* Images = nullptr; // not owned
    int ItemHeight = 22;
    int MinWidth = 0;
    int MarginText = 10;
    int MarginItemX = 0;
    int MarginItemY = 0;
    int AlphaWidth = 4;
    int Alpha = 255;
    int MaxHeight = 0;
    // Widest caption room in pixels (0: as wide as the widest caption); a
    // longer caption is cut with an ellipsis.
    int MaxTextWidth = 0;
    int AssociateHandle = 0;

    // Opens the menu at a screen point (see the header comment).
    void Popup(QPoint screenPos);
    void CloseMenu();
    [[nodiscard]] bool IsShowing() const { return isVisible(); }

    // Layout, for owners and tests (menu coordinates).
    [[nodiscard]] QSize MenuSize() const;
    [[nodiscard]] bool IsScrolling() const { return FScrolling; }
    [[nodiscard]] int TopIndex() const { return FTopIndex; }
    // Rectangle of a visible item now on show; empty otherwise.
    [[nodiscard]] QRect ItemRect(const TDDUIMenuItem* item) const;
    [[nodiscard]] TDDUIMenuItem* ItemAt(QPoint pos) const;
    [[nodiscard]] TDDUIMenuItem* HotItem() const { return FHot; }
    // Scrolls by whole items (negative: up); returns whether it moved.
    bool ScrollBy(int items);
    // Moves the highlight by `step` enabled items (the keyboard's arrows),
    // scrolling it into view; from none, 1 goes to the first item and -1 to
    // the last. Returns whether an item is highlighted now.
    bool MoveHot(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] std::vector<TDDUIMenuItem*> VisibleItems() const;
    [[nodiscard]] int RowHeight(const TDDUIMenuItem* item) const;
    [[nodiscard]] int ContentHeight() const;
    [[nodiscard]] int ArrowHeight() const;
    [[nodiscard]] QRect ItemsArea() const;
    [[nodiscard]] QRect UpArrowRect() const;
    [[nodiscard]] QRect DownArrowRect() const;
    void DrawItem(QPainter& painter, const TDDUIMenuItem* item, const QRect& r) const;
    void ScrollStep();

    std::vector<std::unique_ptr<TDDUIMenuItem>> FItems;
    TDDUIMenuItem* FHot = nullptr;
    TDDUIMenuItem* FPressed = nullptr;
    bool FScrolling = false;
    int FTopIndex = 0; // first visible item on show while scrolling
    int FScrollDirection = 0;
    QTimer FScrollTimer;
};

} // namespace zarvelo
