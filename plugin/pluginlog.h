#pragma once

// PluginLog: the plug-in's debug log. Each call writes one line to syslog at
// debug level (prefixed "npkvex: ", or the name given to SetPluginLogName), and the same line to
// stderr when stderr is a terminal or ZARVELO_LOG_STDERR is set. The plug-in never calls openlog,
// so the browser's own syslog identity stays as it is. Safe from any thread.

#include <string_view>

namespace zarvelo::plugin {

void PluginLog(std::string_view line);

// The prefix of every line ("npkvex" unless set): a program that links the
// plug-in's pieces names itself once at start, before any other thread runs.
void SetPluginLogName(const char* name);

} // namespace zarvelo::plugin
