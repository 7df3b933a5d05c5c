#include "plugin/codepage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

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
        if (std::strcmp(from, kUtf8) == 0) {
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
    return Convert(kUtf8, SystemCodePage(), ansi, 1, "?");
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Convert(SystemCodePage(), kUtf8, utf8, 1, "?");
}

std::u16string AnsiToWide(std::string_view ansi) {
    return FromBytes(Convert(kUtf16, SystemCodePage(), ansi, 1, AsBytes(kWideQuestion)));
}

std::string WideToAnsi(std::u16string_view wide) {
    return Convert(SystemCodePage(), kUtf16, AsBytes(wide), sizeof(char16_t), "?");
}

} // namespace zarvelo::plugin
