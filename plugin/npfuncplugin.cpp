/*
 * Registers a plug-in class for MIME type text, falling back to TFuncPlugin when none is given,
 * along with a TFuncPluginInfo whose stored factory builds a TPluginFunc from an int.
 */
#include "plugin/npfuncplugin.h"

namespace zarvelo::plugin {

const TPublishedClass TFuncPlugin::kPublished{"TFuncPlugin", &TPlugin::kPublished, {}, {}};

TFuncPluginInfo::TFuncPluginInfo()
    : FFuncClass([](int value) { return std::make_unique<TPluginFunc>(value); }) {}

void RegisterFuncPlugin(std::string_view mimeTypes, TPluginClass pluginClass) {
    if (pluginClass.create == nullptr) {
        pluginClass = PluginClassOf<TFuncPlugin>;
    }
    RegisterPluginClass(pluginClass, mimeTypes, std::make_unique<TFuncPluginInfo>());
}

} // namespace zarvelo::plugin
