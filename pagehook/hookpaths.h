#pragma once

// Where the native messaging host finds the plug-in's origin allow-list, so
// that both answer the same pages: the file npkvex-origins.conf in the folder
// of npkvex.so. That is the host's own folder when the plug-in lies beside it
// (a build tree, or a program folder the user filled by hand), else the
// installed plug-in folder, reached from the host's folder by a path fixed
// when the host was built (relative, or absolute).
// Pure function over the file system; any thread.

#include <string>
#include <string_view>

namespace zarvelo::pagehook {

// The installed plug-in folder as seen from the installed program folder,
// ending in '/'.
[[nodiscard]] std::string_view InstalledPluginFolder();

// The allow-list file for a host in hostDir (ending in '/').
[[nodiscard]] std::string
OriginsFilePath(const std::string& hostDir,
                std::string_view installedPluginFolder = InstalledPluginFolder());

} // namespace zarvelo::pagehook
