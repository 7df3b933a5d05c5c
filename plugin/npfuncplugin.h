#pragma once

// The registration layer: TFuncPlugin, the base of the library's plug-in
// classes, and the registration objects TFuncPluginInfo / TPluginFunc that
// every registration carries (created and freed with it, not otherwise used).
// Registration runs only while the library loads.

#include "plugin/npplugin.h"

#include <memory>
#include <string_view>

namespace zarvelo::plugin {

class TFuncPlugin : public TPlugin {
public:
    using TPlugin::TPlugin;
    [[nodiscard]] const TPublishedClass& Published() const override { return kPublished; }
    static const TPublishedClass kPublished;
};

class TPluginFunc {
public:
    explicit TPluginFunc(int value) : FValue(value) {}
    [[nodiscard]] int Value() const { return FValue; }

private:
    int FValue;
};

// Holds the class reference of the registration's function object, which is
// always TPluginFunc.
class TFuncPluginInfo {
public:
    using TFuncClass = std::unique_ptr<TPluginFunc> (*)(int value);
    TFuncPluginInfo();
    [[nodiscard]] TFuncClass FuncClass() const { return FFuncClass; }

private:
    TFuncClass FFuncClass;
};

// Registers pluginClass (TFuncPlugin when empty) for the MIME type text.
void RegisterFuncPlugin(std::string_view mimeTypes, TPluginClass pluginClass = {});

} // namespace zarvelo::plugin
