#pragma once

// The one place that runs helper programs of the desktop (gsettings,
// xfconf-query, swaymsg ...). Programs are looked up on PATH at each call, so
// tests can put stand-in executables first on PATH. Arguments go to the
// program as a list (no shell), so paths with spaces or quotes stay one
// argument. Blocking; safe to call from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zarvelo::platform {

struct CommandResult {
    bool started = false; // the program was found and started
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    [[nodiscard]] bool ok() const { return started && finished && exitCode == 0; }
};

// Runs program with args and waits up to timeoutMs for it to end (it is
// killed after that). Every failure is logged with the command line.
[[nodiscard]] CommandResult RunCommand(const QString& program, const QStringList& args,
                                       int timeoutMs = 10000);

// Starts program detached (it outlives this process); true when it started.
[[nodiscard]] bool StartDetached(const QString& program, const QStringList& args);

// True when program is found on PATH.
[[nodiscard]] bool HaveCommand(const QString& program);

} // namespace zarvelo::platform
