// Entry of zarvelo-pagehook, the native messaging host of the browser
// extension: it reads the browser's messages on stdin, answers each on stdout
// (pagehook/pagehook.h) and ends when the browser closes the stream. A
// message above kMaxRequestBytes, a message cut short or one whose body does
// not follow in time ends the host (the stream cannot be trusted after it);
// the browser starts a new one for its next message. The arguments the
// browsers pass (the manifest's path and the extension id, or the extension's
// origin) are not used: the page's origin comes with each message.

#include "pagehook/hookpaths.h"
#include "pagehook/nativeframe.h"
#include "pagehook/pagehook.h"
#include "plugin/modulepaths.h"
#include "plugin/pluginlog.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// A request is a few hundred bytes; the protocol would allow 4 GiB.
constexpr uint32_t kMaxRequestBytes = 16 * 1024;
constexpr int kBodyTimeoutMs = 10000;

} // namespace

int main() {
    using namespace zarvelo;
    // A browser that went away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    plugin::SetPluginLogName("zarvelo-pagehook");
    char resolved[PATH_MAX];
    if (realpath("/proc/self/exe", resolved) == nullptr) {
        plugin::PluginLog("cannot find the program's own file");
        return EXIT_FAILURE;
    }
    plugin::SetModuleFile(resolved);
    pagehook::TPageHook hook({pagehook::OriginsFilePath(plugin::AppDir())});

    for (;;) {
        const pagehook::TFrame frame =
            pagehook::ReadFrame(STDIN_FILENO, kMaxRequestBytes, kBodyTimeoutMs);
        switch (frame.status) {
        case pagehook::TFrameStatus::Ok:
            if (!pagehook::WriteFrame(STDOUT_FILENO,
                                      hook.Handle(frame.body, std::chrono::steady_clock::now()))) {
                plugin::PluginLog("the browser no longer reads the answers");
                return EXIT_FAILURE;
            }
            break;
        case pagehook::TFrameStatus::End:
            return EXIT_SUCCESS;
        case pagehook::TFrameStatus::TooLarge:
            plugin::PluginLog("a message of " + std::to_string(frame.length) +
                              " bytes refused; the host ends");
            (void)pagehook::WriteFrame(STDOUT_FILENO, R"({"ok":false,"error":"too-large"})");
            return EXIT_FAILURE;
        case pagehook::TFrameStatus::Truncated:
        case pagehook::TFrameStatus::TimedOut:
        case pagehook::TFrameStatus::Failed:
            plugin::PluginLog("a message was cut short; the host ends");
            return EXIT_FAILURE;
        }
    }
}
