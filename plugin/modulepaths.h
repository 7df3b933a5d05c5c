#pragma once

// The library's own paths, the plug-in's counterpart of the viewer's AppDir:
// set once when the library loads (LoadModulePaths) and cleared when it
// unloads. The library file is found through dladdr and its symbolic links are
// resolved, so a link in a browser's plug-in folder to the installed library
// still finds the service program beside the installed file.
// Written only while the library loads and unloads; read on any thread.

#include <string>

namespace zarvelo::plugin {

void LoadModulePaths();
void ClearModulePaths();

// The library file's full name, e.g. "/opt/zarvelo/npkvex.so".
[[nodiscard]] std::string ModuleFileName();
// Its folder, ending in '/'.
[[nodiscard]] std::string AppDir();

} // namespace zarvelo::plugin
