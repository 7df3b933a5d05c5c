#pragma once

// The browser's function table as remembered by NP_Initialize, and typed calls
// into it. A call reads its slot only when the table's size covers it; a
// missing table or function raises EPluginError, except for the reference and
// release calls, which do nothing then (they run in destructors).
// Called on the browser's plug-in thread only.

#include "plugin/npapi.h"

#include <string>

namespace zarvelo::plugin {

void SetBrowserFuncs(NPNetscapeFuncs* funcs);
[[nodiscard]] NPNetscapeFuncs* BrowserFuncs();

void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* ptr) noexcept;
NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value);
NPIdentifier NPN_GetStringIdentifier(const std::string& name);
// The identifier's UTF-8 text ("" for an integer identifier); the browser's
// copy is freed.
std::string NPN_UTF8FromIdentifier(NPIdentifier id);
NPObject* NPN_CreateObject(NPP instance, NPClass* aClass);
NPObject* NPN_RetainObject(NPObject* obj) noexcept;
void NPN_ReleaseObject(NPObject* obj) noexcept;
bool NPN_Invoke(NPP instance, NPObject* obj, NPIdentifier name, const NPVariant* args,
                uint32_t count, NPVariant* result);
bool NPN_InvokeDefault(NPP instance, NPObject* obj, const NPVariant* args, uint32_t count,
                       NPVariant* result);
bool NPN_Evaluate(NPP instance, NPObject* obj, NPString* script, NPVariant* result);
bool NPN_GetProperty(NPP instance, NPObject* obj, NPIdentifier name, NPVariant* result);
bool NPN_SetProperty(NPP instance, NPObject* obj, NPIdentifier name, const NPVariant* value);
bool NPN_RemoveProperty(NPP instance, NPObject* obj, NPIdentifier name);
bool NPN_HasProperty(NPP instance, NPObject* obj, NPIdentifier name);
bool NPN_HasMethod(NPP instance, NPObject* obj, NPIdentifier name);
void NPN_ReleaseVariantValue(NPVariant* variant) noexcept;
void NPN_SetException(NPObject* obj, const std::string& messageUtf8);

// Owns one NPVariant that the browser filled (or that the plug-in filled with
// browser memory) and releases it with NPN_ReleaseVariantValue.
class TNPVariantHolder {
public:
    TNPVariantHolder() { v.type = NPVariantType_Void; }
    ~TNPVariantHolder() { NPN_ReleaseVariantValue(&v); }
    TNPVariantHolder(const TNPVariantHolder&) = delete;
    TNPVariantHolder& operator=(const TNPVariantHolder&) = delete;

    NPVariant v{};
};

} // namespace zarvelo::plugin
