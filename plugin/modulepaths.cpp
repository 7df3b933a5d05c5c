#include "plugin/modulepaths.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace zarvelo::plugin {

namespace {
std::string gFileName;
std::string gAppDir;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

void LoadModulePaths() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LoadModulePaths), &info) == 0 ||
        info.dli_fname == nullptr) {
        return;
    }
    char resolved[PATH_MAX];
    gFileName = Trim(realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname);
    const auto slash = gFileName.rfind('/');
    gAppDir = slash == std::string::npos ? std::string("./") : gFileName.substr(0, slash + 1);
}

void ClearModulePaths() {
    gFileName.clear();
    gFileName.shrink_to_fit();
    gAppDir.clear();
    gAppDir.shrink_to_fit();
}

const std::string& ModuleFileName() { return gFileName; }
const std::string& AppDir() { return gAppDir; }

} // namespace zarvelo::plugin
