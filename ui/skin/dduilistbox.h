#pragma once

// Skinned list box: a vertical column of items of one fixed height
// (itemHeight), scrolled in pixels by a skinned vertical scroll bar.
//
// Items carry a Caption, owner Data (std::any: the owner decides what it
// holds; Clear raises OnItemDataDelete for every item before the items are
// destroyed, so owners can release what Data refers to), Visible (hidden
// items take no room) and Enabled (disabled items get no mouse events).
// ItemRect is the item's rectangle in the box's client coordinates, scroll
// offset included.
//
// Events (std::function members; Sender first):
// - OnItemOwnerDraw(Sender, ACanvas, itemindex, AItem, DefaultDraw): raised
//   for every item in view with the painter clipped to ItemRect; leave
//   DefaultDraw true to have the caption drawn as well.
// - OnItemMouseMove / OnItemMouseDown / OnItemMouseUP(Sender, AItem, Buttons,
//   Shift, X, Y): X, Y in the box's client coordinates.
// - OnItemDataDelete(Sender, AItem).
// ItemOver() is the item under the mouse (nullptr when none).
//
// Scrolling: VerScroll() is the scroll bar while the items are taller than
// the box, else nullptr (Clear also removes it). Its OnScroll and
// OnScrollMouseUp go to the virtual handlers OnVerScroll and
// VerScrollMouseUp, which derived boxes override; the base OnVerScroll
// scrolls the items to ScrollPos and repaints. The wheel scrolls WheelStep
// pixels per notch through OnVerScroll.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiscrollbar.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvelo {

class TDDUIListBox;

class TDDUILBoxItem {
public:
    QString Caption;
    std::any Data;
    bool Visible = true;
    bool Enabled = true;

    [[nodiscard]] QRect ItemRect() const { return FItemRect; }
    [[nodiscard]] TDDUIListBox* ListBox() const { return FBox; }

private:
    friend class TDDUIListBox;
    QRect FItemRect;
    TDDUIListBox* FBox = nullptr;
};

class TDDUIListBox : public QWidget {
    Q_OBJECT
public:
    using TOwnerDrawEvent =
        std::function<void(TDDUIListBox* Sender, QPainter& ACanvas, int itemindex,
                           TDDUILBoxItem* AItem, bool& DefaultDraw)>;
    using TItemMouseEvent =
        std::function<void(TDDUIListBox* Sender, TDDUILBoxItem* AItem, Qt::MouseButtons Buttons,
                           Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TItemEvent = std::function<void(TDDUIListBox* Sender, TDDUILBoxItem* AItem)>;

    explicit TDDUIListBox(QWidget* parent = nullptr);
    ~TDDUIListBox() override;

    TOwnerDrawEvent OnItemOwnerDraw;
    TItemMouseEvent OnItemMouseMove;
    TItemMouseEvent OnItemMouseDown;
    TItemMouseEvent OnItemMouseUP;
    TItemEvent OnItemDataDelete;

    [[nodiscard]] int itemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
    // The item at index; nullptr out of range.
    [[nodiscard]] TDDUILBoxItem* GetItems(int index) const;
    // Index of an item of this box, -1 otherwise.
    [[nodiscard]] int IndexOf(const TDDUILBoxItem* item) const;
    // Appends an empty item / the given item; returns it (nullptr while Clear
    // raises OnItemDataDelete).
    TDDUILBoxItem* AddItem();
    TDDUILBoxItem* AddItem(std::unique_ptr<TDDUILBoxItem> item);
    // Raises OnItemDataDelete for every item, destroys the items and the
    // scroll bar and scrolls back to the top.
    void Clear();
    // While updates are open, adding items neither lays out nor repaints.
    void BeginUpdate();
    void EndUpdate();
    void InvalidateItem(const TDDUILBoxItem* item);
    void UpdateControlCanvas();

    [[nodiscard]] TDDUIScrollBar* VerScroll() const { return FVerScroll; }
    void SetVerScrollRes(const TDDUIScrollBarRes& skin);
    [[nodiscard]] const TDDUIScrollBarRes& VerScrollRes() const { return FVerScrollRes; }
    [[nodiscard]] TDDUILBoxItem* ItemOver() const { return FItemOver; }
    // The item at a client point, nullptr when none.
    [[nodiscard]] TDDUILBoxItem* ItemAt(QPoint pos) const;
    // Pixels scrolled per wheel notch.
    int WheelStep = 60;

    // No background when transparent (the default is white).
    void SetTransparent(bool on);
    // Border colour; nullopt draws no border.
    void SetBorderColor(std::optional<QColor> color);

protected:
    virtual void OnVerScroll(TDDUIScrollBar* Sender, int& ScrollPos);
    virtual void VerScrollMouseUp(TDDUIScrollBar* Sender);
    // The current scroll offset (0 or negative).
    [[nodiscard]] int OffsetY() const { return FOffsetY; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateLayout();
    void SetItemOver(TDDUILBoxItem* item);
    void RaiseMouse(const TItemMouseEvent& event, QMouseEvent* mouse);

    std::vector<std::unique_ptr<TDDUILBoxItem>> FItems;
    int FItemHeight = 20;
    int FUpdateCount = 0;
    int FOffsetY = 0;
    TDDUILBoxItem* FItemOver = nullptr;
    QPointer<TDDUIScrollBar> FVerScroll; // child, created when needed
    TDDUIScrollBarRes FVerScrollRes;
    bool FTransparent = false;
    std::optional<QColor> FBorderColor;
    bool FClearing = false;
};

} // namespace zarvelo
