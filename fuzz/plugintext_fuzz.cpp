// The plug-in's text and value conversions under outside text, in a UTF-8
// and in an ASCII locale: every UTF-8 text made is well-formed, well-formed
// text goes through the 8-bit and wide forms unchanged where the code page
// holds it, an ASCII locale's 8-bit text is ASCII, and numbers read back as
// written.
//
// Input: one byte of choices (locale, form), eight bytes of a number, then
// the text.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/textcheck.h"
#include "plugin/codepage.h"
#include "plugin/varvalue.h"

#include <QByteArray>

#include <clocale>
#include <cstring>
#include <string>

namespace {

using namespace zarvelo::plugin;

bool ValidUtf8(const std::string& s) {
    return zarvelo::fuzz::ValidUtf8(QByteArray(s.data(), qsizetype(s.size())));
}

// The text of UTF-8 bytes, a byte-order mark kept as the character it is.
QString FromUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

bool Ascii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) > 0x7F) {
            return false;
        }
    }
    return true;
}

void CheckNumbers(uint64_t bits) {
    const auto i32 = static_cast<int32_t>(bits);
    FUZZ_CHECK(StrToIntDef0(std::to_string(i32)) == i32);
    FUZZ_CHECK(TVarValue::Integer(i32).ToAnsiString() == std::to_string(i32));
    FUZZ_CHECK(TVarValue::Smallint(int16_t(bits)).ToAnsiString() == std::to_string(int16_t(bits)));
    FUZZ_CHECK(TVarValue::Byte(uint8_t(bits)).ToAnsiString() == std::to_string(uint8_t(bits)));
    double d = 0;
    static_assert(sizeof d == sizeof bits);
    std::memcpy(&d, &bits, sizeof d);
    FUZZ_CHECK(!TVarValue::Double(d).ToAnsiString().empty());
    FUZZ_CHECK(!TVarValue::Single(float(d)).ToAnsiString().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zarvelo::fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    CheckNumbers(in.number(8));
    const QByteArray rest = in.rest();
    const std::string bytes(rest.constData(), size_t(rest.size()));
    const bool utf8Locale = (choices & 1) == 0;
    FUZZ_CHECK(std::setlocale(LC_CTYPE, utf8Locale ? "C.UTF-8" : "C") != nullptr);

    (void)StrToIntDef0(bytes);
    const std::string toUtf8 = AnsiToUtf8(bytes);
    FUZZ_CHECK(ValidUtf8(toUtf8));
    const std::string toAnsi = Utf8ToAnsi(bytes);
    const std::u16string wide = AnsiToWide(bytes);
    const std::string wideBack = WideToAnsi(wide);
    FUZZ_CHECK(ValidUtf8(AnsiToUtf8(wideBack)));
    if (utf8Locale) {
        FUZZ_CHECK(ValidUtf8(toAnsi));
        if (ValidUtf8(bytes)) {
            FUZZ_CHECK(toUtf8 == bytes);
            FUZZ_CHECK(toAnsi == bytes);
            FUZZ_CHECK(wideBack == bytes);
            FUZZ_CHECK(QString::fromStdU16String(wide) == FromUtf8(rest));
        }
    } else {
        FUZZ_CHECK(Ascii(toAnsi));
        FUZZ_CHECK(Ascii(wideBack));
    }

    // Values: 8-bit text turns into the same text in wide form.
    const TVarValue ansi = TVarValue::AnsiStr(bytes);
    FUZZ_CHECK(ansi.ToAnsiString() == bytes);
    const TVarValue ole = ansi.OleForm();
    FUZZ_CHECK(ole.Kind() == varOleStr);
    FUZZ_CHECK(ole.WideValue() == wide);
    FUZZ_CHECK(ole.ToAnsiString() == wideBack);
    if ((choices & 2) != 0) {
        std::u16string units(size_t(rest.size()) / 2, u'\0');
        std::memcpy(units.data(), rest.constData(), units.size() * sizeof(char16_t));
        const TVarValue w = TVarValue::OleStr(std::move(units));
        FUZZ_CHECK(ValidUtf8(AnsiToUtf8(w.ToAnsiString())));
    }
    return 0;
}
