#pragma once

// Whether a program paints the desktop of an X display with a window of its
// own (a file manager's desktop, a desktop shell): such a window covers the
// root window, so a picture put on the root window is never seen.
//
// Thread contract: any thread; opens a connection of its own for the call.

#include <QString>

namespace zarvelo::platform {

// True when a window of type _NET_WM_WINDOW_TYPE_DESKTOP exists on the
// display (among the window manager's clients or the root's children).
// display: an X display name; empty for $DISPLAY. False when the display
// cannot be opened.
[[nodiscard]] bool HasDesktopWindow(const QString& display = QString());

} // namespace zarvelo::platform
