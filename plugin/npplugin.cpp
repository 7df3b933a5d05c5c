/*
 * Keeps the registry of plug-in classes chosen by MIME type text and exports the NPAPI entry
 * points. NP_GetEntryPoints fills the browser's plug-in table through Put. NP_Initialize stores
 * the browser table and adds the URL-notify slot once the browser's minor version allows it.
 * NPP_New looks the type up in the registry, newest registration first, and stores the created
 * TPlugin in the instance's pdata. Every other NPP function reads that object back through
 * PluginOf until NPP_Destroy deletes it.
 */
#include "plugin/npplugin.h"

#include "plugin/libraryvalue.h"
#include "plugin/npbrowser.h"
#include "plugin/npfuncplugin.h"
#include "plugin/npscript.h"
#include "plugin/pluginerror.h"
#include "plugin/pluginlog.h"

#include <cstddef>
#include <exception>

namespace zarvelo::plugin {

namespace {

// Constant-initialised and never destroyed behind the unload function's back.
constinit TLibraryValue<TPlugins> gRegistry;
// The plug-in table last passed to NP_GetEntryPoints, kept so NP_Initialize can add the URL-notify
// slot when the browser's version is only known later.
NPPluginFuncs* gPluginFuncs = nullptr;

constexpr uint16_t kPluginTableVersion = 19; // major 0, minor 19

// The plug-in object of an instance handle, or null.
TPlugin* PluginOf(NPP instance) {
    return instance != nullptr ? static_cast<TPlugin*>(instance->pdata) : nullptr;
}

// Absent browser strings become empty text, so a null pointer never reaches the std::string
// constructor.
std::string Text(const char* s) {
    return s != nullptr ? std::string(s) : std::string();
}

// Writes `value` into the table's slot only when the size the browser gave
// covers it, so a short table is never written past its end.
template <typename T> void Put(NPPluginFuncs* table, T NPPluginFuncs::*slot, T value) {
    // Byte offset of the slot inside the browser's own table; e.g. an 8-byte slot at offset 40 is
    // written only when size is at least 48.
    const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(&(table->*slot)) -
                                            reinterpret_cast<const char*>(table));
    if (offset + sizeof(T) <= table->size) {
        table->*slot = value;
    }
}

void PutURLNotify(NPPluginFuncs* table);

} // namespace

// ---- registry -------------------------------------------------------------

TStrings ParseMimeTypes(std::string_view text) {
    // Each pass skips a run of separators, then takes text up to the next one; a pass that reaches
    // the end after skipping adds an empty item. "a;b|" gives "a", "b", ""; ";;a" gives "a"; empty
    // text gives no items.
    TStrings items;
    const auto isSep = [](char c) { return c == ';' || c == '|'; };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSep(text[i])) {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && !isSep(text[i])) {
            ++i;
        }
        items.emplace_back(text.substr(start, i - start));
    }
    return items;
}

// Members are built before the check, so when it throws, the info already held by its member is
// freed; this is how Register frees the info on failure.
TPluginClassInfo::TPluginClassInfo(std::string_view mimeTypes,
                                   std::unique_ptr<TFuncPluginInfo> info, TPluginClass pluginClass)
    : FMimeTypes(ParseMimeTypes(mimeTypes)), FPluginClass(pluginClass),
      FPluginInfo(std::move(info)) {
    if (pluginClass.create == nullptr) {
        throw EPluginError("NIL plugin class not allowed");
    }
}

TPluginClassInfo::~TPluginClassInfo() = default;

void TPluginClassInfo::SetPluginInfo(std::unique_ptr<TFuncPluginInfo> info) {
    if (info.get() != FPluginInfo.get()) {
        FPluginInfo = std::move(info);
    }
}

bool MatchesMimeType(const TPluginClassInfo& entry, std::string_view mimeType) {
    for (const std::string& item : entry.MimeTypes()) {
        // An empty item acts as a wildcard, so "x/a;" matches every type through its trailing
        // empty item.
        if (item.empty() || SameTextAscii(item, mimeType)) {
            return true;
        }
    }
    // Reached only when no item matched: an entry with no items at all also matches every type.
    return entry.MimeTypes().empty();
}

void TPlugins::Register(TPluginClass pluginClass, std::string_view mimeTypes,
                        std::unique_ptr<TFuncPluginInfo> info) {
    auto entry = std::make_unique<TPluginClassInfo>(mimeTypes, std::move(info), pluginClass);
    FItems.push_back(std::move(entry));
}

const TPluginClassInfo* TPlugins::FindPluginClass(std::string_view mimeType) const {
    // Searching from the back lets a later registration win over an earlier one for the same type,
    // including a wildcard entry registered first.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if (MatchesMimeType(**it, mimeType)) {
            return it->get();
        }
    }
    return nullptr;
}

void CreatePluginRegistry() {
    gRegistry.Emplace();
}
void FreePluginRegistry() {
    gRegistry.Reset();
}
TPlugins* PluginRegistry() {
    return gRegistry.Get();
}

