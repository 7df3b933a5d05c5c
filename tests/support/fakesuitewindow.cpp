/*
 * Starts the fake-suite-window program as a child process and watches suite window names on the
 * session bus. FakeSuiteWindow builds the child's command line from its options and the echo and
 * INI settings. It waits until the window name is free, starts the child, waits until the name is
 * owned, and then checks that the owner's pid is the child's. Waiting runs a local event loop that
 * quits on a QDBusServiceWatcher signal, on the child ending, or on a timer. Other helpers end
 * whichever process owns a window, install copies of programs, and read the child's log.
 */
#include "tests/support/fakesuitewindow.h"

#include "platform/suitebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace zarvelo::test {

namespace {

// A failed query counts as not registered.
bool Registered(const QString& name) {
    const auto reply = QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

// Runs the event loop until the name's ownership is as wanted, the process (if
// any) ends, or the time is up.
bool WaitForOwnership(const QString& name, bool wanted, int timeoutMs,
                      const QProcess* process = nullptr) {
    // The watcher, the process connection and the timer are all set up before the first check, so
    // a change that happens just after the check still quits the loop.
    QDBusServiceWatcher watcher(name, QDBusConnection::sessionBus(),
                                wanted ? QDBusServiceWatcher::WatchForRegistration
                                       : QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    if (process != nullptr) {
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    }
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (Registered(name) == wanted) {
        return true;
    }
    // A child that has already ended cannot take the name, so the function fails at once instead
    // of waiting out the full time.
    if (process != nullptr && process->state() == QProcess::NotRunning) {
        return false;
    }
    loop.exec();
    // Checks again because the loop may have quit on the timeout or on the child ending rather
    // than on the change it was waiting for.
    return Registered(name) == wanted;
}

// The owner's process id and command line, for a failure message.
QString OwnerDescription(const QString& name) {
    // Reads at most 4096 bytes of /proc/<pid>/cmdline and turns the NUL separators into spaces. If
    // the file cannot be read, the result is just the pid followed by a space.
    const auto reply = QDBusConnection::sessionBus().interface()->servicePid(name);
    if (!reply.isValid()) {
        return QStringLiteral("(gone)");
    }
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(reply.value()));
    QByteArray args = cmdline.open(QIODevice::ReadOnly) ? cmdline.read(4096) : QByteArray();
    args.replace('\0', ' ');
    return QStringLiteral("%1 %2").arg(reply.value()).arg(QString::fromLocal8Bit(args));
}

} // namespace

QString FakeSuiteWindowProgram() {
    return QStringLiteral(ZV_FAKE_SUITE_WINDOW);
}
QString ViewerProgram() {
    return QStringLiteral(ZV_VIEWER_PROGRAM);
}

bool WaitForSuiteWindow(const QString& className, const QString& caption, int timeoutMs) {
    return WaitForOwnership(platform::SuiteBusName(className, caption), true, timeoutMs);
}

bool WaitForSuiteWindowGone(const QString& className, const QString& caption, int timeoutMs) {
    return WaitForOwnership(platform::SuiteBusName(className, caption), false, timeoutMs);
}

// Polls the process's own suite bus while qWaitFor keeps processing events, until no send is left
// pending or the time runs out.
bool WaitForSuiteSends(int timeoutMs) {
    return QTest::qWaitFor([] { return platform::TheSuiteBus().pendingSends() == 0; }, timeoutMs);
}

// Returns 0 when the name is not owned or the pid query fails.
qint64 SuiteWindowOwnerPid(const QString& className, const QString& caption) {
    const QString name = platform::SuiteBusName(className, caption);
    if (!Registered(name)) {
        return 0;
    }
    const auto reply = QDBusConnection::sessionBus().interface()->servicePid(name);
    return reply.isValid() ? qint64(reply.value()) : 0;
}

void EndSuiteWindowOwner(const QString& className, const QString& caption) {
    const qint64 pid = SuiteWindowOwnerPid(className, caption);
    // This check also keeps kill from being called with pid 0, which would signal the whole
    // process group.
    if (pid <= 0) {
        return;
    }
    ::kill(pid_t(pid), SIGTERM);
    // Sends SIGTERM, then SIGKILL if the name is still owned after 10 s. The final wait's result
    // is not reported.
    if (!WaitForSuiteWindowGone(className, caption, 10000)) {
        ::kill(pid_t(pid), SIGKILL);
        WaitForSuiteWindowGone(className, caption, 10000);
    }
}

// Creates a symbolic link named kvex_srv to the fake program, and returns false when the link
// cannot be made.
bool InstallFakeService(const QString& folder) {
    QDir().mkpath(folder);
    return QFile::link(FakeSuiteWindowProgram(), QDir(folder).filePath(QStringLiteral("kvex_srv")));
}

QString InstallViewer(const QString& folder) {
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("zarvelo-viewer"));
    // QFile::copy does not overwrite, so an existing target gives an empty result.
    return QFile::copy(ViewerProgram(), target) ? target : QString();
}

QStringList ReadLogLines(const QString& logFile) {
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Empty lines are dropped, so the trailing newline does not add an empty last entry.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

FakeSuiteWindow::FakeSuiteWindow(Options options) : options_(std::move(options)) {
    // Only the child's standard error passes through to the test's own stderr.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

FakeSuiteWindow::~FakeSuiteWindow() {
    stop();
}

// Replaces any earlier echo arguments. The change takes effect at the next start.
void FakeSuiteWindow::setEcho(const QString& className, int sendTimeoutMs) {
    extraArgs_ = QStringList{QStringLiteral("--echo"), className, QStringLiteral("--send-timeout"),
                             QString::number(sendTimeoutMs)};
}

bool FakeSuiteWindow::start() {
    QStringList args{QStringLiteral("--class"),   options_.className,
                     QStringLiteral("--caption"), options_.caption,
                     QStringLiteral("--log"),     options_.logFile};
    if (!options_.tag.isEmpty()) {
        args << QStringLiteral("--tag") << options_.tag;
    }
    args << extraArgs_;
    if (!iniFile_.isEmpty()) {
        args << QStringLiteral("--ini") << iniFile_ << QStringLiteral("--keys")
             << iniKeys_.join(QLatin1Char(','));
    }
    // A program of an earlier test may still be ending: the window must be
    // free first, or the fake cannot own it and the test would talk to the
    // other program.
    const QString name = platform::SuiteBusName(options_.className, options_.caption);
    if (!WaitForOwnership(name, false, 20000)) {
        ADD_FAILURE() << "the suite window " << name.toStdString()
                      << " is still owned by: " << OwnerDescription(name).toStdString();
        return false;
    }
    process_.start(FakeSuiteWindowProgram(), args);
    // Passing process_ ends the wait early if the child exits, for example with code 2 when it
    // cannot register its window.
    if (!process_.waitForStarted(10000) || !WaitForOwnership(name, true, 20000, &process_)) {
        return false;
    }
    // Catches another program that took the name between the wait for a free name and the child's
    // own registration.
    if (SuiteWindowOwnerPid(options_.className, options_.caption) != process_.processId()) {
        ADD_FAILURE() << "the suite window " << name.toStdString()
                      << " went to another program: " << OwnerDescription(name).toStdString();
        return false;
    }
    return true;
}

void FakeSuiteWindow::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // The fake program quits on SIGTERM. SIGKILL is used only if it has not finished within 10 s.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool FakeSuiteWindow::running() const {
    return process_.state() != QProcess::NotRunning;
}

bool FakeSuiteWindow::waitForExit(int timeoutMs) {
    // Returns true at once when the child has already ended.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

} // namespace zarvelo::test
