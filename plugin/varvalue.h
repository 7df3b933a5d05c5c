#pragma once

// TVarValue: the plug-in's tagged variant value. Every kind carries its
// numeric kind code (TVarKind). Kinds exist that the script bridge does not
// convert (varInt64); converting them is an error.
//
// An interface value holds one reference on its IBrowserObject (AddRef on
// copy, Release on destruction). Not thread-safe: used on the browser's plug-in
// thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvelo::plugin {

class IBrowserObject;

enum TVarKind : uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2, // 16-bit integer
    varInteger = 3,  // 32-bit integer
    varSingle = 4,   // 32-bit float
    varDouble = 5,   // 64-bit float
    varOleStr = 8,   // wide text (UTF-16)
    varBoolean = 11,
    varUnknown = 13, // interface reference
    varByte = 17,    // unsigned 8-bit integer
    varInt64 = 20,   // exists, never converted
    varString = 256, // 8-bit text in the system code page
};

class TVarValue {
public:
    TVarValue() = default;
    TVarValue(const TVarValue& other);
    TVarValue(TVarValue&& other) noexcept;
    TVarValue& operator=(TVarValue other) noexcept;
    ~TVarValue();

    static TVarValue Null();
    static TVarValue Smallint(int16_t v);
    static TVarValue Integer(int32_t v);
    static TVarValue Byte(uint8_t v);
    static TVarValue Int64(int64_t v);
    static TVarValue Single(float v);
    static TVarValue Double(double v);
    static TVarValue Boolean(bool v);
    static TVarValue OleStr(std::u16string v);
    static TVarValue AnsiStr(std::string v);
    // Takes a reference of its own on intf (which may be null).
    static TVarValue Interface(IBrowserObject* intf);

    [[nodiscard]] TVarKind Kind() const { return kind_; }
    [[nodiscard]] bool IsEmptyOrNull() const { return kind_ == varEmpty || kind_ == varNull; }
    [[nodiscard]] int64_t IntValue() const { return int_; }
    [[nodiscard]] double FloatValue() const { return float_; }
    [[nodiscard]] bool BoolValue() const { return int_ != 0; }
    [[nodiscard]] const std::u16string& WideValue() const { return wide_; }
    [[nodiscard]] const std::string& AnsiValue() const { return ansi_; }
    [[nodiscard]] IBrowserObject* InterfaceValue() const { return intf_; }

    // The OLE form: the same value with 8-bit text turned into wide text.
    [[nodiscard]] TVarValue OleForm() const;

    // The value as 8-bit text: empty and null give "", numbers their decimal
    // text, Booleans "True"/"False". An interface raises EPluginError.
    [[nodiscard]] std::string ToAnsiString() const;

private:
    explicit TVarValue(TVarKind kind) : kind_(kind) {}
    void Swap(TVarValue& other) noexcept;

    TVarKind kind_ = varEmpty;
    int64_t int_ = 0;     // integers and Boolean
    double float_ = 0;    // single and double
    std::u16string wide_; // varOleStr
    std::string ansi_;    // varString
    IBrowserObject* intf_ = nullptr;
};

// The 8-bit text read as a decimal 32-bit integer (optional sign, digits only);
// 0 when it is not one.
[[nodiscard]] int32_t StrToIntDef0(std::string_view text);

} // namespace zarvelo::plugin
