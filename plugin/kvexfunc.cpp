/*
 * Publishes TKvexPlugin to page scripts as one method, SetWP, and one read-only property, Version,
 * chained to TFuncPlugin's published class. SetWP runs only with at least two arguments, a second
 * one equal to kKvexSource and a non-empty first one. It then reads the embedding page's address
 * through window.location.href and checks it against the allow-list file in the library's folder.
 * Only then does it notify the suite.
 */
#include "plugin/kvexfunc.h"

#include "plugin/browserobject.h"
#include "plugin/modulepaths.h"
#include "plugin/npbrowser.h"
#include "plugin/originpolicy.h"
#include "plugin/pluginerror.h"
#include "plugin/pluginlog.h"
#include "plugin/suitesend.h"

#include <exception>

namespace zarvelo::plugin {

namespace {

// Adapter with the published-method signature; it forwards the arguments and never writes the
// result.
void CallSetWP(TPlugin& self, std::span<TVarValue> args, TVarValue& /*result*/) {
    static_cast<TKvexPlugin&>(self).SetWP(args);
}

TVarValue ReadVersion(TPlugin& /*self*/) {
    return TKvexPlugin::GetVersion();
}

constexpr TPublishedMethod kMethods[] = {{"SetWP", &CallSetWP}};
// A getter with a null setter, so script can read Version but not assign it.
constexpr TPublishedProperty kProperties[] = {{"Version", &ReadVersion, nullptr}};

} // namespace

const TPublishedClass TKvexPlugin::kPublished{"TKvexPlugin", &TFuncPlugin::kPublished, kMethods,
                                              kProperties};

TVarValue TKvexPlugin::GetVersion() {
    return TVarValue::AnsiStr(std::string(kKvexVersion));
}

void TKvexPlugin::SetWP(std::span<TVarValue> args) {
    if (args.size() < 2) {
        return;
    }
    const std::string id = args[0].ToAnsiString();
    const std::string source = args[1].ToAnsiString();
    // This failure returns silently, with no log line, unlike a refusal in PageAllowed.
    if (source != kKvexSource || id.empty()) {
        return;
    }
    if (!PageAllowed()) {
        return;
    }
    NotifySuite(snSetWallpaper, StrToIntDef0(id), 1);
}

std::string TKvexPlugin::PageLocation() {
    NPObject* window = nullptr;
    if (NPN_GetValue(Instance(), NPNVWindowNPObject, &window) != NPERR_NO_ERROR ||
        window == nullptr) {
        throw EPluginError("the browser gave no window object");
    }
    // The wrapper takes a reference of its own; the one NPN_GetValue handed
    // over is given back at once.
    const TIntfPtr win(new TBrowserObject(window, this));
    NPN_ReleaseObject(window);
    const TIntfPtr location = win->GetObjectProperty("location");
    if (!location) {
        throw EPluginError("the window has no location");
    }
    TVarValue href;
    location->GetProperty("href", href);
    return href.ToAnsiString();
}

bool TKvexPlugin::PageAllowed() {
    std::string url;
    try {
        url = PageLocation();
    } catch (const std::exception& e) {
        PluginLog(std::string("SetWP refused: the page's address is unknown (") + e.what() + ")");
        return false;
    }
    // AppDir ends in '/', so the name is appended directly; with no paths loaded AppDir is empty
    // and the name is relative to the current folder.
    const std::string file = AppDir() + std::string(kOriginsFile);
    if (!OriginAllowed(url, LoadAllowedOrigins(file))) {
        PluginLog("SetWP refused: the origin of " + url + " is not allowed by " + file);
        return false;
    }
    return true;
}

void RegisterKvexFunc() {
    RegisterFuncPlugin("", PluginClassOf<TKvexPlugin>);
}

} // namespace zarvelo::plugin
