#pragma once

// The suite's window-message protocol: window classes, the common caption,
// message numbers and how a suite window appears on the D-Bus session bus.
// Plain C++ with no Qt: the browser plug-in includes it too.
//
// A suite window of class C with caption T is the bus name
//   org.zarvelo.Suite.<C>.<T>        (each part made bus-safe, see BusSafe)
// exporting object /Window with interface org.zarvelo.Suite.Window:
//   property Caption (s)
//   method SendMessage(u msg, x wParam, x lParam) -> x   the caller waits
//   method PostMessage(u msg, x wParam, x lParam)        no reply awaited
//   method Restore()                                     show, raise, activate
// A window exists while its bus name has an owner.

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvelo::suite {

inline constexpr std::string_view kCaption = "Zarvelo";

inline constexpr std::string_view kClassViewer = "TFrm_ZIR_List";
inline constexpr std::string_view kClassService = "TFrm_ZIR_Srv";
inline constexpr std::string_view kClassTools = "TFrm_ZIR_Tools";
inline constexpr std::string_view kClassSpeedUp = "TFrm_ZIR_SpdUp";

// File name of the background service program, next to the viewer or plug-in.
inline constexpr std::string_view kServiceProgram = "kvex_srv";

inline constexpr uint32_t MSG_WALLPAPER_CHANGED = 33268;  // 0x81F4, sent
inline constexpr uint32_t MSG_FAVOURITE_CHANGED = 33269;  // 0x81F5, sent
inline constexpr uint32_t MSG_HISTORY_CHANGED = 33270;    // 0x81F6, sent
inline constexpr uint32_t MSG_SETTINGS_CHANGED = 32868;   // 0x8064, sent
inline constexpr uint32_t MSG_SET_WALLPAPER = 33468;      // 0x82BC, sent
inline constexpr uint32_t MSG_OPEN_SETTINGS_PAGE = 33368; // 0x8258, posted
inline constexpr uint32_t MSG_OPEN_FEEDBACK_PAGE = 33369; // 0x8259, posted
inline constexpr uint32_t MSG_CLOSE_APP = 32968;          // 0x80C8, posted

// The guard pair of MSG_CLOSE_APP (wParam, lParam): a close request counts only
// with exactly these values. Every program of the suite uses the same pair.
inline constexpr int64_t CloseGuardW = 1207;
inline constexpr int64_t CloseGuardL = 2026;

// MSG_OPEN_SETTINGS_PAGE may say where the asking window is, so that the
// settings window opens over it: wParam kOpenOverPoint and lParam a point on
// the screen (the centre of the asking window) made by PackPoint. wParam 0
// names no place (older senders post 0, 0).
inline constexpr int64_t kOpenOverPoint = 1;

inline constexpr int64_t PackPoint(int32_t x, int32_t y) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) |
                                static_cast<uint32_t>(y));
}
inline constexpr int32_t PointX(int64_t packed) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(packed) >> 32));
}
inline constexpr int32_t PointY(int64_t packed) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(packed)));
}

inline constexpr std::string_view kBusPrefix = "org.zarvelo.Suite.";
inline constexpr std::string_view kObjectPath = "/Window";
inline constexpr std::string_view kInterface = "org.zarvelo.Suite.Window";

// One bus-name element from any UTF-8 text: ASCII letters, digits and '_' are
// kept, every other byte becomes "_XX" (upper-case hex); a leading '_' is added
// when the result would start with a digit or be empty.
inline std::string BusSafe(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool keep =
            (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
        if (keep) {
            out += c;
        } else {
            out += '_';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    if (out.empty() || (out[0] >= '0' && out[0] <= '9')) {
        out.insert(out.begin(), '_');
    }
    return out;
}

// The bus name of the suite window of this class and caption.
inline std::string BusName(std::string_view className, std::string_view caption = kCaption) {
    std::string name(kBusPrefix);
    name += BusSafe(className);
    name += '.';
    name += BusSafe(caption);
    return name;
}

} // namespace zarvelo::suite
