#include "plugin/serviceprogram.h"

#include "suite/suiteprotocol.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#ifndef ZV_PLUGIN_TO_APPDIR
#error "ZV_PLUGIN_TO_APPDIR must name the installed program folder"
#endif

namespace zarvelo::plugin {

namespace {

// The candidate's real name when it exists, else empty.
std::string Existing(const std::string& candidate) {
    char resolved[PATH_MAX];
    if (access(candidate.c_str(), F_OK) != 0 || realpath(candidate.c_str(), resolved) == nullptr) {
        return {};
    }
    return resolved;
}

} // namespace

std::string_view InstalledProgramFolder() {
    return ZV_PLUGIN_TO_APPDIR;
}

std::string ServiceProgramPath(const std::string& libraryDir, std::string_view installedFolder) {
    if (libraryDir.empty()) {
        return {};
    }
    const std::string name(suite::kServiceProgram);
    // Beside the library the name is kept as it is: a link there is the
    // program the user put there.
    if (const std::string beside = libraryDir + name; access(beside.c_str(), F_OK) == 0) {
        return beside;
    }
    if (installedFolder.empty()) {
        return {};
    }
    const std::string folder(installedFolder);
    return Existing((folder.front() == '/' ? folder : libraryDir + folder) + name);
}

} // namespace zarvelo::plugin
