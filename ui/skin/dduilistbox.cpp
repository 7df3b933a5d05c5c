/*
 * Implements a skinned list box that owns its items and stacks the visible ones in one column,
 * each FItemHeight pixels tall. UpdateLayout is the central step. It counts the visible items,
 * creates or drops the vertical scroll bar depending on whether they fit, and then stores each
 * item's rectangle from the scroll offset. Most setters call it, and BeginUpdate/EndUpdate hold it
 * back until the outermost update ends. Painting and mouse hit-testing both read the stored
 * rectangles. Scrolling by the bar or the wheel goes through OnVerScroll, which shifts those
 * rectangles by the change in offset instead of laying out again.
 */
#include "ui/skin/dduilistbox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zarvelo {

namespace {
// Background of the enabled item under the mouse, used only when the default drawing runs.
const QColor kItemOverFill(0xF0, 0xF7, 0xFF);
}

TDDUIListBox::TDDUIListBox(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events would arrive only while a button is held, and ItemOver would
    // go stale.
    setMouseTracking(true);
}

TDDUIListBox::~TDDUIListBox() = default;

void TDDUIListBox::SetItemHeight(int height) {
    // A zero or negative height becomes 1, so every visible item takes at least one pixel.
    FItemHeight = std::max(1, height);
    UpdateLayout();
}

TDDUILBoxItem* TDDUIListBox::GetItems(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

int TDDUIListBox::IndexOf(const TDDUILBoxItem* item) const {
    for (int i = 0; i < Count(); ++i) {
        if (FItems[static_cast<size_t>(i)].get() == item) {
            return i;
        }
    }
    // Matching is by pointer, so a null pointer or an item of another box gives -1.
    return -1;
}

TDDUILBoxItem* TDDUIListBox::AddItem() {
    return AddItem(std::make_unique<TDDUILBoxItem>());
}

TDDUILBoxItem* TDDUIListBox::AddItem(std::unique_ptr<TDDUILBoxItem> item) {
    // Refused while Clear is looping over the items, so an OnItemDataDelete handler cannot grow
    // the vector under that loop.
    if (!item || FClearing) {
        return nullptr;
    }
    // The back pointer lets InvalidateItem reject items that belong to another box.
    item->FBox = this;
    FItems.push_back(std::move(item));
    UpdateLayout();
    // The box keeps ownership; the returned pointer stays valid until Clear destroys the items.
    return FItems.back().get();
}

void TDDUIListBox::Clear() {
    if (FClearing) {
        return;
    }
    // While this flag is set, a nested Clear returns at once and AddItem refuses new items.
    FClearing = true;
    if (OnItemDataDelete) {
        // A copy: the handler may replace the event.
        const TItemEvent handler = OnItemDataDelete;
        for (const auto& item : FItems) {
            handler(this, item.get());
        }
    }
    // Reset before the items are destroyed, so the hover pointer never dangles.
    FItemOver = nullptr;
    FItems.clear();
    if (FVerScroll) {
        // Deleted later: Clear may run inside one of the bar's own events.
        FVerScroll->hide();
        // The bar lives on until deleteLater runs, so its handlers are cut first to stop it
        // calling back into this box.
        FVerScroll->OnScroll = nullptr;
        FVerScroll->OnScrollMouseUp = nullptr;
        FVerScroll->deleteLater();
        FVerScroll = nullptr;
    }
    // With no items, the layout at the end creates no bar, and the next bar starts from the top.
    FOffsetY = 0;
    FClearing = false;
    UpdateLayout();
}

void TDDUIListBox::BeginUpdate() {
    ++FUpdateCount;
}

void TDDUIListBox::EndUpdate() {
    // An unbalanced EndUpdate is ignored; only the end of the outermost update lays out.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        UpdateLayout();
    }
}

