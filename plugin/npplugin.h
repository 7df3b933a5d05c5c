#pragma once

// The plug-in framework: the registry of plug-in classes chosen by MIME type,
// the base class TPlugin whose object stands for one plug-in instance on a
// page, and the NPAPI entry points (NP_GetEntryPoints, NP_Initialize,
// NP_Shutdown and the NPP functions of the plug-in table), which forward each
// browser call to the instance's virtual operations. No error leaves an entry
// point: each turns it into an NPAPI error code or swallows it.
//
// Thread contract: the browser calls everything on its plug-in thread; the
// registry is written only while the library loads. No locks.

#include "plugin/npapi.h"
#include "plugin/published.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvelo::plugin {

class TFuncPluginInfo;
class TPlugin;
struct TScriptObject;

using TStrings = std::vector<std::string>;

// What NPP_New hands to a plug-in class's constructor.
struct TPluginCreateArgs {
    NPP instance;
    TFuncPluginInfo* pluginInfo;
    std::string mimeType;
    uint16_t mode;
    const TStrings& paramNames;
    const TStrings& paramValues;
    NPSavedData* saved;
};

// A class reference: the virtual constructor of a TPlugin descendant.
struct TPluginClass {
    std::unique_ptr<TPlugin> (*create)(const TPluginCreateArgs& args) = nullptr;
};

template <typename T> std::unique_ptr<TPlugin> CreatePluginOf(const TPluginCreateArgs& args) {
    return std::make_unique<T>(args);
}
template <typename T> inline constexpr TPluginClass PluginClassOf{&CreatePluginOf<T>};

// Splits at ';' and '|', skipping runs of separators. A text ending in
// separators adds one empty item (which matches every MIME type).
[[nodiscard]] TStrings ParseMimeTypes(std::string_view text);

// One registered class, owned by the registry.
class TPluginClassInfo {
public:
    // Raises "NIL plugin class not allowed" for an empty class.
    TPluginClassInfo(std::string_view mimeTypes, std::unique_ptr<TFuncPluginInfo> info,
                     TPluginClass pluginClass);
    ~TPluginClassInfo();
    TPluginClassInfo(const TPluginClassInfo&) = delete;
    TPluginClassInfo& operator=(const TPluginClassInfo&) = delete;

    [[nodiscard]] const TStrings& MimeTypes() const { return FMimeTypes; }
    [[nodiscard]] TPluginClass PluginClass() const { return FPluginClass; }
    [[nodiscard]] TFuncPluginInfo* PluginInfo() const { return FPluginInfo.get(); }
    // Replaces (and frees) the info when it is a different one.
    void SetPluginInfo(std::unique_ptr<TFuncPluginInfo> info);

private:
    TStrings FMimeTypes;
    TPluginClass FPluginClass;
    std::unique_ptr<TFuncPluginInfo> FPluginInfo;
};

[[nodiscard]] bool MatchesMimeType(const TPluginClassInfo& entry, std::string_view mimeType);

// The registry: entries in registration order.
class TPlugins {
public:
    // Adds an entry; on failure the info is freed and the error passes on.
    void Register(TPluginClass pluginClass, std::string_view mimeTypes,
                  std::unique_ptr<TFuncPluginInfo> info);
    // The last registered entry that matches, or null.
    [[nodiscard]] const TPluginClassInfo* FindPluginClass(std::string_view mimeType) const;
    [[nodiscard]] size_t Count() const { return FItems.size(); }

private:
    std::vector<std::unique_ptr<TPluginClassInfo>> FItems;
};

// The process-wide registry, alive between CreatePluginRegistry (library load)
// and FreePluginRegistry (library unload).
void CreatePluginRegistry();
void FreePluginRegistry();
[[nodiscard]] TPlugins* PluginRegistry();
void RegisterPluginClass(TPluginClass pluginClass, std::string_view mimeTypes,
                         std::unique_ptr<TFuncPluginInfo> info);

// One plug-in instance. The operations of the scriptable object bridge
// (GetScriptableObject and the member calls) are defined in npscript.cpp.
class TPlugin {
public:
    explicit TPlugin(const TPluginCreateArgs& args);
    virtual ~TPlugin();
    TPlugin(const TPlugin&) = delete;
    TPlugin& operator=(const TPlugin&) = delete;

    virtual void WindowDetaching() {}
    virtual void WindowAttached() {}
    virtual void WindowUpdated() {}
    virtual NPError SetWindow(const NPWindow* window);
    virtual NPError NewStream(NPMIMEType, NPStream*, NPBool, uint16_t*) { return 0; }
    virtual NPError DestroyStream(NPStream*, NPReason) { return 0; }
    virtual int32_t WriteReady(NPStream*) { return 0; }
    virtual int32_t Write(NPStream*, int32_t, int32_t, void*) { return 0; }
    virtual void StreamAsFile(NPStream*, const std::string&) {}
    virtual void Print(NPPrint*) {}
    virtual void URLNotify(const std::string&, NPReason, void*) {}
    // A reference of the caller's own on the instance's scriptable object.
    virtual NPObject* GetScriptableObject();
    virtual void Invalidate() {}
    virtual bool HasMethod(NPIdentifier name);
    virtual bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t count,
                        NPVariant* result);
    virtual bool InvokeDefault(const NPVariant*, uint32_t, NPVariant*) { return false; }
    virtual bool HasProperty(NPIdentifier name);
    virtual bool GetProperty(NPIdentifier name, NPVariant* result);
    virtual bool SetProperty(NPIdentifier name, const NPVariant* value);
    virtual bool RemoveProperty(NPIdentifier) { return false; }

    // The published members of the object's class.
    [[nodiscard]] virtual const TPublishedClass& Published() const { return kPublished; }
    static const TPublishedClass kPublished;

    [[nodiscard]] NPP Instance() const { return FInstance; }
    [[nodiscard]] uintptr_t WindowHandle() const { return FWindowHandle; }
    [[nodiscard]] TFuncPluginInfo* PluginInfo() const { return FPluginInfo; }
    [[nodiscard]] const std::string& MimeType() const { return FMimeType; }
    [[nodiscard]] const TStrings& ParamNames() const { return FParamNames; }
    [[nodiscard]] const TStrings& ParamValues() const { return FParamValues; }
    [[nodiscard]] TScriptObject* ScriptObject() const { return FScriptObject; }
    // Called by the scriptable object when the browser frees it.
    void ClearScriptObject() { FScriptObject = nullptr; }

private:
    NPP FInstance;
    uintptr_t FWindowHandle = 0;
    TFuncPluginInfo* FPluginInfo;
    std::string FMimeType;
    TStrings FParamNames;
    TStrings FParamValues;
    TScriptObject* FScriptObject = nullptr;
};

} // namespace zarvelo::plugin

// The exports. C linkage; the only symbols the library shows.
extern "C" {
__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs* pFuncs);
__attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs* bFuncs,
                                                             NPPluginFuncs* pFuncs);
__attribute__((visibility("default"))) NPError NP_Shutdown();
}
