#pragma once

// Published members: what a plug-in class shows to the page's script. Each
// class describes its own methods and properties in a static TPublishedClass
// that points to its parent's, so a lookup walks the class and then its
// ancestors. Names are matched without regard to ASCII letter case.
// Immutable after static initialisation; read on the plug-in thread.

#include "plugin/varvalue.h"

#include <span>
#include <string_view>

namespace zarvelo::plugin {

class TPlugin;

// A published method: the arguments in OLE form and a result that starts empty.
using TPublishedMethodFn = void (*)(TPlugin& self, std::span<TVarValue> args, TVarValue& result);
using TPropertyGetter = TVarValue (*)(TPlugin& self);
using TPropertySetter = void (*)(TPlugin& self, const TVarValue& value);

struct TPublishedMethod {
    std::string_view name;
    TPublishedMethodFn call;
};

struct TPublishedProperty {
    std::string_view name;
    TPropertyGetter get;
    TPropertySetter set; // null: read-only
};

struct TPublishedClass {
    std::string_view name;
    const TPublishedClass* parent;
    std::span<const TPublishedMethod> methods;
    std::span<const TPublishedProperty> properties;
};

// Method names longer than this many bytes are cut before the lookup.
inline constexpr size_t kMaxMemberName = 255;

[[nodiscard]] bool SameTextAscii(std::string_view a, std::string_view b);
[[nodiscard]] const TPublishedMethod* FindPublishedMethod(const TPublishedClass& cls,
                                                          std::string_view name);
[[nodiscard]] const TPublishedProperty* FindPublishedProperty(const TPublishedClass& cls,
                                                              std::string_view name);

} // namespace zarvelo::plugin