void RegisterPluginClass(TPluginClass pluginClass, std::string_view mimeTypes,
                         std::unique_ptr<TFuncPluginInfo> info) {
    // Registering before CreatePluginRegistry throws, and the info still owned by the parameter is
    // freed.
    TPlugins* registry = gRegistry.Get();
    if (registry == nullptr) {
        throw EPluginError("The plug-in class registry does not exist.");
    }
    registry->Register(pluginClass, mimeTypes, std::move(info));
}

// ---- TPlugin --------------------------------------------------------------

const TPublishedClass TPlugin::kPublished{"TPlugin", nullptr, {}, {}};

TPlugin::TPlugin(const TPluginCreateArgs& args)
    : FInstance(args.instance), FPluginInfo(args.pluginInfo), FMimeType(args.mimeType),
      FParamNames(args.paramNames), FParamValues(args.paramValues) {}

TPlugin::~TPlugin() {
    // The browser's record can outlive this object, so its owner is cleared before the release.
    // Script calls on it then answer false, and Deallocate does not call back into this object.
    if (FScriptObject != nullptr) {
        TScriptObject* obj = FScriptObject;
        FScriptObject = nullptr;
        obj->owner = nullptr;
        NPN_ReleaseObject(&obj->header);
    }
}

NPError TPlugin::SetWindow(const NPWindow* window) {
    // A missing window counts as handle 0. Only a change of handle runs the detach/attach pair;
    // WindowDetaching still sees the old handle, and WindowUpdated runs on every call.
    const auto handle = window != nullptr ? reinterpret_cast<uintptr_t>(window->window) : 0;
    if (handle != FWindowHandle) {
        WindowDetaching();
        FWindowHandle = handle;
        WindowAttached();
    }
    WindowUpdated();
    return NPERR_NO_ERROR;
}

// ---- NPP functions ----------------------------------------------------------

namespace {

NPError NPP_New(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                char* argv[], NPSavedData* saved) {
    try {
        TStrings names;
        TStrings values;
        // A null argn or argv yields empty strings at every position. TPluginCreateArgs only
        // references these vectors, which die with this call, so a constructor must copy what it
        // keeps.
        for (int16_t i = 0; i < argc; ++i) {
            names.push_back(Text(argn != nullptr ? argn[i] : nullptr));
            values.push_back(Text(argv != nullptr ? argv[i] : nullptr));
        }
        if (instance == nullptr) {
            throw EPluginError("No instance handle.");
        }
        const std::string mime = Text(pluginType);
        const TPluginClassInfo* entry =
            gRegistry.Get() != nullptr ? gRegistry.Get()->FindPluginClass(mime) : nullptr;
        if (entry == nullptr) {
            return NPERR_GENERIC_ERROR;
        }
        const TPluginCreateArgs args{instance, entry->PluginInfo(), mime, mode, names, values,
                                     saved};
        // Ownership passes to pdata until NPP_Destroy; if the constructor throws, pdata is left
        // untouched and the error is logged below.
        instance->pdata = entry->PluginClass().create(args).release();
        return NPERR_NO_ERROR;
    } catch (const std::exception& e) {
        PluginLog(std::string("Error in NPP_New(): ") + e.what());
    } catch (...) {
        PluginLog("Error in NPP_New(): unknown error");
    }
    return NPERR_GENERIC_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData** /*save*/) {
    TPlugin* plugin = PluginOf(instance);
    if (plugin == nullptr) {
        return NPERR_NO_ERROR;
    }
    // Cleared first so any NPP call reaching this instance during destruction finds no object.
    instance->pdata = nullptr;
    delete plugin; // destructors do not throw
    return NPERR_NO_ERROR;
}

// Runs op on the instance's object: 1 for an empty handle or slot or an error.
template <typename R, typename Op> R Forward(NPP instance, Op op) {
    try {
        if (TPlugin* plugin = PluginOf(instance)) {
            return op(*plugin);
        }
    } catch (...) {
    }
    return 1;
}

// Runs op on the instance's object; nothing for an empty handle or slot,
// errors swallowed.
template <typename Op> void ForwardVoid(NPP instance, Op op) {
    try {
        if (TPlugin* plugin = PluginOf(instance)) {
            op(*plugin);
        }
    } catch (...) {
    }
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
    return Forward<NPError>(instance, [&](TPlugin& p) { return p.SetWindow(window); });
}

NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                      uint16_t* stype) {
    return Forward<NPError>(instance,
                            [&](TPlugin& p) { return p.NewStream(type, stream, seekable, stype); });
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
    return Forward<NPError>(instance, [&](TPlugin& p) { return p.DestroyStream(stream, reason); });
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
    ForwardVoid(instance, [&](TPlugin& p) { p.StreamAsFile(stream, Text(fname)); });
}

