#pragma once

// Text conversions between the browser's UTF-8, wide text (UTF-16) and the
// plug-in's "8-bit system code page", which on Linux is the character set of
// the calling thread's locale (LC_CTYPE, as nl_langinfo(CODESET) reports it).
// A character that the target cannot hold, or an invalid input sequence,
// becomes '?'. Safe to call from any thread.

#include <string>
#include <string_view>

namespace zarvelo::plugin {

[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);
[[nodiscard]] std::string Utf8ToAnsi(std::string_view utf8);
[[nodiscard]] std::u16string AnsiToWide(std::string_view ansi);
[[nodiscard]] std::string WideToAnsi(std::u16string_view wide);

} // namespace zarvelo::plugin
