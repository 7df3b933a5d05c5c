#pragma once

// PluginLog: the plug-in's debug log. Each call writes one line to syslog at
// debug level (prefixed "npkvex: "), and the same line to stderr when stderr
// is a terminal or ZARVELO_LOG_STDERR is set. The plug-in never calls openlog,
// so the browser's own syslog identity stays as it is. Safe from any thread.

#include <string_view>

namespace zarvelo::plugin {

void PluginLog(std::string_view line);

} // namespace zarvelo::plugin
