#pragma once

// Whether a compositing manager draws the screen, so that the transparent
// parts of a window (rounded corners, a bubble's arrow) show what lies
// beneath. Without one, X11 fills them black: skinned pop-ups then cut their
// shape with a window mask instead.
//
// On X11 a compositing manager owns the selection _NET_WM_CM_S<n> of the
// screen; the answer is asked each time, since one may start or stop while
// the program runs. Wayland compositors always composite; the offscreen
// platform (tests) does not.
//
// Thread contract: GUI thread only, with a QGuiApplication.

namespace zarvelo::platform {

[[nodiscard]] bool ScreenComposited();

} // namespace zarvelo::platform
