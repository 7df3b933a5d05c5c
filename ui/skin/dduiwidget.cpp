/*
 * Implements the base skinned control. It keeps mouse-over, pressed, selected and forced-look
 * flags, folds them into one status that picks the state font, and turns Qt input into the
 * owner-assigned events. Press, move and release update the flags and repaint before raising
 * OnMouseDown, OnMouseMove or OnMouseUp. A left release inside the control after a left press on
 * it calls Clicked, which raises OnClick. Enter, Return or Space and PerformClick reach Clicked
 * only while the control is enabled. TFocusMarkScope's destructor adds the dotted focus frame
 * after a control's own painting.
 */
#include "ui/skin/dduiwidget.h"

#include "ui/skin/skinaccessible.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zarvelo {

// FFonts starts from ButtonFonts(), so a control has state fonts before any SetFonts call. Mouse
// tracking makes mouseMoveEvent arrive even with no button held.
TDDUIWidget::TDDUIWidget(QWidget* parent) : QWidget(parent), FFonts(ButtonFonts()) {
    InstallSkinAccessibility();
    setMouseTracking(true);
}

TButtonStatus TDDUIWidget::Status() const {
    if (!isEnabled()) {
        return bsDisable;
    }
    if (FForced) {
        return *FForced;
    }
    if (FSelected) {
        return bsSelect;
    }
    // A press dragged outside the control leaves FMouseOver false, so the status falls to bsNormal
    // rather than bsDown until the pointer comes back.
    if (FPressed && FMouseOver) {
        return bsDown;
    }
    return FMouseOver ? bsOver : bsNormal;
}

void TDDUIWidget::SetForcedStatus(std::optional<TButtonStatus> status) {
    FForced = status;
    update();
}

void TDDUIWidget::SetFonts(const TStateFonts& fonts) {
    FFonts = fonts;
    FontsChanged();
    update();
}

void TDDUIWidget::SetFont(const TDDUIFont& font) {
    SetFonts({font, font, font, font, font});
}

const TDDUIFont& TDDUIWidget::StateFont() const {
    switch (Status()) {
    case bsOver:
        return FFonts.FontOver;
    case bsDown:
        return FFonts.FontDown;
    case bsDisable:
        return FFonts.FontDisable;
    case bsSelect:
        return FFonts.FontSelect;
    case bsNormal:
        break;
    }
    // bsNormal, and any value the switch does not list, ends here with FontNormal.
    return FFonts.FontNormal;
}

void TDDUIWidget::Clicked() {
    if (OnClick) {
        OnClick(this);
    }
}

void TDDUIWidget::PerformClick() {
    if (isEnabled()) {
        Clicked();
    }
}

void TDDUIWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Only a bare key press counts, and only on a control that accepts focus. Other keys go to
    // QWidget, which ignores them so they reach the parent.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier && focusPolicy() != Qt::NoFocus) {
        event->accept();
        PerformClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

TFocusMarkScope::~TFocusMarkScope() {
    if (!FWidget.hasFocus() || !FWidget.DrawsFocusMark()) {
        return;
    }
    // save() and restore() hand the painter back with the control's own pen and brush.
    FPainter.save();
    FPainter.setPen(QPen(FWidget.palette().color(QPalette::Highlight), 1, Qt::DotLine));
    FPainter.setBrush(Qt::NoBrush);
    // For a 100x20 widget the frame runs from (1,1) with size 97x17, so the one-pixel pen stays
    // inside the widget.
    FPainter.drawRect(FWidget.rect().adjusted(1, 1, -2, -2));
    FPainter.restore();
}

void TDDUIWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Repaints so the focus mark appears or disappears.
    update();
}

void TDDUIWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TDDUIWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    FMouseOver = true;
    update();
    if (OnMouseEnter) {
        OnMouseEnter(this);
    }
}

void TDDUIWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    FMouseOver = false;
    update();
    if (OnMouseLeave) {
        OnMouseLeave(this);
    }
}

void TDDUIWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FPressed = true;
        FMouseOver = rect().contains(event->position().toPoint());
        update();
    }
    const QPoint p = EventPoint(event->position().toPoint());
    if (OnMouseDown) {
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
    event->accept();
}

void TDDUIWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    // This is computed before FPressed is cleared, because a click needs the press flag.
    const bool click = event->button() == Qt::LeftButton && FPressed && rect().contains(local);
    if (event->button() == Qt::LeftButton) {
        FPressed = false;
        update();
    }
    const QPoint p = EventPoint(local);
    if (OnMouseUp) {
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
    }
    // OnMouseUp is raised before OnClick. A control disabled by the OnMouseUp handler does not
    // click.
    if (click && isEnabled()) {
        Clicked();
    }
    event->accept();
}

void TDDUIWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    const bool over = rect().contains(local);
    // Without a press, hover is left to enter and leave events. During a press, moves keep
    // FMouseOver current so the look toggles between down and normal.
    if (over != FMouseOver && FPressed) {
        FMouseOver = over;
        update();
    }
    const QPoint p = EventPoint(local);
    if (OnMouseMove) {
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
    event->accept();
}

void TDDUIWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Dropping the press on any enable change means a later release cannot count as a click.
        FPressed = false;
        update();
    }
}

} // namespace zarvelo
