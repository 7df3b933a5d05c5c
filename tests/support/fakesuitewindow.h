#pragma once

// Test helpers around real suite programs on the session bus:
// - FakeSuiteWindow: starts tests/support/fake-suite-window, waits until its
//   window exists, reads its log, stops it (also when the test fails).
// - Waiting for a suite window to appear or vanish (bus signals, no polling).
// - Placing the fake as "kvex_srv" or a copy of the viewer into a folder.
// - Ending a suite program that a program under test started.
//
// Thread contract: the test's main thread (it runs the Qt event loop while
// waiting).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace zarvelo::test {

// Full path of the built fake-suite-window and zarvelo-viewer programs.
[[nodiscard]] QString FakeSuiteWindowProgram();
[[nodiscard]] QString ViewerProgram();

// Waits until the suite window of this class and caption exists / is gone.
// True when it happened within timeoutMs.
bool WaitForSuiteWindow(const QString& className,
                        const QString& caption = QStringLiteral("Zarvelo"), int timeoutMs = 20000);
bool WaitForSuiteWindowGone(const QString& className,
                            const QString& caption = QStringLiteral("Zarvelo"),
                            int timeoutMs = 20000);

// Runs the event loop until every message queued for other programs has been
// answered (or timed out); true when that happened within timeoutMs.
bool WaitForSuiteSends(int timeoutMs = 20000);

// Process id of the program that owns this suite window, or 0.
[[nodiscard]] qint64 SuiteWindowOwnerPid(const QString& className,
                                         const QString& caption = QStringLiteral("Zarvelo"));
// Ends (SIGTERM, then SIGKILL) the program owning this suite window, if any,
// and waits until the window is gone. Use for programs that the program under
// test started, so that none outlives the test.
void EndSuiteWindowOwner(const QString& className,
                         const QString& caption = QStringLiteral("Zarvelo"));

// Places a symbolic link "kvex_srv" to the fake into folder.
bool InstallFakeService(const QString& folder);
// Copies the viewer into folder (a copy, not a link: the viewer takes its
// program folder from its own file). Returns the copy's path or empty.
QString InstallViewer(const QString& folder);

// Reads the lines of a fake's log file.
[[nodiscard]] QStringList ReadLogLines(const QString& logFile);

class FakeSuiteWindow {
public:
    struct Options {
        QString className = QStringLiteral("TFrm_ZIR_Srv");
        QString caption = QStringLiteral("Zarvelo");
        QString logFile; // required
        QString tag;     // optional text ending each line
    };
    explicit FakeSuiteWindow(Options options);
    ~FakeSuiteWindow();
    FakeSuiteWindow(const FakeSuiteWindow&) = delete;
    FakeSuiteWindow& operator=(const FakeSuiteWindow&) = delete;

    // Before start: each sent message is sent on to the window of this class
    // (the fake's --echo), waiting at most sendTimeoutMs for its answer.
    void setEcho(const QString& className, int sendTimeoutMs);
    // Starts the program and waits until its window exists.
    [[nodiscard]] bool start();
    // SIGTERM and wait for the end (SIGKILL after a while).
    void stop();
    [[nodiscard]] bool running() const;
    // Waits for the program to end by itself (for example on MSG_CLOSE_APP).
    bool waitForExit(int timeoutMs = 20000);
    [[nodiscard]] QStringList lines() const { return ReadLogLines(options_.logFile); }
    [[nodiscard]] qint64 pid() const { return process_.processId(); }

private:
    Options options_;
    QStringList extraArgs_;
    QProcess process_;
};

} // namespace zarvelo::test
