#pragma once

// The library's version facts, kept in this one place. Every text is a
// literal, so .data() is zero-ended. A Linux browser reads
// the MIME type and description through NP_GetMIMEDescription and the name
// and description through NP_GetValue.

#include <string_view>

namespace zarvelo::plugin::version {

inline constexpr std::string_view kFileVersion = "1.0.0.1";
inline constexpr std::string_view kProductVersion = "1.0";
inline constexpr std::string_view kProductName = "Zarvelo";
inline constexpr std::string_view kFileDescription = "Zarvelo Control plugin";
inline constexpr std::string_view kMimeType = "application/x-npkvex-WallpaperCtrl-plugin";
inline constexpr std::string_view kLibraryName = "npkvex.so";
// What a page reads as the plug-in's Version (and asks the native messaging
// host for, on the same terms).
inline constexpr std::string_view kScriptVersion = "1.0.1";

// "type:extensions:description", as NP_GetMIMEDescription answers it.
inline constexpr char kMimeDescription[] =
    "application/x-npkvex-WallpaperCtrl-plugin::Zarvelo Control plugin";

} // namespace zarvelo::plugin::version
