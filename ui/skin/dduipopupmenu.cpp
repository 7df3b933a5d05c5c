/*
 * Keeps an owned list of menu items and shows them in a frameless pop-up window that it sizes,
 * places, paints and scrolls itself. Every geometry query (ItemsArea, ItemRect, ItemAt, the arrow
 * bands) is recomputed from the visible items, FScrolling and FTopIndex, so painting and hit
 * testing always agree. FHot and FPressed point into the item list and are reset by Clear, Popup
 * and hiding. Popup must run before the menu is shown, since it fixes FScrolling, the window
 * flags, the opacity and the shape. A click runs through ClickItem, which applies the radio and
 * check rules, closes the menu and then raises OnClick.
 */
#include "ui/skin/dduipopupmenu.h"

#include "ui/skin/dduiimages.h"
#include "ui/skin/skinaccessible.h"
#include "ui/skin/skinshape.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace zarvelo {

namespace {
// Minimum width of the column left of the caption that holds the check mark or the item image.
// Images widens it to the image list's width.
constexpr int kMarkColumn = 16;
constexpr int kItemPadding = 4;
constexpr int kSeparatorHeight = 7;
// While the mouse rests on a scroll arrow, ScrollStep moves one item at this interval.
constexpr int kScrollIntervalMs = 80;
const QColor kItemHighlight(0xE8, 0xF4, 0xFF);
const QColor kBorder(0xD5, 0xDB, 0xE3);
} // namespace

TDDUIPopupMenu::TDDUIPopupMenu(QWidget* parent) : QWidget(parent, Qt::Popup) {
    // Translucency keeps the background picture's clear pixels see-through. Because paintEvent
    // fills the whole rectangle, a menu without a picture is still opaque.
    InstallSkinAccessibility();
    // Clear parts of the background picture stay clear; paintEvent covers
    // the whole menu otherwise.
    setAttribute(Qt::WA_TranslucentBackground);
    // Tracking delivers moves without a pressed button, which the hover highlight and the arrow
    // scrolling need.
    setMouseTracking(true);
    FScrollTimer.setInterval(kScrollIntervalMs);
    connect(&FScrollTimer, &QTimer::timeout, this, &TDDUIPopupMenu::ScrollStep);
}

TDDUIPopupMenu::~TDDUIPopupMenu() = default;

TDDUIMenuItem* TDDUIPopupMenu::AddItem() {
    FItems.push_back(std::make_unique<TDDUIMenuItem>());
    // The back pointer lets ClickItem ignore items that belong to another menu.
    FItems.back()->FMenu = this;
    update();
    return FItems.back().get();
}

TDDUIMenuItem* TDDUIPopupMenu::AddItem(const QString& name, const QString& caption, qint64 tag,
                                       TMenuItemKind kind, int imageIndex) {
    TDDUIMenuItem* item = AddItem();
    item->Name = name;
    item->Caption = caption;
    item->Tag = tag;
    item->Kind = kind;
    item->ImageIndex = imageIndex;
    return item;
}

TDDUIMenuItem* TDDUIPopupMenu::AddSeparator() {
    TDDUIMenuItem* item = AddItem();
    item->Caption = QStringLiteral("-");
    return item;
}

void TDDUIPopupMenu::Clear() {
    // The hot and pressed pointers are dropped before the items they point to are destroyed.
    FHot = nullptr;
    FPressed = nullptr;
    FTopIndex = 0;
    FItems.clear();
    update();
}

