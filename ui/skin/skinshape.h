#pragma once

// The shape of a window drawn from a skin picture with transparent parts
// (bubbles, rounded pop-ups). Where a compositing manager draws the screen,
// the window's translucent background shows the parts as they are drawn (soft
// edges). Where none runs, X11 would fill them black: the window's mask then
// follows the picture's alpha, so the clear parts stay clear.
//
// Thread contract: GUI thread only.

#include "ui/skin/skinpicture.h"

class QWidget;

namespace zarvelo {

// Without compositing, sets the mask of `window` to the opaque parts of
// `picture` drawn over the window's rectangle with `split`; with compositing,
// or for a null or opaque picture, clears the mask. Call it again when the
// window's size changes.
void SetSkinShape(QWidget& window, const QPixmap& picture, const TSplit& split);

} // namespace zarvelo
