/*
 * Picks the allow-list file for the native messaging host: the host's folder when the plug-in
 * library lies there or no installed folder is given, else the installed folder, taken as it is
 * when absolute and below hostDir otherwise.
 */
#include "pagehook/hookpaths.h"

#include "plugin/originpolicy.h"
#include "plugin/versioninfo.h"

#include <unistd.h>

#ifndef ZV_APPDIR_TO_PLUGINDIR
#error "ZV_APPDIR_TO_PLUGINDIR must name the installed plug-in folder"
#endif

namespace zarvelo::pagehook {

std::string_view InstalledPluginFolder() {
    return ZV_APPDIR_TO_PLUGINDIR;
}

std::string OriginsFilePath(const std::string& hostDir, std::string_view installedPluginFolder) {
    const std::string file(plugin::kOriginsFile);
    if (const std::string beside = hostDir + std::string(plugin::version::kLibraryName);
        access(beside.c_str(), F_OK) == 0 || installedPluginFolder.empty()) {
        return hostDir + file;
    }
    const std::string folder(installedPluginFolder);
    return (folder.front() == '/' ? folder : hostDir + folder) + file;
}

} // namespace zarvelo::pagehook