TDDUIMenuItem* TDDUIPopupMenu::Items(int index) const {
    // Negative or too-large indexes give nullptr rather than touching the vector.
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

TDDUIMenuItem* TDDUIPopupMenu::ItemByName(const QString& name) const {
    for (const auto& item : FItems) {
        if (item->Name == name) {
            return item.get();
        }
    }
    return nullptr;
}

void TDDUIPopupMenu::ClickItem(TDDUIMenuItem* item) {
    // Null items, items of other menus, disabled items and separators are ignored.
    if (item == nullptr || item->FMenu != this || !item->Enabled || item->IsSeparator()) {
        return;
    }
    if (item->Kind == mkRadio) {
        // Every radio item sharing the group index is rewritten, the clicked one to true and the
        // rest to false. Radio items in other groups are left alone.
        for (const auto& other : FItems) {
            if (other->Kind == mkRadio && other->GroupIndex == item->GroupIndex) {
                other->Checked = other.get() == item;
            }
        }
    } else if (item->Kind == mkCheck) {
        item->Checked = !item->Checked;
    }
    CloseMenu();
    // A copy: the handler may clear the menu, which destroys the item.
    const auto handler = item->OnClick;
    if (handler) {
        handler(item);
    }
}

std::vector<TDDUIMenuItem*> TDDUIPopupMenu::VisibleItems() const {
    std::vector<TDDUIMenuItem*> items;
    for (const auto& item : FItems) {
        if (item->Visible) {
            items.push_back(item.get());
        }
    }
    return items;
}

int TDDUIPopupMenu::RowHeight(const TDDUIMenuItem* item) const {
    if (item->IsSeparator()) {
        // A separator row is as high as ImgLine, or 7 pixels without it. Every other row is
        // ItemHeight.
        return ImgLine.isNull() ? kSeparatorHeight : ImgLine.height();
    }
    return ItemHeight;
}

int TDDUIPopupMenu::ContentHeight() const {
    int height = 0;
    for (const TDDUIMenuItem* item : VisibleItems()) {
        height += RowHeight(item);
    }
    return height;
}

int TDDUIPopupMenu::ArrowHeight() const {
    // Without an arrow picture the band is 14 pixels; otherwise it is one arrow state's height
    // plus 4.
    const QSize arrow = StateSize(ImgUpDown, 2);
    return arrow.isEmpty() ? 14 : arrow.height() + 4;
}

QSize TDDUIPopupMenu::MenuSize() const {
    const QFontMetrics metrics(Fonts.FontNormal.Font);
    int textWidth = 0;
    for (const TDDUIMenuItem* item : VisibleItems()) {
        if (!item->IsSeparator()) {
            textWidth = std::max(textWidth, metrics.horizontalAdvance(item->Caption));
        }
    }
    // Only a positive MaxTextWidth caps the caption room. DrawItem elides the captions that no
    // longer fit.
    if (MaxTextWidth > 0) {
        textWidth = std::min(textWidth, MaxTextWidth);
    }
    const int column = Images != nullptr ? std::max(kMarkColumn, Images->Width()) : kMarkColumn;
    const int insetX = AlphaWidth + MarginItemX;
    const int insetY = AlphaWidth + MarginItemY;
    // Take a widest caption of 100 with no Images and default margins (inset 4, column 16,
    // MarginText 10). Then 8 + 4 + 16 + 10 + 100 + 16 gives 154, unless MinWidth is larger.
    const int width =
        std::max(MinWidth, 2 * insetX + kItemPadding + column + MarginText + textWidth + 16);
    // The height counts every visible row. A positive MaxHeight caps it, and Popup then turns
    // scrolling on.
    int height = 2 * insetY + ContentHeight();
    if (MaxHeight > 0) {
        height = std::min(height, MaxHeight);
    }
    return {width, height};
}

QRect TDDUIPopupMenu::ItemsArea() const {
    QRect area = rect().adjusted(AlphaWidth + MarginItemX, AlphaWidth + MarginItemY,
                                 -(AlphaWidth + MarginItemX), -(AlphaWidth + MarginItemY));
    if (FScrolling) {
        // While scrolling, the arrow bands take ArrowHeight from the top and the bottom of the
        // item area.
        area.adjust(0, ArrowHeight(), 0, -ArrowHeight());
    }
    return area;
}

QRect TDDUIPopupMenu::UpArrowRect() const {
    const QRect area = ItemsArea();
    return {area.left(), area.top() - ArrowHeight(), area.width(), ArrowHeight()};
}

QRect TDDUIPopupMenu::DownArrowRect() const {
    const QRect area = ItemsArea();
    return {area.left(), area.bottom() + 1, area.width(), ArrowHeight()};
}

QRect TDDUIPopupMenu::ItemRect(const TDDUIMenuItem* item) const {
    const QRect area = ItemsArea();
    const auto items = VisibleItems();
    int y = area.top();
    // Rows are laid out from FTopIndex downward, so items above it get an empty rectangle.
    for (size_t i = FScrolling ? static_cast<size_t>(FTopIndex) : 0; i < items.size(); ++i) {
        const int h = RowHeight(items[i]);
        // A row that would cross the area's bottom edge stops the walk. Partly visible rows are
        // not shown, so scrolling always moves by whole items.
        if (y + h > area.bottom() + 1) {
            break;
        }
        if (items[i] == item) {
            return {area.left(), y, area.width(), h};
        }
        y += h;
    }
    return {};
}

TDDUIMenuItem* TDDUIPopupMenu::ItemAt(QPoint pos) const {
    for (TDDUIMenuItem* item : VisibleItems()) {
        if (ItemRect(item).contains(pos)) {
            return item;
        }
    }
    return nullptr;
}

// Without scrolling every visible item already fits, so there is nothing to move.
bool TDDUIPopupMenu::ScrollBy(int items) {
    if (!FScrolling) {
        return false;
    }
    const auto visible = VisibleItems();
    const int areaHeight = ItemsArea().height();
    int maxTop = static_cast<int>(visible.size());
    // This counts back from the last item until the rows no longer fit. With ten 22-pixel rows and
    // an 88-pixel area, four rows fit and the fifth makes 110, so maxTop is 6. The top index then
    // stops where the last item is just in view.
    for (int used = 0; maxTop > 0;) {
        used += RowHeight(visible[static_cast<size_t>(maxTop - 1)]);
        if (used > areaHeight) {
            break;
        }
        --maxTop;
    }
    const int top = std::clamp(FTopIndex + items, 0, maxTop);
    if (top == FTopIndex) {
        return false;
    }
    FTopIndex = top;
    update();
    return true;
}

bool TDDUIPopupMenu::MoveHot(int step) {
    std::vector<TDDUIMenuItem*> items;
    for (TDDUIMenuItem* item : VisibleItems()) {
        if (item->Enabled && !item->IsSeparator()) {
            items.push_back(item);
        }
    }
    if (items.empty()) {
        return false;
    }
    // With no current highlight, a forward step starts at the first enabled item and a backward
    // one at the last. Otherwise the step is clamped at both ends rather than wrapping.
    const auto at = std::find(items.begin(), items.end(), FHot);
    int index = 0;
    if (at == items.end()) {
        index = step >= 0 ? 0 : static_cast<int>(items.size()) - 1;
    } else {
        index = std::clamp(static_cast<int>(at - items.begin()) + step, 0,
                           static_cast<int>(items.size()) - 1);
    }
    FHot = items[static_cast<size_t>(index)];
    // The menu scrolls one item at a time until the new hot item has a rectangle. The guard and
    // ScrollBy's false result bound the loop.
    for (int guard = 0; guard < Count() && ItemRect(FHot).isEmpty(); ++guard) {
        if (!ScrollBy(FTopIndex > index ? -1 : 1)) {
            break;
        }
    }
    update();
    return true;
}

void TDDUIPopupMenu::ScrollStep() {
    // The hover scrolling ends by itself once the list reaches either end.
    if (!ScrollBy(FScrollDirection)) {
        FScrollTimer.stop();
    }
}

void TDDUIPopupMenu::Popup(QPoint screenPos) {
    FHot = nullptr;
    FPressed = nullptr;
    FTopIndex = 0;
    const QSize size = MenuSize();
    // This decides scrolling the same way MenuSize caps its height. It must be known before the
    // first paint, because ItemsArea depends on it.
    FScrolling = MaxHeight > 0 && 2 * (AlphaWidth + MarginItemY) + ContentHeight() > MaxHeight;
    int left = screenPos.x();
    int top = screenPos.y();
    if (OnMenuShowPosition) {
        // When the handler is set it alone decides left and top, and the screen clamping below is
        // skipped.
        OnMenuShowPosition(this, size.width(), size.height(), left, top);
    } else if (const QScreen* screen = QGuiApplication::screenAt(screenPos)) {
        const QRect available = screen->availableGeometry();
        // The std::max keeps the upper bound at or above the lower one, which std::clamp requires.
        // On a screen narrower than the menu, the menu sticks to the left edge.
        left = std::clamp(left, available.left(),
                          std::max(available.left(), available.right() + 1 - size.width()));
        top = std::clamp(top, available.top(),
                         std::max(available.top(), available.bottom() + 1 - size.height()));
    }
    // AssociateHandle -1 makes a tool-tip-like window that takes neither focus nor activation, for
    // menus that open on hover. Any other value gives a normal pop-up.
    const Qt::WindowFlags flags =
        AssociateHandle == -1 ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                              : Qt::Popup | Qt::FramelessWindowHint;
    // Qt hides a widget whose flags change, so the flags are set only when they differ.
    if (windowFlags() != flags) {
        setWindowFlags(flags);
    }
    setAttribute(Qt::WA_ShowWithoutActivating, AssociateHandle == -1);
    // Alpha is clamped to 0…255 and scaled, so 128 gives about 0.5 opacity.
    setWindowOpacity(std::clamp(Alpha, 0, 255) / 255.0);
    setGeometry(QRect(QPoint(left, top), size));
    // The shape is set after the geometry so that the mask matches the final size.
    SetSkinShape(*this, ImgBkg, ImgSplit);
    show();
    update();
}

void TDDUIPopupMenu::CloseMenu() {
    hide();
}

void TDDUIPopupMenu::DrawItem(QPainter& painter, const TDDUIMenuItem* item, const QRect& r) const {
    if (item->IsSeparator()) {
        if (ImgLine.isNull()) {
            painter.fillRect(r.left() + 4, r.center().y(), r.width() - 8, 1, kBorder);
        } else {
            DrawNineSlice(painter, r, ImgLine, {});
        }
        return;
    }
    const bool hot = item == FHot && item->Enabled;
    if (!ImgItem.isNull()) {
        // An item picture shows the over state only for the enabled hot item; every other item
        // uses state 0.
        const int state = hot ? StateSliceIndex(bsOver, ItemStateCount) : 0;
        DrawStripState(painter, r, ImgItem, ItemStateCount, state, ItemSplit);
    } else if (hot) {
        painter.fillRect(r, kItemHighlight);
    }
    // Fonts are picked in priority order: disabled, then pressed while hot, then hot, then
    // selected, then normal.
    const TDDUIFont& font = !item->Enabled            ? Fonts.FontDisable
                            : hot && FPressed == item ? Fonts.FontDown
                            : hot                     ? Fonts.FontOver
                            : item->Selected          ? Fonts.FontSelect
                                                      : Fonts.FontNormal;
    const int column = Images != nullptr ? std::max(kMarkColumn, Images->Width()) : kMarkColumn;
    const QRect mark(r.left() + kItemPadding, r.top(), column, r.height());
    // A check mark takes the image's place in the mark column. A checked radio item shows a dot,
    // and any other checked item shows a tick.
    if (item->Checked) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(item->Enabled ? QColor(kAccentColor) : font.Color);
        const QPointF c = QRectF(mark).center();
        if (item->Kind == mkRadio) {
            painter.drawEllipse(c, 3.5, 3.5);
        } else {
            QPainterPath tick;
            tick.moveTo(c.x() - 4, c.y());
            tick.lineTo(c.x() - 1, c.y() + 3);
            tick.lineTo(c.x() + 4, c.y() - 3);
            painter.strokePath(tick, QPen(painter.brush().color(), 1.8));
        }
        painter.restore();
    } else if (Images != nullptr) {
        const QPixmap image = Images->Image(item->ImageIndex);
        if (!image.isNull()) {
            painter.drawPixmap(mark.left() + (mark.width() - image.width()) / 2,
                               mark.top() + (mark.height() - image.height()) / 2, image);
        }
    }
    painter.setFont(font.Font);
    painter.setPen(font.Color);
    const int textLeft = mark.right() + 1 + MarginText;
    const QRect textRect(textLeft, r.top(), r.right() - textLeft, r.height());
    // A caption too wide for the text rectangle is cut with an ellipsis on the right.
    const QString caption =
        painter.fontMetrics().elidedText(item->Caption, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

void TDDUIPopupMenu::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (ImgBkg.isNull()) {
        painter.fillRect(rect(), Qt::white);
        painter.setPen(kBorder);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        DrawNineSlice(painter, rect(), ImgBkg, ImgSplit);
    }
    painter.save();
    // Clipping to the item area keeps rows off the arrow bands and the border.
    painter.setClipRect(ItemsArea());
    for (const TDDUIMenuItem* item : VisibleItems()) {
        const QRect r = ItemRect(item);
        if (!r.isEmpty()) {
            DrawItem(painter, item, r);
        }
    }
    painter.restore();
    if (FScrolling) {
        const QSize arrow = StateSize(ImgUpDown, 2);
        const QRect up = UpArrowRect();
        const QRect down = DownArrowRect();
        // Without an arrow picture, both glyphs are drawn at full strength and the opacity dimming
        // below is skipped.
        if (arrow.isEmpty()) {
            painter.setPen(QColor(kAccentColor));
            painter.drawText(up, Qt::AlignCenter, QStringLiteral("▲"));
            painter.drawText(down, Qt::AlignCenter, QStringLiteral("▼"));
            return;
        }
        // The up arrow is dimmed at the top of the list. The down arrow is dimmed once the last
        // visible item is on show.
        painter.setOpacity(FTopIndex > 0 ? 1.0 : 0.35);
        DrawStripState(painter,
                       QRect(up.center() - QPoint(arrow.width() / 2, arrow.height() / 2), arrow),
                       ImgUpDown, 2, 0);
        painter.setOpacity(ItemRect(VisibleItems().back()).isEmpty() ? 1.0 : 0.35);
        DrawStripState(painter,
                       QRect(down.center() - QPoint(arrow.width() / 2, arrow.height() / 2), arrow),
                       ImgUpDown, 2, 1);
    }
}

void TDDUIPopupMenu::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (FScrolling) {
        const int direction = UpArrowRect().contains(pos)     ? -1
                              : DownArrowRect().contains(pos) ? 1
                                                              : 0;
        // The timer is started or stopped only when the arrow under the mouse changes, so moving
        // within one band does not restart it.
        if (direction != FScrollDirection) {
            FScrollDirection = direction;
            if (direction != 0) {
                FScrollTimer.start();
            } else {
                FScrollTimer.stop();
            }
        }
    }
    TDDUIMenuItem* item = ItemAt(pos);
    if (item != FHot) {
        FHot = item;
        update();
    }
    // This event is raised on every move over an item, not only when the highlight changes.
    if (item != nullptr && OnItemMouseMove) {
        OnItemMouseMove(this, item);
    }
}

