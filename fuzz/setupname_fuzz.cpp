// The installer's name under outside text: the result is a piece of the
// text, holds no folder or drive separator and has no blank or control
// character at either end.
//
// Input: the text, as UTF-8 (first byte even) or raw UTF-16 (odd).

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zarvelo::fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    const QString text =
        (choices & 1) != 0 ? zarvelo::fuzz::Utf16Of(in.rest()) : QString::fromUtf8(in.rest());
    const QString name = zarvelo::NormaliseSetupName(text);
    FUZZ_CHECK(text.contains(name));
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
               !name.contains(QLatin1Char(':')));
    FUZZ_CHECK(name.isEmpty() || (name.front().unicode() > 0x20 && name.back().unicode() > 0x20));
    return 0;
}
