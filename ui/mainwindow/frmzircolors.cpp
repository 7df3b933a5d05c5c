/*
 * Builds and runs the colour pop-up: a frameless tool window filled by a skinned list view with
 * one owner-drawn swatch item per colour. Showing it starts a one-second timer. Each tick hides
 * the pop-up unless it was opened from the keyboard or the cursor is still near the colour button
 * (LinkRt) or the pop-up itself. Losing activation, or the list view losing focus, also hides it.
 * Hiding stops the timer and clears KeyboardOpened. Each swatch's colour is parsed from its
 * ColorHexes entry by index.
 */
#include "ui/mainwindow/frmzircolors.h"

#include "catalogue/catalogueurls.h"
#include "platform/debuglog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>

namespace zarvelo {

namespace {
constexpr QSize kClientSize(104, 80);
// Width and height of each swatch item in pixels.
constexpr int kSwatch = 23;
// Pixels by which both the button and the pop-up are grown before the cursor test.
constexpr int kGrow = 3;

// Counts milliseconds from the first call, because the function-local static clock starts then.
// The count is truncated to 32 bits, so it wraps after about 49.7 days.
quint32 ShownTickCount() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<quint32>(clock.elapsed());
}

// Drops the first character of the ColorHexes entry and reads the rest as hexadecimal RGB; for
// example "#FF8000" becomes 0xFF8000, which is (255, 128, 0) and opaque. An index out of range or
// text that does not parse gives transparent.
QColor SwatchColour(int index) {
    if (index < 0 || index >= ColorCount) {
        return Qt::transparent;
    }
    bool ok = false;
    const uint rgb = ColorHexes[static_cast<std::size_t>(index)].mid(1).toUInt(&ok, 16);
    return ok ? QColor::fromRgb(rgb) : QColor(Qt::transparent);
}
} // namespace

TFrm_ZIR_Colors::TFrm_ZIR_Colors(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      DDFrm(new TDDUIForm(this)), DDLV(new TDDUIListView(this)) {
    setObjectName(QStringLiteral("TFrm_ZIR_Colors"));
    setAccessibleName(QCoreApplication::translate("TFrm_ZIR_Colors", "颜色"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kClientSize);
    // No caption buttons and no dragging: the pop-up stays where the main window put it.
    DDFrm->FormBtns = 0;
    DDFrm->CanMove = false;
    DDFrm->Redraw();
    DDLV->setAccessibleName(QCoreApplication::translate("TFrm_ZIR_Colors", "颜色"));
    DDLV->setGeometry(rect());
    DDLV->ItemWidth = kSwatch;
    DDLV->ItemHeight = kSwatch;
    DDLV->MarginItem = 2;
    DDLV->HotTrack = true;
    DDLV->Transparent = true;
    // The item text and user text are both the index; the owner draw reads UserText back to choose
    // the colour.
    for (int i = 0; i < ColorCount; ++i) {
        TDDUIListItem* item = DDLV->AddItem(QString::number(i), QString::number(i));
        item->AccessibleName = ColorName(i);
    }
    DDLV->OnItemOwnerDraw = [this](TDDUIListView*, QPainter& canvas, TDDUIListItem* item,
                                   const QRect& r, bool& defaultDraw) {
        DDLVItemOwnerDraw(canvas, item, r, defaultDraw);
    };
    // The filter catches the list view's FocusOut, which hides the pop-up.
    DDLV->installEventFilter(this);
    Tmr.setInterval(1000);
    connect(&Tmr, &QTimer::timeout, this, &TFrm_ZIR_Colors::TmrTimer);
}

bool TFrm_ZIR_Colors::KeepsOpenAt(QPoint cursor) const {
    const QRect grow(-kGrow, -kGrow, 2 * kGrow, 2 * kGrow);
    const QRect own(mapToGlobal(QPoint(0, 0)), size());
    // grow.left() and grow.top() are -3, so LinkRt is widened by 3 on every side. For example,
    // LinkRt (100, 200, 40 x 20) accepts x from 97 to 142 and y from 197 to 222.
    return LinkRt.adjusted(grow.left(), grow.top(), -grow.left(), -grow.top()).contains(cursor) ||
           own.adjusted(-kGrow, -kGrow, kGrow, kGrow).contains(cursor);
}

void TFrm_ZIR_Colors::TmrTimer() {
    if (!KeyboardOpened && !KeepsOpenAt(QCursor::pos())) {
        hide();
    }
}

void TFrm_ZIR_Colors::DDLVItemOwnerDraw(QPainter& ACanvas, TDDUIListItem* AItem, const QRect& ARect,
                                        bool& DefaultDraw) const {
    // False stops the list view's default drawing. Three nested fills give a 1-pixel frame (darker
    // on the hot item), a 1-pixel white ring, and then the colour.
    DefaultDraw = false;
    const QColor frame = AItem == DDLV->HotItem() ? QColor(0x60, 0x60, 0x60) : QColor(Qt::gray);
    ACanvas.fillRect(ARect, frame);
    ACanvas.fillRect(ARect.adjusted(1, 1, -1, -1), Qt::white);
    ACanvas.fillRect(ARect.adjusted(2, 2, -2, -2), SwatchColour(AItem->UserText.toInt()));
}

void TFrm_ZIR_Colors::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    StartTickTime = ShownTickCount();
    Tmr.start();
}

void TFrm_ZIR_Colors::hideEvent(QHideEvent* event) {
    Tmr.stop();
    // Cleared on hide so the next mouse-opened show follows the cursor rule again.
    KeyboardOpened = false;
    QWidget::hideEvent(event);
}

void TFrm_ZIR_Colors::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The visibility check keeps the pop-up from hiding again while it is already hidden.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        hide();
    }
}

bool TFrm_ZIR_Colors::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == DDLV) {
        hide();
    }
    // The base result is returned, so the FocusOut still reaches the list view.
    return QWidget::eventFilter(watched, event);
}

} // namespace zarvelo
