#pragma once

// TKvexPlugin: the library's one plug-in class. A page embeds it and calls
// SetWP(id, source) to ask the suite's background service to make a catalogue
// wallpaper the desktop wallpaper, and reads Version. The request is accepted
// only from a page whose origin is on the allow-list (originpolicy.h).
// Plug-in thread only.

#include "plugin/npfuncplugin.h"
#include "plugin/versioninfo.h"

#include <string>

namespace zarvelo::plugin {

inline constexpr std::string_view kKvexVersion = version::kScriptVersion;
inline constexpr std::string_view kKvexSource = "vexa77";

class TKvexPlugin : public TFuncPlugin {
public:
    using TFuncPlugin::TFuncPlugin;
    [[nodiscard]] const TPublishedClass& Published() const override { return kPublished; }
    static const TPublishedClass kPublished;

    // Published method SetWP(id, source); returns nothing to the script.
    void SetWP(std::span<TVarValue> args);
    // Published read-only property Version.
    [[nodiscard]] static TVarValue GetVersion();

private:
    // The embedding document's address, asked of the browser through the
    // window object; raises EPluginError when it cannot be had.
    [[nodiscard]] std::string PageLocation();
    // Whether the page may ask; a refusal writes one log line.
    [[nodiscard]] bool PageAllowed();
};

// Registers TKvexPlugin for every MIME type the browser sends (empty MIME text).
void RegisterKvexFunc();

} // namespace zarvelo::plugin
