#pragma once

// TPageHook: the native messaging host's answers. A request is one JSON
// object from the browser extension:
//   {"seq": n, "call": "version" | "presence" | "setWallpaper",
//    "origin": "<scheme://host[:port] of the asking page>", "id": "<catalogue id>"}
// and every answer is one JSON object {"seq": n, "ok": true, ...} or
// {"seq": n, "ok": false, "error": "<word>"} ("seq" only when the request had
// an integer one). A call is answered only for a page whose origin is on the
// plug-in's allow-list (read afresh for every call, as the plug-in does).
//
//   version       {"version": "1.0.1"}, the plug-in's Version
//   presence      {"service": <the service window exists>,
//                  "installed": <the service program is there to start>}
//   setWallpaper  starts kvex_srv as the plug-in does when its window is
//                 missing, waits a bounded time for the window, then sends it
//                 MSG_SET_WALLPAPER (wParam the id, lParam 1)
//
// Errors: "malformed" (not a JSON object, or a field of the wrong type),
// "unknown-call", "origin" (refused origin), "bad-id" (not a catalogue id),
// "busy" (over the rate: setWallpaper kSetBurst at once then one per
// kSetPeriod; any call kCallBurst at once then one per kCallPeriod),
// "no-service" (the service could not be reached).
//
// Thread contract: one thread; a setWallpaper call blocks for the service
// (at most the service wait plus the message's answer time).

#include "pagehook/ratelimit.h"

#include <chrono>
#include <string>
#include <string_view>

namespace zarvelo::pagehook {

inline constexpr int kSetBurst = 3;
inline constexpr std::chrono::seconds kSetPeriod{5};
inline constexpr int kCallBurst = 20;
inline constexpr std::chrono::milliseconds kCallPeriod{100};

struct TPageHookOptions {
    std::string originsFile; // the plug-in's allow-list file
    std::chrono::milliseconds serviceWait{5000};
};

class TPageHook {
public:
    explicit TPageHook(TPageHookOptions options);

    // One request's text to the answer's text.
    [[nodiscard]] std::string Handle(std::string_view request, TRateLimit::Clock::time_point now);

private:
    // Sends MSG_SET_WALLPAPER; empty when sent, else the error word.
    [[nodiscard]] std::string SetWallpaper(int32_t id) const;

    TPageHookOptions options_;
    TRateLimit calls_{kCallBurst, kCallPeriod};
    TRateLimit sets_{kSetBurst, kSetPeriod};
};

} // namespace zarvelo::pagehook
