/*
 * Drives the fake suite window program over the session bus with plain libdbus. BusWatch opens a
 * private connection and asks the bus daemon whether a name has an owner and which process it is.
 * It waits for an owner by listening for NameOwnerChanged after an initial check.
 * FakeWindowProcess spawns the fake program and then uses a temporary BusWatch to wait until that
 * window's bus name appears; its destructor ends and reaps the child through EndChild.
 * HasChildProcess and ReadLines let tests look for leftover children and read the log the fake
 * writes.
 */
#include "tests/plugin/suitewatch.h"

#include "suite/suiteprotocol.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn so the child inherits this process's environment, including any variables
// a test has set.
extern char** environ;

namespace zarvelo::test {

namespace {

// The bus daemon's own name and object path, which are the target of the
// GetConnectionUnixProcessID call in OwnerPid.
constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

} // namespace

std::string FakeSuiteWindowProgram() {
    return ZV_FAKE_SUITE_WINDOW;
}

BusWatch::BusWatch() {
    DBusError err;
    dbus_error_init(&err);
    // A private connection belongs to this object alone, so the destructor can close it without
    // touching a shared session connection; libdbus requires such connections to be closed before
    // their last unref.
    conn_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (conn_ == nullptr) {
        ADD_FAILURE() << "no session bus: " << err.message;
    } else {
        // Without this, libdbus would call _exit when the bus goes away and end the whole test
        // binary.
        dbus_connection_set_exit_on_disconnect(conn_, FALSE);
    }
    dbus_error_free(&err);
}

BusWatch::~BusWatch() {
    if (conn_ != nullptr) {
        dbus_connection_close(conn_);
        dbus_connection_unref(conn_);
    }
}

bool BusWatch::HasOwner(const std::string& busName) {
    // The error argument is null, so a failed query reads the same as "no owner".
    return conn_ != nullptr && dbus_bus_name_has_owner(conn_, busName.c_str(), nullptr) != FALSE;
}

bool BusWatch::WaitForOwner(const std::string& busName, int timeoutMs) {
    if (conn_ == nullptr) {
        return false;
    }
    // Only NameOwnerChanged signals from the bus daemon whose first argument equals busName are
    // delivered to this connection.
    const std::string rule =
        "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" + busName +
        "'";
    // The rule is added and flushed before the first HasOwner check, so an owner that appears just
    // after the check still arrives as a queued signal.
    dbus_bus_add_match(conn_, rule.c_str(), nullptr);
    dbus_connection_flush(conn_);
    bool found = HasOwner(busName);
    // The remaining time is worked out again on every pass, so several wakeups together still stay
    // within timeoutMs; with the default of 20000, a wakeup after 15000 ms leaves 5000 ms for the
    // next read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!found) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // A FALSE result means the connection is closed, and nothing more can arrive.
        if (left <= 0 || dbus_connection_read_write(conn_, static_cast<int>(left)) == FALSE) {
            break;
        }
        // Drains every queued message, and unrefs each one whether or not it matches.
        while (DBusMessage* msg = dbus_connection_pop_message(conn_)) {
            const char* name = nullptr;
            const char* oldOwner = nullptr;
            const char* newOwner = nullptr;
            if (dbus_message_is_signal(msg, "org.freedesktop.DBus", "NameOwnerChanged") &&
                dbus_message_get_args(msg, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                      &oldOwner, DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
                busName == name && newOwner != nullptr && *newOwner != '\0') {
                found = true;
            }
            dbus_message_unref(msg);
        }
    }
    // Removing the rule keeps later calls on this connection from queueing stale signals.
    dbus_bus_remove_match(conn_, rule.c_str(), nullptr);
    return found;
}

pid_t BusWatch::OwnerPid(const std::string& busName) {
    if (conn_ == nullptr) {
        return 0;
    }
    DBusMessage* call = dbus_message_new_method_call(kBusService, kBusPath, kBusService,
                                                     "GetConnectionUnixProcessID");
    const char* name = busName.c_str();
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    // Blocks for at most 10 seconds and ignores the error detail; a null reply leaves pid at 0.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(conn_, call, 10000, nullptr);
    dbus_message_unref(call);
    dbus_uint32_t pid = 0;
    if (reply != nullptr) {
        // An error reply carries no UINT32 argument, so pid keeps its 0.
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
        dbus_message_unref(reply);
    }
    return static_cast<pid_t>(pid);
}

FakeWindowProcess::FakeWindowProcess(const std::string& className, const std::string& logFile) {
    const std::string program = FakeSuiteWindowProgram();
    // The strings in args own the text that argv points into, so args must stay alive until
    // posix_spawn returns.
    std::vector<std::string> args{program, "--class", className, "--log", logFile};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // posix_spawn needs the argument array to end with a null pointer.
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << program;
        // With pid_ at 0, the destructor's EndChild does nothing.
        pid_ = 0;
        return;
    }
    started_ = BusWatch().WaitForOwner(suite::BusName(className));
    if (!started_) {
        ADD_FAILURE() << "the fake window " << className << " did not appear";
    }
}

FakeWindowProcess::~FakeWindowProcess() {
    EndChild(pid_);
}

void EndChild(pid_t pid) {
    // kill with a pid of 0 or -1 would signal the process group or every process, so such values
    // are skipped.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    // Retries only when a signal interrupts the wait, so the child is reaped and does not stay a
    // zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool HasChildProcess() {
    int status = 0;
    // Only ECHILD means there are no children. Because of WNOHANG, the call returns 0 while
    // children run, and it also reaps one child that has already ended.
    return !(waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    // A missing file yields an empty vector; getline strips each newline.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace zarvelo::test
