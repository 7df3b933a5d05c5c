/*
 * Wraps a browser script object for the plug-in and forwards each call to the matching NPN
 * function. Arguments go in through TNPVariantArray or ValueToVariant. The browser's answer comes
 * back in a TNPVariantHolder and is turned into an OLE-form value by TakeResult. A browser call
 * that reports failure becomes an EPluginError. The instance handle is fetched from the owning
 * plug-in on each call.
 */
#include "plugin/browserobject.h"

#include "plugin/npbrowser.h"
#include "plugin/npplugin.h"
#include "plugin/npvariant.h"
#include "plugin/pluginerror.h"

namespace zarvelo::plugin {

namespace {

// The browser's answer as a value in OLE form (the caller's holder releases
// the answer).
void TakeResult(const NPVariant& answer, TPlugin* owner, TVarValue& result) {
    result = VariantToValue(answer, owner).OleForm();
}

} // namespace

TBrowserObject::TBrowserObject(NPObject* browserObject, TPlugin* owner)
    : FObject(browserObject), FOwner(owner) {}

NPP TBrowserObject::Instance() const {
    // Without an owner, the browser calls are passed a null instance.
    return FOwner != nullptr ? FOwner->Instance() : nullptr;
}

int32_t TBrowserObject::QueryInterface(const void* /*iid*/, void** obj) {
    // The out pointer is cleared before refusing. Every interface id is refused, whatever its
    // value.
    if (obj != nullptr) {
        *obj = nullptr;
    }
    return E_NOINTERFACE;
}

uint32_t TBrowserObject::AddRef() {
    NPN_RetainObject(FObject);
    // fetch_add returns the old count, so adding 1 gives the count after this reference.
    return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t TBrowserObject::Release() {
    NPN_ReleaseObject(FObject);
    // fetch_sub returns the old count. Example: with count 1 it returns 1, left is 0, and the
    // wrapper deletes itself after its last browser release. acq_rel orders earlier use of the
    // wrapper before that delete.
    const uint32_t left = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

void TBrowserObject::Invoke(const std::string& name, std::span<const TVarValue> args,
                            TVarValue& result) {
    const NPIdentifier id = NPN_GetStringIdentifier(name);
    const TNPVariantArray npArgs(args);
    TNPVariantHolder answer;
    if (!NPN_Invoke(Instance(), FObject, id, npArgs.data(), npArgs.size(), &answer.v)) {
        throw EPluginError("Call to method '" + name + "' failed.");
    }
    TakeResult(answer.v, FOwner, result);
}

void TBrowserObject::InvokeDefault(std::span<const TVarValue> args, TVarValue& result) {
    const TNPVariantArray npArgs(args);
    TNPVariantHolder answer;
    if (!NPN_InvokeDefault(Instance(), FObject, npArgs.data(), npArgs.size(), &answer.v)) {
        throw EPluginError("Call to default method failed.");
    }
    TakeResult(answer.v, FOwner, result);
}

void TBrowserObject::Evaluate(const std::string& script, TVarValue& result) {
    TNPVariantHolder text;
    // NPN_Evaluate takes an NPString, so the script is first turned into a string variant and its
    // stringValue is passed.
    ValueToVariant(TVarValue::AnsiStr(script), text.v);
    TNPVariantHolder answer;
    if (!NPN_Evaluate(Instance(), FObject, &text.v.value.stringValue, &answer.v)) {
        throw EPluginError("Evaluate failed.");
    }
    TakeResult(answer.v, FOwner, result);
}

void TBrowserObject::GetProperty(const std::string& name, TVarValue& result) {
    const NPIdentifier id = NPN_GetStringIdentifier(name);
    TNPVariantHolder answer;
    if (!NPN_GetProperty(Instance(), FObject, id, &answer.v)) {
        throw EPluginError("Failed to get property '" + name + "'.");
    }
    TakeResult(answer.v, FOwner, result);
}

void TBrowserObject::SetProperty(const std::string& name, const TVarValue& value) {
    const NPIdentifier id = NPN_GetStringIdentifier(name);
    TNPVariantHolder npValue;
    ValueToVariant(value, npValue.v);
    if (!NPN_SetProperty(Instance(), FObject, id, &npValue.v)) {
        throw EPluginError("Failed to set property '" + name + "'.");
    }
}

bool TBrowserObject::RemoveProperty(const std::string& name) {
    if (!NPN_RemoveProperty(Instance(), FObject, NPN_GetStringIdentifier(name))) {
        throw EPluginError("Failed to remove property '" + name + "'.");
    }
    // Failure throws, so this always returns true.
    return true;
}

bool TBrowserObject::HasMethod(const std::string& name) {
    return NPN_HasMethod(Instance(), FObject, NPN_GetStringIdentifier(name));
}

bool TBrowserObject::HasProperty(const std::string& name) {
    return NPN_HasProperty(Instance(), FObject, NPN_GetStringIdentifier(name));
}

TIntfPtr TBrowserObject::GetObjectProperty(const std::string& name) {
    TVarValue value;
    GetProperty(name, value);
    // The TIntfPtr adds one reference of its own to the interface taken from the value.
    return TIntfPtr(InterfaceFromValue(value, true));
}

} // namespace zarvelo::plugin
