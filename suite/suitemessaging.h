#pragma once

// Suite messaging: finding the suite's windows, starting the background
// service, and announcing changes to the programs of the suite
// (suite/suiteprotocol.h has the message numbers, the README the protocol).
//
// A message to a window of this process (the viewer's own main window) is
// handled at once, nested in the call. Messages to other programs leave the
// GUI thread: one sender thread sends them in the order they were given, one
// after the other, each waiting for its answer at most 60 s (then the failure
// is logged and the next one goes). The calls here return without waiting
// for other programs, so the viewer's window keeps answering and painting,
// also when a sibling sends back to it while it handles ours, and a hung
// sibling delays only later messages (platform/suitebus.h).
//
// Thread contract: any thread. Called on another thread, each operation is
// handed to the thread of the Qt event loop (the GUI thread) and the caller
// waits for it, so the viewer's own answers always run on the GUI thread; the
// GUI thread must then not be waiting for that caller.

#include <QString>

namespace zarvelo {

enum TSuiteNotice {
    snWallpaperChanged = 0, // MSG_WALLPAPER_CHANGED to service, tools, viewer
    snHistoryChanged = 1,   // MSG_HISTORY_CHANGED to service, tools, viewer
    snFavouriteChanged = 2, // MSG_FAVOURITE_CHANGED to service, tools, viewer
    snSettingsChanged = 3,  // MSG_SETTINGS_CHANGED to service, tools, viewer
    snSetWallpaper = 4,     // MSG_SET_WALLPAPER to the service only
};

// EnsureServiceRunning, then sends the kind's message to its receivers, in
// the order above; a receiver that is not running is skipped. Any other kind
// sends nothing. Callers write their change first, then announce it.
void NotifySuite(int kind, qint64 wParam, qint64 lParam);

// Starts AppDir() + "kvex_srv" (no wait) when the service's window is missing
// and that program file exists; nothing otherwise, nor once the application
// quits (platform/guidispatch.h).
void EnsureServiceRunning();

// Sends the message to the window of this class with the caption "Zarvelo":
// handled at once when it is this process's window, otherwise queued behind
// the earlier sends to other programs. False when there is no such window.
bool SendToSuiteWindow(const QString& className, quint32 msg, qint64 wParam, qint64 lParam);

// Whether a window of exactly this class and caption exists; when it does and
// restore is set, it is shown, un-minimised, raised and activated.
bool FindAndRestoreWindow(const QString& className, const QString& caption, bool restore);

} // namespace zarvelo
