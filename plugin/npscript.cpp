/*
 * Bridges the page's script to a TPlugin through one npruntime class record. The browser builds
 * each record through Allocate, which takes its owner from the instance's pdata, so
 * GetScriptableObject must run after NPP_New has stored the object. Calls that act turn errors
 * into script exceptions, while questions turn them into false. TPlugin's default operations
 * answer from its class's published members, converting through the variant functions.
 */
#include "plugin/npscript.h"

#include "plugin/codepage.h"
#include "plugin/npbrowser.h"
#include "plugin/npplugin.h"
#include "plugin/npvariant.h"
#include "plugin/pluginerror.h"
#include "plugin/pluginlog.h"

#include <exception>
#include <new>
#include <vector>

namespace zarvelo::plugin {

namespace {

TScriptObject* Record(NPObject* obj) {
    // Works because header is the first member of TScriptObject, so the browser's NPObject pointer
    // is the record's address.
    return reinterpret_cast<TScriptObject*>(obj);
}

TPlugin* OwnerOf(NPObject* obj) {
    return obj != nullptr ? Record(obj)->owner : nullptr;
}

// Runs a call of the script on the owner: false without an owner; an error
// becomes a script exception and the call still answers true.
template <typename Op> bool ScriptCall(NPObject* obj, Op op) {
    TPlugin* owner = OwnerOf(obj);
    if (owner == nullptr) {
        return false;
    }
    // An error is reported as a script exception and the call still answers true; it answers false
    // only if the report itself fails.
    try {
        return op(*owner);
    } catch (const std::exception& e) {
        return ReportScriptError(owner, e.what());
    } catch (...) {
        return ReportScriptError(owner, "Unknown error.");
    }
}

// A question of the script (hasMethod, hasProperty): errors give false.
template <typename Op> bool ScriptQuestion(NPObject* obj, Op op) {
    TPlugin* owner = OwnerOf(obj);
    if (owner == nullptr) {
        return false;
    }
    try {
        return op(*owner);
    } catch (...) {
        return false;
    }
}

NPObject* Allocate(NPP instance, NPClass* /*aClass*/) {
    // A failed allocation returns null to NPN_CreateObject, which GetScriptableObject turns into
    // an error. An instance with no pdata yields an ownerless record that answers false.
    auto* obj = new (std::nothrow) TScriptObject{};
    if (obj != nullptr && instance != nullptr) {
        obj->owner = static_cast<TPlugin*>(instance->pdata);
    }
    return obj != nullptr ? &obj->header : nullptr;
}

void Deallocate(NPObject* obj) {
    if (obj == nullptr) {
        return;
    }
    if (TPlugin* owner = OwnerOf(obj)) {
        // The owner forgets the record, so its next GetScriptableObject creates a new one.
        owner->ClearScriptObject();
    }
    delete Record(obj);
}

void Invalidate(NPObject* obj) {
    if (TPlugin* owner = OwnerOf(obj)) {
        try {
            owner->Invalidate();
        } catch (...) {
        }
    }
}

bool HasMethod(NPObject* obj, NPIdentifier name) {
    return ScriptQuestion(obj, [&](TPlugin& p) { return p.HasMethod(name); });
}

bool Invoke(NPObject* obj, NPIdentifier name, const NPVariant* args, uint32_t count,
            NPVariant* result) {
    return ScriptCall(obj, [&](TPlugin& p) { return p.Invoke(name, args, count, result); });
}

bool InvokeDefault(NPObject* obj, const NPVariant* args, uint32_t count, NPVariant* result) {
    return ScriptCall(obj, [&](TPlugin& p) { return p.InvokeDefault(args, count, result); });
}

bool HasProperty(NPObject* obj, NPIdentifier name) {
    return ScriptQuestion(obj, [&](TPlugin& p) { return p.HasProperty(name); });
}

bool GetProperty(NPObject* obj, NPIdentifier name, NPVariant* result) {
    return ScriptCall(obj, [&](TPlugin& p) { return p.GetProperty(name, result); });
}

bool SetProperty(NPObject* obj, NPIdentifier name, const NPVariant* value) {
    return ScriptCall(obj, [&](TPlugin& p) { return p.SetProperty(name, value); });
}

bool RemoveProperty(NPObject* obj, NPIdentifier name) {
    return ScriptCall(obj, [&](TPlugin& p) { return p.RemoveProperty(name); });
}

// Structure version 1, with the two trailing callbacks left null.
NPClass gScriptClass{1,
                     &Allocate,
                     &Deallocate,
                     &Invalidate,
                     &HasMethod,
                     &Invoke,
                     &InvokeDefault,
                     &HasProperty,
                     &GetProperty,
                     &SetProperty,
                     &RemoveProperty,
                     nullptr,
                     nullptr};

// The member name of an identifier, as 8-bit text.
std::string MemberName(NPIdentifier name) {
    return NPN_UTF8FromIdentifier(name);
}

} // namespace

NPClass* ScriptObjectClass() {
    return &gScriptClass;
}

bool ReportScriptError(TPlugin* owner, const std::string& message) {
    try {
        PluginLog("Exception: " + message);
        TScriptObject* obj = owner != nullptr ? owner->ScriptObject() : nullptr;
        NPN_SetException(obj != nullptr ? &obj->header : nullptr, AnsiToUtf8(message));
        return true;
    } catch (...) {
        return false;
    }
}

// ---- TPlugin's scripting operations ------------------------------------------

NPObject* TPlugin::GetScriptableObject() {
    // Created lazily once; the object keeps the reference from NPN_CreateObject until its
    // destructor releases it, and each call adds one for the caller.
    if (FScriptObject == nullptr) {
        NPObject* obj = NPN_CreateObject(FInstance, ScriptObjectClass());
        if (obj == nullptr) {
            throw EPluginError("Failed to create the scriptable object.");
        }
        FScriptObject = Record(obj);
    }
    return NPN_RetainObject(&FScriptObject->header);
}

bool TPlugin::HasMethod(NPIdentifier name) {
    return FindPublishedMethod(Published(), MemberName(name)) != nullptr;
}

bool TPlugin::Invoke(NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result) {
    // The name is cut to kMaxMemberName characters before both lookup and log.
    const std::string method = MemberName(name).substr(0, kMaxMemberName);
    PluginLog("Calling method " + method + ", params count: " + std::to_string(count));
    const TPublishedMethod* m = FindPublishedMethod(Published(), method);
    if (m == nullptr) {
        return false;
    }
    std::vector<TVarValue> values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Passing this lets object arguments be wrapped as browser objects tied to this instance.
        values.push_back(VariantToValue(args[i], this).OleForm());
    }
    TVarValue value;
    // A null result pointer still runs the method, and its value is then dropped.
    m->call(*this, values, value);
    if (result != nullptr) {
        ValueToVariant(value, *result);
    }
    return true;
}

