#include "plugin/pluginlog.h"

#include <cstdlib>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace zarvelo::plugin {

namespace {

const char* gLogName = "npkvex";

} // namespace

void SetPluginLogName(const char* name) {
    gLogName = name;
}

void PluginLog(std::string_view line) {
    const std::string text(line);
    syslog(LOG_USER | LOG_DEBUG, "%s: %s", gLogName, text.c_str());
    if (isatty(STDERR_FILENO) != 0 || std::getenv("ZARVELO_LOG_STDERR") != nullptr) {
        const std::string out = std::string(gLogName) + ": " + text + "\n";
        // One write per line, so lines of several threads never interleave.
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, out.data(), out.size());
    }
}

} // namespace zarvelo::plugin
