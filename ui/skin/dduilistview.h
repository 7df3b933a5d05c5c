#pragma once

// Icon list view: owner-drawn items of one size (ItemWidth × ItemHeight)
// laid out left to right from MarginItem and wrapped to the next row, with
// single selection and hot tracking.
//
// Events (std::function members; Sender first):
// - OnItemOwnerDraw(Sender, ACanvas, AItem, ARect, DefaultDraw): leave
//   DefaultDraw true to have the default look drawn (hot fill, selected
//   frame, centred text).
// - OnAfterItemDraw(Sender, ACanvas, AItem, ARect): after each item.
// - OnItemSelectChange(Sender, AItem): a click selected AItem (raised only
//   for the newly selected item; the previous one was unselected).
// - OnItemClick(Sender, AItem): every click on an item, after the selection.
// SetSelected changes the selection without raising events.
//
// Thread contract: GUI thread only.

#include "ui/skin/skinfonts.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvelo {

class TDDUIListItem {
public:
    QString Caption;
    QString UserText;
    // Name for the accessibility interface; the caption when empty.
    QString AccessibleName;

    [[nodiscard]] bool Selected() const { return FSelected; }
    [[nodiscard]] int Index() const { return FIndex; }

private:
    friend class TDDUIListView;
    bool FSelected = false;
    int FIndex = -1;
};

class TDDUIListView : public QWidget {
    Q_OBJECT
public:
    using TDrawEvent =
        std::function<void(TDDUIListView* Sender, QPainter& ACanvas, TDDUIListItem* AItem,
                           const QRect& ARect, bool& DefaultDraw)>;
    using TAfterDrawEvent = std::function<void(TDDUIListView* Sender, QPainter& ACanvas,
                                               TDDUIListItem* AItem, const QRect& ARect)>;
    using TItemEvent = std::function<void(TDDUIListView* Sender, TDDUIListItem* AItem)>;

    explicit TDDUIListView(QWidget* parent = nullptr);
    ~TDDUIListView() override;

    TDrawEvent OnItemOwnerDraw;
    TAfterDrawEvent OnAfterItemDraw;
    TItemEvent OnItemSelectChange;
    TItemEvent OnItemClick;

    int ItemWidth = 32;
    int ItemHeight = 32;
    int MarginItem = 2;
    bool HotTrack = true;
    bool Transparent = false;
    std::optional<QColor> BorderColor;

    TDDUIListItem* AddItem(const QString& caption, const QString& userText = QString());
    void Clear();
    [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
    // The item at index; nullptr out of range.
    [[nodiscard]] TDDUIListItem* Items(int index) const;
    [[nodiscard]] TDDUIListItem* Selected() const;
    void SetSelected(TDDUIListItem* item, bool selected);
    [[nodiscard]] TDDUIListItem* HotItem() const { return FHot; }
    // Highlights an item as the mouse would (the keyboard's arrows).
    void SetHotItem(TDDUIListItem* item);
    [[nodiscard]] QRect ItemRect(const TDDUIListItem* item) const;
    [[nodiscard]] TDDUIListItem* ItemAt(QPoint pos) const;
    void InvalidateItem(const TDDUIListItem* item);
    // Clicks an item as the mouse would (selection, then OnItemClick).
    void ClickItem(TDDUIListItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::vector<std::unique_ptr<TDDUIListItem>> FItems;
    TDDUIListItem* FHot = nullptr;
    TDDUIListItem* FPressed = nullptr;
};

} // namespace zarvelo
