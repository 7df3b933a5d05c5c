#pragma once

// The viewer's start-up and end.
//
// Stage 1, before any window: program paths, data paths, the settings (which
// settle the picture cache), the tool-button list, and the first reading of
// the server-supplied settings started on the refresh worker. Stage 2: start
// the service when its window is missing, take the mutex "ZIR_List_Mutex",
// refuse to run when a viewer's main window exists (it is restored and
// raised) or the mutex was already held, wait a short bound (300 ms) for the
// server settings (later values reach the window through
// ServerSettingsEvents()), create the main window and the three pop-ups,
// start the start-up report on a worker of its own (never waited for), run
// the event loop until the main window closes, and undo stage 1 in reverse
// order. Quitting
// ends transfers and hand-overs in flight at once (app/quit.h).
//
// Thread contract: the process's main thread.

namespace zarvelo {

// Runs the viewer; answers the process exit code. A QApplication must exist.
int RunViewer();

} // namespace zarvelo
