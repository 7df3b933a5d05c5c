#pragma once

// Synthetic input for widget tests on the offscreen platform: events are
// sent straight to the widget, as the window system would deliver them.

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace zarvelo::test {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), changed, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Move(QWidget* widget, QPoint pos) {
    SendMouse(widget, QEvent::MouseMove, pos);
}
inline void Press(QWidget* widget, QPoint pos) {
    SendMouse(widget, QEvent::MouseButtonPress, pos);
}
inline void Release(QWidget* widget, QPoint pos) {
    SendMouse(widget, QEvent::MouseButtonRelease, pos);
}
inline void Click(QWidget* widget, QPoint pos) {
    Press(widget, pos);
    Release(widget, pos);
}
inline void Click(QWidget* widget) {
    Click(widget, widget->rect().center());
}

// A drag with the left button held, from `from` to `to`, then released.
inline void Drag(QWidget* widget, QPoint from, QPoint to) {
    Press(widget, from);
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    Release(widget, to);
}

inline void Enter(QWidget* widget, QPoint pos = {1, 1}) {
    QEnterEvent event(pos, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

inline void Leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// One wheel notch per 120 of delta; negative turns towards the user.
inline void Wheel(QWidget* widget, QPoint pos, int delta) {
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace zarvelo::test
