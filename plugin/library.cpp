// The library's load and unload, and the exports a Linux browser reads
// without an instance (MIME description, name and description).

#include "plugin/kvexfunc.h"
#include "plugin/modulepaths.h"
#include "plugin/npapi.h"
#include "plugin/npplugin.h"
#include "plugin/pluginlog.h"
#include "plugin/versioninfo.h"

#include <exception>
#include <string>

namespace zarvelo::plugin {

namespace {

static_assert(std::string_view(version::kMimeDescription).starts_with(version::kMimeType));

// Load order: the paths, then the class registry, then the plug-in classes.
__attribute__((constructor(1000))) void LibraryLoad() {
    try {
        LoadModulePaths();
        CreatePluginRegistry();
        RegisterKvexFunc();
    } catch (const std::exception& e) {
        PluginLog(std::string("Cannot initialise the plug-in: ") + e.what());
    }
}

// Unload: the registry and the paths are static objects of their own
// modules, freed by their destructors when the library is unloaded. A
// destructor function here would run after those and free them twice.

} // namespace

} // namespace zarvelo::plugin

using namespace zarvelo::plugin;

extern "C" __attribute__((visibility("default"))) const char* NP_GetMIMEDescription() {
    return version::kMimeDescription;
}

extern "C" __attribute__((visibility("default"))) NPError
NP_GetValue(void* /*future*/, NPPVariable variable, void* value) {
    if (value == nullptr) {
        return NPERR_INVALID_PARAM;
    }
    switch (variable) {
    case NPPVpluginNameString:
        *static_cast<const char**>(value) = version::kProductName.data();
        return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
        *static_cast<const char**>(value) = version::kFileDescription.data();
        return NPERR_NO_ERROR;
    default:
        return NPERR_GENERIC_ERROR;
    }
}
