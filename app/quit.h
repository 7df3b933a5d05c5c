#pragma once

// What quitting ends at once. Once the application is about to quit (its
// event loop has ended):
// - hand-overs of workers to the GUI thread are dropped (platform/guidispatch.h),
// - every HTTP transfer in flight ends and later ones fail (net/http.h),
// - messages to other programs of the suite get a short grace to go out and
//   the rest are dropped (platform/suitebus.h),
// so the workers finish and the process ends about as soon as the main window
// closes, even while a download or a sibling holds its answer.
//
// Thread contract: the GUI thread, once the application object exists.

#include <chrono>

namespace zarvelo {

// How long queued messages to other programs may still take at quit.
inline constexpr std::chrono::milliseconds kQuitSendGrace{500};

void WatchViewerQuit();

} // namespace zarvelo
