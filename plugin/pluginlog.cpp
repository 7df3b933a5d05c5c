#include "plugin/pluginlog.h"

#include <cstdlib>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace zarvelo::plugin {

void PluginLog(std::string_view line) {
    const std::string text(line);
    syslog(LOG_USER | LOG_DEBUG, "npkvex: %s", text.c_str());
    if (isatty(STDERR_FILENO) != 0 || std::getenv("ZARVELO_LOG_STDERR") != nullptr) {
        const std::string out = "npkvex: " + text + "\n";
        // One write per line, so lines of several threads never interleave.
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, out.data(), out.size());
    }
}

} // namespace zarvelo::plugin
