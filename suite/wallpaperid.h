#pragma once

// The catalogue id a web page or a link may name, as text: the wParam of
// MSG_SET_WALLPAPER. Strict on purpose, since the text comes from pages and
// links: 1 to 10 decimal digits, no sign, no space, no leading zero, a value
// in 1 … 2^31-1. Plain C++ with no Qt: the native messaging host includes it
// too. Pure function; any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvelo::suite {

inline constexpr size_t kMaxWallpaperIdDigits = 10;

[[nodiscard]] inline std::optional<int32_t> ParseWallpaperId(std::string_view text) {
    if (text.empty() || text.size() > kMaxWallpaperIdDigits || text[0] == '0') {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

} // namespace zarvelo::suite
