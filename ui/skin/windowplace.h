#pragma once

// Where a top-level window opens: centred over a point (the centre of the
// window that asked for it, possibly another program's), or centred on the
// screen under the mouse pointer; always inside the free area of that screen
// (without panels), so a point off every screen still gives a visible window.
//
// Thread contract: GUI thread only.

#include <QPoint>

#include <optional>

class QWidget;

namespace zarvelo {

// Moves the not yet shown top-level window there.
void PlaceCentred(QWidget& window, std::optional<QPoint> over);

} // namespace zarvelo
