#include "platform/commandrunner.h"

#include "platform/debuglog.h"

#include <QProcess>
#include <QStandardPaths>

namespace zarvelo::platform {

namespace {
QString CommandLine(const QString& program, const QStringList& args) {
    return (QStringList{program} + args).join(QLatin1Char(' '));
}
} // namespace

CommandResult RunCommand(const QString& program, const QStringList& args, int timeoutMs) {
    CommandResult result;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        DebugLog(QStringLiteral("command not found: %1").arg(program));
        return result;
    }
    QProcess process;
    process.setProgram(exe);
    process.setArguments(args);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        DebugLog(QStringLiteral("cannot start: %1").arg(CommandLine(program, args)));
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        DebugLog(QStringLiteral("timed out: %1").arg(CommandLine(program, args)));
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (!result.ok()) {
        DebugLog(QStringLiteral("failed (exit %1): %2: %3")
                     .arg(result.exitCode)
                     .arg(CommandLine(program, args), QString::fromUtf8(result.err.trimmed())));
    }
    return result;
}

bool StartDetached(const QString& program, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        DebugLog(QStringLiteral("command not found: %1").arg(program));
        return false;
    }
    if (!QProcess::startDetached(exe, args)) {
        DebugLog(QStringLiteral("cannot start: %1").arg(CommandLine(program, args)));
        return false;
    }
    return true;
}

bool HaveCommand(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace zarvelo::platform