void TDDUIListBox::InvalidateItem(const TDDUILBoxItem* item) {
    // Repaints only that item's rectangle, and does nothing during updates or for items of another
    // box.
    if (item != nullptr && item->FBox == this && FUpdateCount == 0) {
        update(item->FItemRect);
    }
}

void TDDUIListBox::UpdateControlCanvas() {
    if (FUpdateCount == 0) {
        update();
    }
}

void TDDUIListBox::SetVerScrollRes(const TDDUIScrollBarRes& skin) {
    FVerScrollRes = skin;
    if (FVerScroll) {
        FVerScroll->SetSkin(skin);
    }
    UpdateLayout();
}

void TDDUIListBox::SetTransparent(bool on) {
    FTransparent = on;
    update();
}

void TDDUIListBox::SetBorderColor(std::optional<QColor> color) {
    FBorderColor = color;
    update();
}

TDDUILBoxItem* TDDUIListBox::ItemAt(QPoint pos) const {
    for (const auto& item : FItems) {
        if (item->Visible && item->FItemRect.contains(pos)) {
            return item.get();
        }
    }
    return nullptr;
}

void TDDUIListBox::UpdateLayout() {
    if (FUpdateCount > 0) {
        return;
    }
    const auto visibleCount =
        std::count_if(FItems.begin(), FItems.end(), [](const auto& item) { return item->Visible; });
    const int content = static_cast<int>(visibleCount) * FItemHeight;
    // For example, 12 visible items at 20 px give 240 px. In a box 200 px tall that creates the
    // bar; at 240 px tall there is no bar.
    if (content > height() && !FVerScroll) {
        FVerScroll = new TDDUIScrollBar(this);
        FVerScroll->SetSkin(FVerScrollRes);
        FVerScroll->OnScroll = [this](TDDUIScrollBar* bar, int& pos) { OnVerScroll(bar, pos); };
        FVerScroll->OnScrollMouseUp = [this](TDDUIScrollBar* bar) { VerScrollMouseUp(bar); };
        FVerScroll->show();
    } else if (content <= height() && FVerScroll) {
        FVerScroll->hide();
        FVerScroll->deleteLater();
        FVerScroll = nullptr;
    }
    int barWidth = 0;
    if (FVerScroll) {
        barWidth = FVerScrollRes.BarWidth();
        FVerScroll->setGeometry(width() - barWidth, 0, barWidth, height());
        FVerScroll->SetRange(content, height());
        // The offset is the negated bar position: at position 40 the first item starts at y = -40.
        FOffsetY = -FVerScroll->Position();
    } else {
        FOffsetY = 0;
    }
    int top = FOffsetY;
    for (const auto& item : FItems) {
        if (item->Visible) {
            // Items stop at the bar's left edge. Hidden items get an empty rectangle, so painting
            // and hit-testing skip them.
            item->FItemRect = QRect(0, top, width() - barWidth, FItemHeight);
            top += FItemHeight;
        } else {
            item->FItemRect = QRect();
        }
    }
    update();
}

void TDDUIListBox::OnVerScroll(TDDUIScrollBar* /*Sender*/, int& ScrollPos) {
    if (-ScrollPos == FOffsetY) {
        return;
    }
    // For example, with the offset at -40 and a new position of 60, the offset becomes -60 and
    // every rectangle moves up by 20.
    const int delta = -ScrollPos - FOffsetY;
    FOffsetY = -ScrollPos;
    for (const auto& item : FItems) {
        if (item->Visible) {
            item->FItemRect.translate(0, delta);
        }
    }
    update();
}

void TDDUIListBox::VerScrollMouseUp(TDDUIScrollBar* /*Sender*/) {}

void TDDUIListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!FTransparent) {
        painter.fillRect(rect(), Qt::white);
    }
    for (int i = 0; i < Count(); ++i) {
        TDDUILBoxItem* item = FItems[static_cast<size_t>(i)].get();
        // Only items that touch the repainted region are drawn.
        if (!item->Visible || !item->FItemRect.intersects(event->rect())) {
            continue;
        }
        painter.save();
        // Clipping keeps owner drawing inside the item's rectangle; save/restore undoes its
        // painter changes before the next item.
        painter.setClipRect(item->FItemRect);
        bool defaultDraw = true;
        if (OnItemOwnerDraw) {
            OnItemOwnerDraw(this, painter, i, item, defaultDraw);
        }
        if (defaultDraw) {
            if (item == FItemOver && item->Enabled) {
                painter.fillRect(item->FItemRect, kItemOverFill);
            }
            const TStateFonts fonts = ButtonFonts();
            // Disabled wins over hovered, and hovered wins over normal.
            const TDDUIFont& font = !item->Enabled      ? fonts.FontDisable
                                    : item == FItemOver ? fonts.FontOver
                                                        : fonts.FontNormal;
            painter.setFont(font.Font);
            painter.setPen(font.Color);
            // The caption is inset 6 px on each side and drawn on one line, centred vertically.
            painter.drawText(item->FItemRect.adjusted(6, 0, -6, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->Caption);
        }
        painter.restore();
    }
    if (FBorderColor) {
        painter.setPen(*FBorderColor);
        // Shrunk by one pixel, so the right and bottom lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TDDUIListBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void TDDUIListBox::SetItemOver(TDDUILBoxItem* item) {
    if (item == FItemOver) {
        return;
    }
    // Only the old and the new hovered items are repainted.
    InvalidateItem(FItemOver);
    FItemOver = item;
    InvalidateItem(FItemOver);
}

void TDDUIListBox::RaiseMouse(const TItemMouseEvent& event, QMouseEvent* mouse) {
    const QPoint pos = mouse->position().toPoint();
    TDDUILBoxItem* item = ItemAt(pos);
    SetItemOver(item);
    // Disabled items still become ItemOver, but they raise no mouse event.
    if (item != nullptr && item->Enabled && event) {
        // On a release, buttons() no longer holds the released button, so OR-ing in button()
        // passes it to the handler.
        event(this, item, mouse->buttons() | mouse->button(), mouse->modifiers(), pos.x(), pos.y());
    }
}

void TDDUIListBox::mouseMoveEvent(QMouseEvent* event) {
    RaiseMouse(OnItemMouseMove, event);
}

void TDDUIListBox::mousePressEvent(QMouseEvent* event) {
    RaiseMouse(OnItemMouseDown, event);
}

void TDDUIListBox::mouseReleaseEvent(QMouseEvent* event) {
    RaiseMouse(OnItemMouseUP, event);
}

void TDDUIListBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    SetItemOver(nullptr);
}

void TDDUIListBox::wheelEvent(QWheelEvent* event) {
    // Accepted even without a bar, so the wheel never reaches the parent.
    event->accept();
    if (!FVerScroll) {
        return;
    }
    // One notch is 120 units. A notch up (+120) with WheelStep 60 lowers the position by 60,
    // clamped to the range 0 to Max.
    int pos = std::clamp(FVerScroll->Position() - event->angleDelta().y() * WheelStep / 120, 0,
                         FVerScroll->Max());
    if (pos == FVerScroll->Position()) {
        return;
    }
    // OnVerScroll is virtual and may clear the box, which drops FVerScroll. The position is
    // written back only if the same bar remains, and it uses pos as the handler left it.
    TDDUIScrollBar* bar = FVerScroll;
    OnVerScroll(bar, pos);
    if (FVerScroll == bar) {
        bar->SetPosition(pos);
    }
    // The items moved under a pointer that stayed: what it hovers now is
    // what lies under it.
    QMouseEvent move(QEvent::MouseMove, event->position(), event->globalPosition(), Qt::NoButton,
                     Qt::NoButton, event->modifiers());
    // A synthetic move at the wheel's position re-runs hover detection and OnItemMouseMove.
    RaiseMouse(OnItemMouseMove, &move);
}

} // namespace zarvelo
