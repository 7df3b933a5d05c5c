#pragma once

// The plug-in's own copy of the suite's sending operations, over the D-Bus
// session bus with libdbus (no Qt). A suite window is the bus name of
// suite::BusName(class, "Zarvelo"); it exists while that name has an owner.
//
// Each operation opens a private bus connection of its own and closes it
// before returning, so nothing is shared with the browser's own use of libdbus
// and nothing outlives the call; exit-on-disconnect is switched off. A sent
// message waits at most kSendTimeoutMs for the receiver, so a hung service
// cannot freeze the browser. Failures are logged, never raised.
// Runs on the browser's plug-in thread (or the native messaging host's one
// thread).

#include <cstdint>
#include <string_view>

namespace zarvelo::plugin {

enum TSuiteNotice : int {
    snWallpaperChanged = 0,
    snHistoryChanged = 1,
    snFavouriteChanged = 2,
    snSettingsChanged = 3,
    snSetWallpaper = 4,
};

inline constexpr int kSendTimeoutMs = 60000;

// Starts AppDir() + "kvex_srv" when no service window exists and the file is
// there; does not wait for it.
void EnsureServiceRunning();
// Whether the window of this class exists (false without a session bus).
[[nodiscard]] bool SuiteWindowExists(std::string_view className);
// Sends the message to the window of this class, waiting for the answer;
// nothing when the window does not exist. True when the window answered.
bool SendToSuiteWindow(std::string_view className, uint32_t msg, int64_t wParam, int64_t lParam);
// EnsureServiceRunning, then the kind's message to its receivers.
void NotifySuite(int kind, int64_t wParam, int64_t lParam);

} // namespace zarvelo::plugin
