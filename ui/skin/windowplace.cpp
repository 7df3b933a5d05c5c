/*
 * Moves a top-level window to a place on screen. The screen is the one under the given point or
 * the mouse, with the primary screen as fallback. The window is centred on that point, or on the
 * screen's free area, then clamped inside that area.
 */
#include "ui/skin/windowplace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zarvelo {

void PlaceCentred(QWidget& window, std::optional<QPoint> over) {
    const QPoint at = over.value_or(QCursor::pos());
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(0, 0), window.size());
    placed.moveCenter(over ? at : area.center());
    // The max keeps the upper bound at least the lower when the window is wider or taller than the
    // area, so the window then sticks to the area's left or top edge.
    const int left = std::clamp(placed.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - placed.width()));
    const int top = std::clamp(placed.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - placed.height()));
    window.move(left, top);
}

} // namespace zarvelo