void TDDUIPopupMenu::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        CloseMenu(); // a click outside a normal pop-up
        return;
    }
    // A press on an arrow band scrolls once, in addition to the timer-driven hover scrolling.
    if (FScrolling && UpArrowRect().contains(pos)) {
        ScrollBy(-1);
    } else if (FScrolling && DownArrowRect().contains(pos)) {
        ScrollBy(1);
    }
    FPressed = ItemAt(pos);
    update();
}

void TDDUIPopupMenu::mouseReleaseEvent(QMouseEvent* event) {
    TDDUIMenuItem* item = ItemAt(event->position().toPoint());
    TDDUIMenuItem* pressed = FPressed;
    FPressed = nullptr;
    update();
    // A click needs a left-button release over the same item the press started on. Dragging off an
    // item cancels it.
    if (item != nullptr && item == pressed && event->button() == Qt::LeftButton) {
        ClickItem(item);
    }
}

void TDDUIPopupMenu::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Leaving the menu drops the highlight and stops the arrow scrolling.
    FHot = nullptr;
    FScrollDirection = 0;
    FScrollTimer.stop();
    update();
    if (OnMenuMouseLeave) {
        OnMenuMouseLeave(this);
    }
}

void TDDUIPopupMenu::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units. Smaller high-resolution deltas divide to 0 and do not scroll, and
    // the wheel moves up when the delta is positive.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) {
        ScrollBy(-notches);
    }
    event->accept();
}

void TDDUIPopupMenu::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The timer and highlight are reset so that a reopened menu starts idle. FPressed is left for
    // Popup to clear.
    FScrollTimer.stop();
    FScrollDirection = 0;
    FHot = nullptr;
}

} // namespace zarvelo