int32_t NPP_WriteReady(NPP instance, NPStream* stream) {
    return Forward<int32_t>(instance, [&](TPlugin& p) { return p.WriteReady(stream); });
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
    return Forward<int32_t>(instance,
                            [&](TPlugin& p) { return p.Write(stream, offset, len, buffer); });
}

void NPP_Print(NPP instance, NPPrint* print) {
    ForwardVoid(instance, [&](TPlugin& p) { p.Print(print); });
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData) {
    ForwardVoid(instance, [&](TPlugin& p) { p.URLNotify(Text(url), reason, notifyData); });
}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
    // Only the scriptable-object variable is answered; a live instance with no object reports
    // success without writing to value.
    if (instance == nullptr) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    if (variable != NPPVpluginScriptableNPObject) {
        return NPERR_GENERIC_ERROR;
    }
    TPlugin* plugin = PluginOf(instance);
    if (plugin == nullptr) {
        return NPERR_NO_ERROR;
    }
    try {
        // The browser receives the reference GetScriptableObject added for the caller; a failed
        // creation throws and becomes the generic error.
        if (value == nullptr) {
            return NPERR_GENERIC_ERROR;
        }
        *static_cast<NPObject**>(value) = plugin->GetScriptableObject();
        return NPERR_NO_ERROR;
    } catch (...) {
        return NPERR_GENERIC_ERROR;
    }
}

NPError NPP_SetValue(NPP instance, NPNVariable /*variable*/, void* /*value*/) {
    return instance == nullptr ? NPERR_INVALID_INSTANCE_ERROR : NPERR_NO_ERROR;
}

// Called from both NP_GetEntryPoints and NP_Initialize, because either may run first.
void PutURLNotify(NPPluginFuncs* table) {
    Put(table, &NPPluginFuncs::urlnotify, &NPP_URLNotify);
    Put<void*>(table, &NPPluginFuncs::javaClass, nullptr);
}

bool BrowserHasURLNotify() {
    const NPNetscapeFuncs* b = BrowserFuncs();
    // The minor version sits in the low byte of the browser table's version; with no browser table
    // the answer is false.
    return b != nullptr && (b->version & 0xFF) >= kNPVersionMinorURLNotify;
}

} // namespace

} // namespace zarvelo::plugin

// ---- exports ------------------------------------------------------------------

using namespace zarvelo::plugin;

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* pFuncs) {
    if (pFuncs == nullptr) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    // Written unconditionally, while the slots go through Put, so a shorter table is filled only
    // as far as its size.
    pFuncs->version = kPluginTableVersion;
    Put(pFuncs, &NPPluginFuncs::newp, &NPP_New);
    Put(pFuncs, &NPPluginFuncs::destroy, &NPP_Destroy);
    Put(pFuncs, &NPPluginFuncs::setwindow, &NPP_SetWindow);
    Put(pFuncs, &NPPluginFuncs::newstream, &NPP_NewStream);
    Put(pFuncs, &NPPluginFuncs::destroystream, &NPP_DestroyStream);
    Put(pFuncs, &NPPluginFuncs::asfile, &NPP_StreamAsFile);
    Put(pFuncs, &NPPluginFuncs::writeready, &NPP_WriteReady);
    Put(pFuncs, &NPPluginFuncs::write, &NPP_Write);
    Put(pFuncs, &NPPluginFuncs::print, &NPP_Print);
    Put(pFuncs, &NPPluginFuncs::getvalue, &NPP_GetValue);
    Put(pFuncs, &NPPluginFuncs::setvalue, &NPP_SetValue);
    Put<void*>(pFuncs, &NPPluginFuncs::javaClass, nullptr);
    zarvelo::plugin::gPluginFuncs = pFuncs;
    // A browser that gave its own table first (NP_Initialize before this call)
    // already told us whether it delivers URL notifications.
    if (BrowserHasURLNotify()) {
        PutURLNotify(pFuncs);
    }
    return NPERR_NO_ERROR;
}

extern "C" NPError NP_Initialize(NPNetscapeFuncs* bFuncs, NPPluginFuncs* pFuncs) {
    if (pFuncs != nullptr) {
        // The plug-in table is filled before bFuncs is checked, so a null bFuncs still leaves
        // pFuncs filled.
        NP_GetEntryPoints(pFuncs);
    }
    if (bFuncs == nullptr) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    // Stored before the version check, so the table stays set even when its major version is
    // refused.
    SetBrowserFuncs(bFuncs);
    // The major version is the high byte; anything above 0 is refused.
    if ((bFuncs->version >> 8) > 0) {
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }
    if (BrowserHasURLNotify() && zarvelo::plugin::gPluginFuncs != nullptr) {
        PutURLNotify(zarvelo::plugin::gPluginFuncs);
    }
    return NPERR_NO_ERROR;
}

extern "C" NPError NP_Shutdown() {
    // Only the browser table is dropped; the registry lives until FreePluginRegistry.
    SetBrowserFuncs(nullptr);
    return NPERR_NO_ERROR;
}
