#pragma once

// The library's own paths, the plug-in's counterpart of the viewer's AppDir:
// set once when the library loads (LoadModulePaths) and cleared when it
// unloads. The library file is found through dladdr and its symbolic links are
// resolved, so a link in a browser's plug-in folder to the installed library
// still finds the service program beside the installed file.
// Written only while the library loads and unloads (or once at a program's
// start); read on any thread.

#include <string>

namespace zarvelo::plugin {

void LoadModulePaths();
void ClearModulePaths();
// For a program that links these pieces instead of loading them as a library
// (the native messaging host): its own file, by its real name. Called once at
// start, before any other thread runs.
void SetModuleFile(std::string realFileName);

// The library file's full name, e.g. "/opt/zarvelo/npkvex.so".
[[nodiscard]] std::string ModuleFileName();
// Its folder, ending in '/'.
[[nodiscard]] std::string AppDir();

} // namespace zarvelo::plugin
