/*
 * Keeps the library file's resolved name and its folder in one TLibraryValue. LoadModulePaths
 * fills it through dladdr on one of its own functions, SetModuleFile fills it directly, and
 * ClearModulePaths ends it. Readers return copies, and empty strings while nothing is set.
 */
#include "plugin/modulepaths.h"

#include "plugin/libraryvalue.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace zarvelo::plugin {

namespace {

struct ModulePaths {
    std::string fileName;
    std::string appDir;
};

// Constant-initialised, so it is usable in the library's load function
// whatever the order of static initialisation, and never destroyed behind
// the unload function's back.
constinit TLibraryValue<ModulePaths> gPaths;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // For "  a/b " the first kept index is 2 and the last is 4, giving length 3 and "a/b".
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

void LoadModulePaths() {
    Dl_info info{};
    // On failure the paths stay unset, so AppDir returns "".
    if (dladdr(reinterpret_cast<const void*>(&LoadModulePaths), &info) == 0 ||
        info.dli_fname == nullptr) {
        return;
    }
    char resolved[PATH_MAX];
    SetModuleFile(Trim(realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname));
}

void SetModuleFile(std::string realFileName) {
    ModulePaths paths;
    paths.fileName = std::move(realFileName);
    const auto slash = paths.fileName.rfind('/');
    // "npkvex.so" gives "./"; "/opt/z/npkvex.so" gives "/opt/z/".
    paths.appDir =
        slash == std::string::npos ? std::string("./") : paths.fileName.substr(0, slash + 1);
    gPaths.Emplace(std::move(paths));
}

void ClearModulePaths() {
    gPaths.Reset();
}

std::string ModuleFileName() {
    const ModulePaths* paths = gPaths.Get();
    return paths != nullptr ? paths->fileName : std::string();
}
std::string AppDir() {
    const ModulePaths* paths = gPaths.Get();
    return paths != nullptr ? paths->appDir : std::string();
}

} // namespace zarvelo::plugin
