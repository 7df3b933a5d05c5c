#include "plugin/codepage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace zarvelo::plugin {

namespace {

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    [[nodiscard]] iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The locale's code set; UTF-8 when the system has no converter for it.
const char* SystemCodePage() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || !Iconv(kUtf8, codeset).ok()) {
        return kUtf8;
    }
    return codeset;
}

bool IsUtf8Name(const char* codeset) {
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text` (no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
size_t WellFormedLength(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80; // bounds of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

// UTF-8 input with each ill-formed sequence (a byte that starts none, or a
// start without its whole sequence, with the continuation bytes after it)
// turned into one '?'. iconv itself lets some through: code points above
// U+10FFFF and the old 5- and 6-byte forms.
std::string WellFormedUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const size_t length = WellFormedLength(in.substr(i));
        if (length > 0) {
            out.append(in.substr(i, length));
            i += length;
            continue;
        }
        out += '?';
        ++i;
        while (i < in.size() && IsContinuation(static_cast<unsigned char>(in[i]))) {
            ++i;
        }
    }
    return out;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The UTF-16 unit at `at` in native byte order.
char16_t UnitAt(const char* at) {
    char16_t unit = 0;
    std::memcpy(&unit, at, sizeof unit);
    return unit;
}

// Converts `in` (units of inUnit bytes) from `from` to `to`. An input unit that
// cannot be converted is skipped and `replacement` (already in the target
// encoding) written in its place.
std::string Convert(const char* to, const char* from, std::string_view in, size_t inUnit,
                    std::string_view replacement) {
    std::string out;
    if (in.empty()) {
        return out;
    }
    const Iconv cd(to, from);
    if (!cd.ok()) {
        return out;
    }
    auto* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        const size_t rc = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof(buffer) - dstLeft);
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ: an invalid or unmappable unit; EINVAL: cut short at the end.
        out += replacement;
        size_t skip = errno == EINVAL ? srcLeft : std::min(inUnit, srcLeft);
        if (std::strcmp(from, kUtf16) == 0 && skip == 2 && srcLeft >= 4 &&
            IsHighSurrogate(UnitAt(src)) && IsLowSurrogate(UnitAt(src + 2))) {
            skip = 4; // one '?' for a character above U+FFFF, not one per unit
        } else if (IsUtf8Name(from)) {
            // One '?' for a whole multi-byte character, as for a wide one.
            while (skip < srcLeft && skip < 4 &&
                   (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) {
                ++skip;
            }
        }
        src += skip;
        srcLeft -= skip;
    }
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft); // flush any shift state
    out.append(buffer, sizeof(buffer) - dstLeft);
    return out;
}

std::string_view AsBytes(std::u16string_view wide) {
    return {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)};
}

std::u16string FromBytes(const std::string& bytes) {
    std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
    return wide;
}

constexpr char16_t kWideQuestion[] = u"?";

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    const char* codepage = SystemCodePage();
    if (IsUtf8Name(codepage)) {
        return WellFormedUtf8(ansi);
    }
    return Convert(kUtf8, codepage, ansi, 1, "?");
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Convert(SystemCodePage(), kUtf8, WellFormedUtf8(utf8), 1, "?");
}

std::u16string AnsiToWide(std::string_view ansi) {
    const char* codepage = SystemCodePage();
    const std::string checked = IsUtf8Name(codepage) ? WellFormedUtf8(ansi) : std::string(ansi);
    return FromBytes(Convert(kUtf16, codepage, checked, 1, AsBytes(kWideQuestion)));
}

std::string WideToAnsi(std::u16string_view wide) {
    return Convert(SystemCodePage(), kUtf16, AsBytes(wide), sizeof(char16_t), "?");
}

} // namespace zarvelo::plugin