bool TPlugin::HasProperty(NPIdentifier name) {
    return FindPublishedProperty(Published(), MemberName(name)) != nullptr;
}

bool TPlugin::GetProperty(NPIdentifier name, NPVariant* result) {
    if (!HasProperty(name)) {
        return false;
    }
    const TPublishedProperty* p = FindPublishedProperty(Published(), MemberName(name));
    if (p == nullptr) {
        return false;
    }
    const TVarValue value = p->get(*this).OleForm();
    if (result != nullptr) {
        ValueToVariant(value, *result);
    }
    return true;
}

bool TPlugin::SetProperty(NPIdentifier name, const NPVariant* value) {
    const std::string property = MemberName(name);
    // Conversion comes before lookup, so a conversion error is raised even for an unknown name; a
    // null pointer becomes an empty value.
    const TVarValue v = value != nullptr ? VariantToValue(*value, this) : TVarValue();
    const TPublishedProperty* p = FindPublishedProperty(Published(), property);
    if (p == nullptr) {
        // These errors reach ScriptCall, which reports them as script exceptions.
        throw EPluginError("Property " + property + " does not exist");
    }
    if (p->set == nullptr) {
        throw EPluginError("Property " + property + " is read-only");
    }
    p->set(*this, v);
    return true;
}

} // namespace zarvelo::plugin
