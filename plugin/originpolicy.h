#pragma once

// Which pages may ask for a wallpaper: the origin (scheme, host, port) of the
// embedding document must be on an allow-list. The list is the file
// kOriginsFile next to the library, one origin per line ("#" starts a comment
// line); without the file the list is empty and no page may ask (a loopback
// port is no proof of who serves the page: any local user may bind it while
// its server is down). The file is read on every check, so an edit takes
// effect at once.
// Pure functions plus one file read; safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvelo::plugin {

inline constexpr std::string_view kOriginsFile = "npkvex-origins.conf";

// The canonical origin of an absolute address: "scheme://host:port" with the
// scheme and host in lower case, user information dropped and the scheme's
// default port filled in (http 80, https 443; other schemes keep the port they
// give, if any). Nothing for an address without a host or with a bad port.
[[nodiscard]] std::optional<std::string> OriginOf(std::string_view url);

// The canonical origins listed in the file's text; lines that are not
// origins are skipped.
[[nodiscard]] std::vector<std::string> ParseOriginList(std::string_view text);

// The allow-list of the settings file at `path` (empty when it is missing or
// unreadable).
[[nodiscard]] std::vector<std::string> LoadAllowedOrigins(const std::string& path);

[[nodiscard]] bool OriginAllowed(std::string_view url, const std::vector<std::string>& allowed);

} // namespace zarvelo::plugin
