#pragma once

// Where the plug-in finds the suite's service program kvex_srv: beside the
// library, as in a build's program folder or a copy of the library put in
// the program folder; else, for a library installed in the browsers' plug-in
// folder, in the installed program folder, reached by a path fixed when the
// library was built (relative to the library's real folder, or absolute).
// Nothing is looked up on PATH or taken from the environment.
// Pure function over the file system; any thread.

#include <string>
#include <string_view>

namespace zarvelo::plugin {

// The program folder of an installation as seen from the installed plug-in
// folder, ending in '/'.
[[nodiscard]] std::string_view InstalledProgramFolder();

// The full name of the service program for a library in libraryDir (ending
// in '/'): the first of libraryDir + "kvex_srv" and the installed program
// folder's "kvex_srv" that exists (the latter as its real name); empty when
// neither exists or libraryDir is empty.
[[nodiscard]] std::string
ServiceProgramPath(const std::string& libraryDir,
                   std::string_view installedFolder = InstalledProgramFolder());

} // namespace zarvelo::plugin
