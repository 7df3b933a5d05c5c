/*
 * Gives TVarValue its value semantics and conversions. Each kind keeps its payload in one of int_,
 * float_, wide_, ansi_ or the interface pointer, and the others stay at their defaults. Copies add
 * a reference to the interface and destruction releases it. Moves and assignment exchange all
 * fields through Swap, so no reference is gained or lost.
 */
#include "plugin/varvalue.h"

#include "plugin/browserobject.h"
#include "plugin/codepage.h"
#include "plugin/pluginerror.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace zarvelo::plugin {

TVarValue::TVarValue(const TVarValue& other)
    : kind_(other.kind_), int_(other.int_), float_(other.float_), wide_(other.wide_),
      ansi_(other.ansi_), intf_(other.intf_) {
    if (intf_ != nullptr) {
        intf_->AddRef();
    }
}

// Members start at their defaults, so after the swap the source is an empty value with no
// interface.
TVarValue::TVarValue(TVarValue&& other) noexcept {
    Swap(other);
}

// Copy-and-swap: the parameter is a copy or a moved-from value, and the old contents leave with
// it, releasing the old interface.
TVarValue& TVarValue::operator=(TVarValue other) noexcept {
    Swap(other);
    return *this;
}

TVarValue::~TVarValue() {
    if (intf_ != nullptr) {
        intf_->Release();
    }
}

void TVarValue::Swap(TVarValue& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(int_, other.int_);
    std::swap(float_, other.float_);
    wide_.swap(other.wide_);
    ansi_.swap(other.ansi_);
    std::swap(intf_, other.intf_);
}

TVarValue TVarValue::Null() {
    return TVarValue(varNull);
}

TVarValue TVarValue::Smallint(int16_t v) {
    TVarValue r(varSmallint);
    r.int_ = v;
    return r;
}

TVarValue TVarValue::Integer(int32_t v) {
    TVarValue r(varInteger);
    r.int_ = v;
    return r;
}

TVarValue TVarValue::Byte(uint8_t v) {
    TVarValue r(varByte);
    r.int_ = v;
    return r;
}

TVarValue TVarValue::Int64(int64_t v) {
    TVarValue r(varInt64);
    r.int_ = v;
    return r;
}

TVarValue TVarValue::Single(float v) {
    TVarValue r(varSingle);
    r.float_ = v;
    return r;
}

TVarValue TVarValue::Double(double v) {
    TVarValue r(varDouble);
    r.float_ = v;
    return r;
}

TVarValue TVarValue::Boolean(bool v) {
    TVarValue r(varBoolean);
    r.int_ = v ? 1 : 0;
    return r;
}

TVarValue TVarValue::OleStr(std::u16string v) {
    TVarValue r(varOleStr);
    r.wide_ = std::move(v);
    return r;
}

TVarValue TVarValue::AnsiStr(std::string v) {
    TVarValue r(varString);
    r.ansi_ = std::move(v);
    return r;
}

// A null intf gives a varUnknown value with no interface.
TVarValue TVarValue::Interface(IBrowserObject* intf) {
    TVarValue r(varUnknown);
    r.intf_ = intf;
    if (intf != nullptr) {
        intf->AddRef();
    }
    return r;
}

// Only 8-bit text changes; every other kind comes back as a copy, which for an interface adds a
// reference.
TVarValue TVarValue::OleForm() const {
    if (kind_ == varString) {
        return OleStr(AnsiToWide(ansi_));
    }
    return *this;
}

std::string TVarValue::ToAnsiString() const {
    switch (kind_) {
    case varEmpty:
    case varNull:
        return {};
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
        return std::to_string(int_);
    case varSingle:
    case varDouble: {
        // Up to 15 significant digits, like the system's own float-to-text.
        char buf[40];
        // %G drops trailing zeros and uses exponent form for large or small magnitudes: 0.1 gives
        // "0.1" and 1e20 gives "1E+20".
        std::snprintf(buf, sizeof(buf), "%.15G", float_);
        return buf;
    }
    case varBoolean:
        return int_ != 0 ? "True" : "False";
    case varOleStr:
        return WideToAnsi(wide_);
    case varString:
        return ansi_;
    default:
        // Reached for varUnknown and any unlisted kind; the message names the numeric code, such
        // as "(13)" for an interface.
        throw EPluginError("Could not convert variant of type (" + std::to_string(kind_) +
                           ") into type (String)");
    }
}

// from_chars takes a leading '-' but not '+', so one '+' is skipped here. Empty text, leading
// spaces, leftover characters or a value outside int32 give 0: "+42" gives 42, while "12a" and
// "2147483648" give 0.
int32_t StrToIntDef0(std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return 0; // "+-1" is not a number
        }
    }
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) {
        return 0;
    }
    return value;
}

} // namespace zarvelo::plugin
