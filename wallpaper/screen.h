#pragma once

// The size the wallpaper variant is chosen for, in physical pixels (logical
// size × device pixel ratio): the largest screen's (the primary one's on a
// tie), so that one download covers every screen, each of which gets its own
// copy fitted from it. Readable on any thread. Screens may only be asked on
// the GUI thread, so WatchPrimaryScreen reads the size there and reads it
// again whenever a screen is added or removed, another becomes primary, or a
// screen's geometry or pixel density changes; other threads get the size
// last read. The GUI thread reads the screens at each ScreenSize call.
//
// Thread contract: WatchPrimaryScreen on the GUI thread; ScreenSize and
// SetScreenSizeOverride on any thread.

#include <QSize>

namespace zarvelo {

// Starts following the primary screen (once; later calls do nothing). The
// start-up calls it, and so does every wallpaper operation that hands work
// to a worker.
void WatchPrimaryScreen();
[[nodiscard]] QSize ScreenSize();
// For tests and benches: a fixed screen size (an empty size clears it).
void SetScreenSizeOverride(QSize size);

} // namespace zarvelo
