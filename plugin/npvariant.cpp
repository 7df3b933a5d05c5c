/*
 * Converts values between TVarValue and npruntime variants in both directions. ValueToVariant
 * allocates strings in browser memory and retains objects, so the filled variant owns them until
 * NPN_ReleaseVariantValue. VariantToValue copies strings out and wraps objects in a TBrowserObject
 * bound to an owner. TNPVariantArray converts a span into an owned variant array and releases
 * every item in its destructor.
 */
#include "plugin/npvariant.h"

#include "plugin/codepage.h"
#include "plugin/npbrowser.h"
#include "plugin/pluginerror.h"

#include <cstring>
#include <limits>

namespace zarvelo::plugin {

namespace {

// UTF-8 text in a buffer of length + 1 bytes of browser memory, zero-ended.
NPString BrowserString(const std::string& utf8) {
    // length + 1 must fit in uint32_t: a size of exactly UINT32_MAX would wrap it to 0.
    if (utf8.size() >= std::numeric_limits<uint32_t>::max()) {
        throw EPluginError("Text too long for the browser.");
    }
    const auto length = static_cast<uint32_t>(utf8.size());
    auto* buffer = static_cast<char*>(NPN_MemAlloc(length + 1));
    std::memcpy(buffer, utf8.data(), length);
    buffer[length] = '\0';
    return NPString{buffer, length};
}

} // namespace

void ValueToVariant(const TVarValue& value, NPVariant& out) {
    // Built in a local and copied out only at the end, so a throw leaves out unchanged.
    NPVariant v{};
    switch (value.Kind()) {
    case varEmpty:
        v.type = NPVariantType_Void;
        break;
    case varNull:
        v.type = NPVariantType_Null;
        break;
    case varSmallint:
    case varInteger:
    case varByte:
        v.type = NPVariantType_Int32;
        // Smallint, integer and byte values all travel as Int32.
        v.value.intValue = static_cast<int32_t>(value.IntValue());
        break;
    case varSingle:
    case varDouble:
        v.type = NPVariantType_Double;
        v.value.doubleValue = value.FloatValue();
        break;
    case varOleStr:
        v.type = NPVariantType_String;
        // Wide text is narrowed to 8-bit text first, then sent as UTF-8.
        v.value.stringValue = BrowserString(AnsiToUtf8(WideToAnsi(value.WideValue())));
        break;
    case varString:
        v.type = NPVariantType_String;
        v.value.stringValue = BrowserString(AnsiToUtf8(value.AnsiValue()));
        break;
    case varBoolean:
        // A C++ bool holds only 0 or 1: true is stored as 1.
        v.type = NPVariantType_Bool;
        v.value.boolValue = value.BoolValue();
        break;
    case varUnknown: {
        IBrowserObject* intf = value.InterfaceValue();
        if (intf == nullptr) {
            v.type = NPVariantType_Null;
            break;
        }
        // Only interfaces that wrap a browser object can go back; the retain gives the variant its
        // own reference.
        auto* wrapper = dynamic_cast<TBrowserObject*>(intf);
        if (wrapper == nullptr) {
            throw EPluginError("Variant is not a browser object.");
        }
        v.type = NPVariantType_Object;
        v.value.objectValue = NPN_RetainObject(wrapper->BrowserObject());
        break;
    }
    default:
        throw EPluginError("Unsupported variant type: " + std::to_string(value.Kind()));
    }
    out = v;
}

TVarValue VariantToValue(const NPVariant& variant, TPlugin* owner) {
    switch (variant.type) {
    case NPVariantType_Void:
        return {};
    case NPVariantType_Null:
        return TVarValue::Null();
    case NPVariantType_Bool:
        return TVarValue::Boolean(variant.value.boolValue);
    case NPVariantType_Int32:
        return TVarValue::Integer(variant.value.intValue);
    case NPVariantType_Double:
        return TVarValue::Double(variant.value.doubleValue);
    case NPVariantType_String: {
        const NPString& s = variant.value.stringValue;
        // UTF8Length bounds the text, so no terminator is needed; a null pointer gives empty text.
        const std::string_view utf8 = s.UTF8Characters != nullptr
                                          ? std::string_view(s.UTF8Characters, s.UTF8Length)
                                          : std::string_view();
        return TVarValue::AnsiStr(Utf8ToAnsi(utf8));
    }
    case NPVariantType_Object:
        if (owner == nullptr) {
            throw EPluginError(
                "Failed to create a browser object. Plugin parameter was not specified.");
        }
        // The wrapper is bound to the owner, which is why a missing owner is an error above.
        return TVarValue::Interface(new TBrowserObject(variant.value.objectValue, owner));
    default:
        throw EPluginError("Unsupported NPvariant type: " +
                           std::to_string(static_cast<int>(variant.type)));
    }
}

IBrowserObject* InterfaceFromValue(const TVarValue& value, bool allowEmpty) {
    if (value.Kind() == varUnknown) {
        return value.InterfaceValue();
    }
    // A varUnknown value returns its interface even when it is null, whatever allowEmpty says.
    if (value.IsEmptyOrNull()) {
        if (allowEmpty) {
            return nullptr;
        }
        throw EPluginError("Can't create an object from a NULL variant.");
    }
    throw EPluginError("Variant is not an object.");
}

TNPVariantArray::TNPVariantArray(std::span<const TVarValue> values) : items_(values.size()) {
    // Items start as Void so that Release after a partial failure frees only items already
    // converted; e.g. if the second of three values fails, the first is released and the rest stay
    // Void.
    for (NPVariant& v : items_) {
        v.type = NPVariantType_Void;
    }
    try {
        for (size_t i = 0; i < values.size(); ++i) {
            ValueToVariant(values[i], items_[i]);
        }
    } catch (...) {
        Release();
        throw;
    }
}

TNPVariantArray::~TNPVariantArray() {
    Release();
}

void TNPVariantArray::Release() noexcept {
    for (NPVariant& v : items_) {
        NPN_ReleaseVariantValue(&v);
    }
}

} // namespace zarvelo::plugin
