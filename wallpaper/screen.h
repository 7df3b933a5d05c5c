#pragma once

// The size of the primary screen in physical pixels (logical size × device
// pixel ratio). On the GUI thread it is read from the screen at each call;
// other threads get the size last read on the GUI thread (every wallpaper
// change reads it there before its worker starts), because screens may only
// be asked on the GUI thread.

#include <QSize>

namespace zarvelo {

[[nodiscard]] QSize ScreenSize();
// For tests and benches: a fixed screen size (an empty size clears it).
void SetScreenSizeOverride(QSize size);

} // namespace zarvelo
