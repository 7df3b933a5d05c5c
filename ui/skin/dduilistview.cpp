/*
 * Implements an icon grid that owns its items in a vector, each item storing its own index.
 * Rectangles are not stored but computed on demand from that index and the current widget width,
 * so the grid reflows on resize without a layout pass. FHot follows the mouse and FPressed
 * remembers the item under a left press. A release over that same item becomes a click through
 * ClickItem, which selects the item and then raises the events. Selection is a flag on each item,
 * and SetSelected keeps at most one item selected.
 */
#include "ui/skin/dduilistview.h"

#include "ui/skin/skinaccessible.h"

#include <QMouseEvent>
#include <QPainter>

namespace zarvelo {

TDDUIListView::TDDUIListView(QWidget* parent) : QWidget(parent) {
    InstallSkinAccessibility();
    setMouseTracking(true);
}

TDDUIListView::~TDDUIListView() = default;

TDDUIListItem* TDDUIListView::AddItem(const QString& caption, const QString& userText) {
    auto item = std::make_unique<TDDUIListItem>();
    item->Caption = caption;
    item->UserText = userText;
    // The index is the item's position in the vector; it never needs renumbering because items are
    // only appended or all cleared.
    item->FIndex = Count();
    FItems.push_back(std::move(item));
    update();
    return FItems.back().get();
}

void TDDUIListView::Clear() {
    // Reset before the items are destroyed, so neither pointer dangles.
    FHot = nullptr;
    FPressed = nullptr;
    FItems.clear();
    update();
}

TDDUIListItem* TDDUIListView::Items(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

TDDUIListItem* TDDUIListView::Selected() const {
    for (const auto& item : FItems) {
        if (item->FSelected) {
            return item.get();
        }
    }
    return nullptr;
}

void TDDUIListView::SetSelected(TDDUIListItem* item, bool selected) {
    // Rejects pointers whose stored index does not lead back to themselves, such as items of
    // another view.
    if (item == nullptr || Items(item->FIndex) != item) {
        return;
    }
    if (selected) {
        // Selecting clears every other item's flag; unselecting touches only this item.
        for (const auto& other : FItems) {
            if (other.get() != item && other->FSelected) {
                other->FSelected = false;
                InvalidateItem(other.get());
            }
        }
    }
    item->FSelected = selected;
    InvalidateItem(item);
}

QRect TDDUIListView::ItemRect(const TDDUIListItem* item) const {
    if (item == nullptr || Items(item->FIndex) != item) {
        return {};
    }
    const int pitchX = ItemWidth + MarginItem;
    // For example, width 110, ItemWidth 32 and MarginItem 2 give a pitch of 34 and (110-2)/34 = 3
    // columns. A view narrower than one item still gets one column.
    const int columns = std::max(1, (width() - MarginItem) / std::max(1, pitchX));
    const int row = item->FIndex / columns;
    const int column = item->FIndex % columns;
    // Continuing the example, index 4 is row 1, column 1, giving the rectangle (36, 36, 32, 32).
    return {MarginItem + column * pitchX, MarginItem + row * (ItemHeight + MarginItem), ItemWidth,
            ItemHeight};
}

// A linear scan that computes each rectangle again, so hits follow the current width.
TDDUIListItem* TDDUIListView::ItemAt(QPoint pos) const {
    for (const auto& item : FItems) {
        if (ItemRect(item.get()).contains(pos)) {
            return item.get();
        }
    }
    return nullptr;
}

void TDDUIListView::SetHotItem(TDDUIListItem* item) {
    InvalidateItem(FHot);
    FHot = item;
    InvalidateItem(FHot);
}

void TDDUIListView::InvalidateItem(const TDDUIListItem* item) {
    const QRect r = ItemRect(item);
    // A null or foreign item yields an empty rectangle and repaints nothing.
    if (!r.isEmpty()) {
        update(r.adjusted(-1, -1, 1, 1));
    }
}

void TDDUIListView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!Transparent) {
        painter.fillRect(rect(), Qt::white);
    }
    const TStateFonts fonts = ButtonFonts();
    for (const auto& owned : FItems) {
        TDDUIListItem* item = owned.get();
        const QRect r = ItemRect(item);
        bool defaultDraw = true;
        // Saved before owner drawing, so its painter changes are undone before the next item.
        painter.save();
        if (OnItemOwnerDraw) {
            OnItemOwnerDraw(this, painter, item, r, defaultDraw);
        }
        if (defaultDraw) {
            if (HotTrack && item == FHot) {
                painter.fillRect(r, QColor(0xE8, 0xF4, 0xFF));
            }
            if (item->FSelected) {
                painter.setPen(QPen(QColor(kAccentColor), 2));
                painter.drawRect(r.adjusted(1, 1, -1, -1));
            }
            const TDDUIFont& font = item->FSelected ? fonts.FontSelect : fonts.FontNormal;
            painter.setFont(font.Font);
            painter.setPen(font.Color);
            painter.drawText(r, Qt::AlignCenter, item->Caption);
        }
        painter.restore();
        // Runs even when DefaultDraw was cleared, inside its own save/restore.
        if (OnAfterItemDraw) {
            painter.save();
            OnAfterItemDraw(this, painter, item, r);
            painter.restore();
        }
    }
    if (BorderColor) {
        painter.setPen(*BorderColor);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TDDUIListView::mouseMoveEvent(QMouseEvent* event) {
    TDDUIListItem* item = ItemAt(event->position().toPoint());
    // With HotTrack off, FHot is left unchanged.
    if (item != FHot && HotTrack) {
        InvalidateItem(FHot);
        FHot = item;
        InvalidateItem(FHot);
    }
}

void TDDUIListView::mousePressEvent(QMouseEvent* event) {
    // A press of any other button clears the pressed item, so the following release cannot click.
    FPressed = event->button() == Qt::LeftButton ? ItemAt(event->position().toPoint()) : nullptr;
}

void TDDUIListView::mouseReleaseEvent(QMouseEvent* event) {
    TDDUIListItem* item = ItemAt(event->position().toPoint());
    // A click needs a left release over the same item that the left press started on.
    const bool click = item != nullptr && item == FPressed && event->button() == Qt::LeftButton;
    FPressed = nullptr;
    if (click) {
        ClickItem(item);
    }
}

void TDDUIListView::ClickItem(TDDUIListItem* item) {
    if (item == nullptr || Items(item->FIndex) != item) {
        return;
    }
    const int index = item->FIndex;
    // Clicking an already selected item raises no select change, but OnItemClick still follows.
    if (!item->FSelected) {
        SetSelected(item, true);
        if (OnItemSelectChange) {
            OnItemSelectChange(this, item);
        }
    }
    // The select handler may have cleared the view.
    if (OnItemClick && Items(index) == item) {
        OnItemClick(this, item);
    }
}

void TDDUIListView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    InvalidateItem(FHot);
    FHot = nullptr;
}

} // namespace zarvelo
