/*
 * Turns page addresses into canonical origin strings and checks them against an allow-list read
 * from a text file. OriginOf does the parsing, and ParseOriginList applies it to each line of the
 * file's text. OriginAllowed canonicalises the page's address the same way and looks for an exact
 * string match in the list. LoadAllowedOrigins reads the file afresh on each call and keeps no
 * state.
 */
#include "plugin/originpolicy.h"

#include <algorithm>
#include <fstream>

namespace zarvelo::plugin {

namespace {

// Only this many bytes of the origins file are read; anything after them is ignored.
constexpr size_t kMaxFileBytes = 64 * 1024;

// Lower-cases ASCII only: bytes outside A–Z, including non-ASCII UTF-8 bytes, stay as they are, so
// the result does not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strips spaces, tabs, CR and LF from both ends, and all-blank input gives an empty view; dropping
// CR lets a file with CRLF line ends parse like one with LF.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> DefaultPort(std::string_view scheme) {
    if (scheme == "http") {
        return "80";
    }
    if (scheme == "https") {
        return "443";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> OriginOf(std::string_view url) {
    url = Trim(url);
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0])) {
        return std::nullopt;
    }
    const std::string scheme = LowerAscii(url.substr(0, colon));
    if (!std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.';
        })) {
        return std::nullopt;
    }
    std::string_view authority = url.substr(colon + 3);
    // The authority ends at the first slash, query, fragment or backslash.
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // The last '@' is taken, so everything before it counts as user information.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host;
    std::string_view port;
    // A bracketed IPv6 host keeps its brackets; its colons are not port separators, so only a ':'
    // right after ']' starts a port.
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else {
        // Otherwise the last ':' splits host from port; with no ':' the whole authority is the
        // host.
        const auto portColon = authority.rfind(':');
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) {
            port = authority.substr(portColon + 1);
        }
    }
    if (host.empty()) {
        return std::nullopt;
    }
    std::string origin = scheme + "://" + LowerAscii(host);
    // An empty port, also one after a trailing ':', gets the scheme's default, or none for other
    // schemes.
    if (port.empty()) {
        if (const auto def = DefaultPort(scheme)) {
            origin += ':' + *def;
        }
        return origin;
    }
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) {
        return std::nullopt;
    }
    const int number = std::stoi(std::string(port));
    if (number > 65535) {
        return std::nullopt;
    }
    return origin + ':' + std::to_string(number);
}

// A '#' starts a comment only as the first character after trimming; lines that do not parse are
// skipped without notice.
std::vector<std::string> ParseOriginList(std::string_view text) {
    std::vector<std::string> origins;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view line = Trim(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (auto origin = OriginOf(line)) {
            origins.push_back(std::move(*origin));
        }
    }
    return origins;
}

std::vector<std::string> LoadAllowedOrigins(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {}; // missing or unreadable: nothing is allowed
    }
    std::string text;
    text.resize(kMaxFileBytes);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return ParseOriginList(text);
}

bool OriginAllowed(std::string_view url, const std::vector<std::string>& allowed) {
    const auto origin = OriginOf(url);
    return origin && std::find(allowed.begin(), allowed.end(), *origin) != allowed.end();
}

} // namespace zarvelo::plugin
