#pragma once

// The shape of a window drawn from a skin picture with transparent parts
// (bubbles, rounded pop-ups): the window's mask follows the picture's alpha,
// so the clear parts stay clear also where the screen has no compositing.
//
// Thread contract: GUI thread only.

#include "ui/skin/skinpicture.h"

class QWidget;

namespace zarvelo {

// Sets the mask of `window` to the opaque parts of `picture` drawn over the
// window's rectangle with `split`; a null picture clears the mask.
void SetSkinShape(QWidget& window, const QPixmap& picture, const TSplit& split);

} // namespace zarvelo
