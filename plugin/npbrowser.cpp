/*
 * Keeps the browser's function table in one pointer and wraps each slot in a typed call. Slot
 * works out a member's byte offset and returns the member only when the table's size field covers
 * it. Need turns a null from Slot into EPluginError, while the noexcept wrappers for freeing
 * memory, retaining, releasing and variant release just do nothing. Until SetBrowserFuncs supplies
 * the table, every Need call throws.
 */
#include "plugin/npbrowser.h"

#include "plugin/pluginerror.h"

#include <cstddef>

namespace zarvelo::plugin {

namespace {

// Not owned or freed here; it is only read through after SetBrowserFuncs.
NPNetscapeFuncs* gBrowser = nullptr;

// The function in `slot` of the remembered table, or null when the table is
// missing, too short to hold the slot, or the slot is empty.
template <typename F> F Slot(F NPNetscapeFuncs::*slot) {
    if (gBrowser == nullptr) {
        return nullptr;
    }
    // The member's distance from the table start; for memalloc this is 72, so with an 8-byte
    // pointer the size must be at least 80.
    const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(&(gBrowser->*slot)) -
                                            reinterpret_cast<const char*>(gBrowser));
    // A size of 0 makes every slot come back null.
    if (offset + sizeof(F) > gBrowser->size) {
        return nullptr;
    }
    // The slot itself may still be null, and is returned as it is.
    return gBrowser->*slot;
}

template <typename F> F Need(F NPNetscapeFuncs::*slot, const char* name) {
    const F f = Slot(slot);
    if (f == nullptr) {
        throw EPluginError(std::string("The browser does not offer ") + name + ".");
    }
    return f;
}

} // namespace

void SetBrowserFuncs(NPNetscapeFuncs* funcs) {
    gBrowser = funcs;
}
NPNetscapeFuncs* BrowserFuncs() {
    return gBrowser;
}

void* NPN_MemAlloc(uint32_t size) {
    // Need throws before any call when the slot is missing; a null from the browser's allocator
    // becomes a second EPluginError, so callers never receive null.
    void* p = Need(&NPNetscapeFuncs::memalloc, "NPN_MemAlloc")(size);
    if (p == nullptr) {
        throw EPluginError("Out of browser memory.");
    }
    return p;
}

void NPN_MemFree(void* ptr) noexcept {
    // A null pointer or a missing memfree does nothing and throws nothing.
    if (const auto f = Slot(&NPNetscapeFuncs::memfree); f != nullptr && ptr != nullptr) {
        f(ptr);
    }
}

NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value) {
    return Need(&NPNetscapeFuncs::getvalue, "NPN_GetValue")(instance, variable, value);
}

NPIdentifier NPN_GetStringIdentifier(const std::string& name) {
    return Need(&NPNetscapeFuncs::getstringidentifier, "NPN_GetStringIdentifier")(name.c_str());
}

std::string NPN_UTF8FromIdentifier(NPIdentifier id) {
    NPUTF8* text = Need(&NPNetscapeFuncs::utf8fromidentifier, "NPN_UTF8FromIdentifier")(id);
    if (text == nullptr) {
        return {};
    }
    // The text is copied first, and then the browser's buffer is handed back to its own allocator.
    std::string result(text);
    NPN_MemFree(text);
    return result;
}

NPObject* NPN_CreateObject(NPP instance, NPClass* aClass) {
    return Need(&NPNetscapeFuncs::createobject, "NPN_CreateObject")(instance, aClass);
}

NPObject* NPN_RetainObject(NPObject* obj) noexcept {
    if (const auto f = Slot(&NPNetscapeFuncs::retainobject); f != nullptr && obj != nullptr) {
        return f(obj);
    }
    // Without retainobject, the same pointer comes back with its count unchanged.
    return obj;
}

void NPN_ReleaseObject(NPObject* obj) noexcept {
    if (const auto f = Slot(&NPNetscapeFuncs::releaseobject); f != nullptr && obj != nullptr) {
        f(obj);
    }
}

bool NPN_Invoke(NPP instance, NPObject* obj, NPIdentifier name, const NPVariant* args,
                uint32_t count, NPVariant* result) {
    return Need(&NPNetscapeFuncs::invoke, "NPN_Invoke")(instance, obj, name, args, count, result);
}

bool NPN_InvokeDefault(NPP instance, NPObject* obj, const NPVariant* args, uint32_t count,
                       NPVariant* result) {
    return Need(&NPNetscapeFuncs::invokeDefault, "NPN_InvokeDefault")(instance, obj, args, count,
                                                                      result);
}

bool NPN_Evaluate(NPP instance, NPObject* obj, NPString* script, NPVariant* result) {
    return Need(&NPNetscapeFuncs::evaluate, "NPN_Evaluate")(instance, obj, script, result);
}

bool NPN_GetProperty(NPP instance, NPObject* obj, NPIdentifier name, NPVariant* result) {
    return Need(&NPNetscapeFuncs::getproperty, "NPN_GetProperty")(instance, obj, name, result);
}

bool NPN_SetProperty(NPP instance, NPObject* obj, NPIdentifier name, const NPVariant* value) {
    return Need(&NPNetscapeFuncs::setproperty, "NPN_SetProperty")(instance, obj, name, value);
}

bool NPN_RemoveProperty(NPP instance, NPObject* obj, NPIdentifier name) {
    return Need(&NPNetscapeFuncs::removeproperty, "NPN_RemoveProperty")(instance, obj, name);
}

bool NPN_HasProperty(NPP instance, NPObject* obj, NPIdentifier name) {
    return Need(&NPNetscapeFuncs::hasproperty, "NPN_HasProperty")(instance, obj, name);
}

bool NPN_HasMethod(NPP instance, NPObject* obj, NPIdentifier name) {
    return Need(&NPNetscapeFuncs::hasmethod, "NPN_HasMethod")(instance, obj, name);
}

void NPN_ReleaseVariantValue(NPVariant* variant) noexcept {
    if (const auto f = Slot(&NPNetscapeFuncs::releasevariantvalue);
        f != nullptr && variant != nullptr) {
        f(variant);
    }
    // The tag becomes Void even when the browser's release is missing, so a second release, such
    // as TNPVariantHolder's destructor after a manual one, sees an empty variant.
    if (variant != nullptr) {
        variant->type = NPVariantType_Void;
    }
}

// The browser gets c_str(), so any text after an embedded zero is not passed on.
void NPN_SetException(NPObject* obj, const std::string& messageUtf8) {
    Need(&NPNetscapeFuncs::setexception, "NPN_SetException")(obj, messageUtf8.c_str());
}

} // namespace zarvelo::plugin
