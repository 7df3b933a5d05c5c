#pragma once

// Plain C++ helpers (libdbus, no Qt) for the plug-in's end-to-end tests:
// start the fake suite window program, wait for a suite window to appear on
// the session bus (by the bus's NameOwnerChanged signal, no polling), find and
// end the program that owns one. The fake's own helper library waits with a
// Qt event loop and builds the viewer; these tests need neither.

#include <string>
#include <sys/types.h>
#include <vector>

struct DBusConnection;

namespace zarvelo::test {

class BusWatch {
public:
    BusWatch();
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;

    [[nodiscard]] bool HasOwner(const std::string& busName);
    // True when the name has an owner within timeoutMs.
    bool WaitForOwner(const std::string& busName, int timeoutMs = 20000);
    // The process owning the name, or 0.
    [[nodiscard]] pid_t OwnerPid(const std::string& busName);

private:
    ::DBusConnection* conn_ = nullptr;
};

// One fake-suite-window process owning the window of this class; ended (and
// reaped) when the object goes.
class FakeWindowProcess {
public:
    FakeWindowProcess(const std::string& className, const std::string& logFile);
    ~FakeWindowProcess();
    FakeWindowProcess(const FakeWindowProcess&) = delete;
    FakeWindowProcess& operator=(const FakeWindowProcess&) = delete;
    [[nodiscard]] bool started() const { return started_; }

private:
    pid_t pid_ = 0;
    bool started_ = false;
};

// Ends a program the plug-in started (the test process is its parent): SIGTERM
// and wait for it.
void EndChild(pid_t pid);
// Whether this process has any child process, running or not yet reaped.
[[nodiscard]] bool HasChildProcess();

[[nodiscard]] std::string FakeSuiteWindowProgram();
[[nodiscard]] std::vector<std::string> ReadLines(const std::string& file);

} // namespace zarvelo::test
