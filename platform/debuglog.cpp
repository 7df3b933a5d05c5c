#include "platform/debuglog.h"

#include <QByteArray>

#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {
bool MirrorToStderr() {
    static const bool mirror =
        isatty(STDERR_FILENO) != 0 || qEnvironmentVariableIsSet("ZARVELO_LOG_STDERR");
    return mirror;
}
} // namespace

void DebugLog(const QString& line) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("zarvelo", LOG_PID, LOG_USER); });
    const QByteArray text = line.toUtf8();
    syslog(LOG_DEBUG, "%s", text.constData());
    if (MirrorToStderr()) {
        std::fprintf(stderr, "zarvelo: %s\n", text.constData());
    }
}

} // namespace zarvelo::platform
