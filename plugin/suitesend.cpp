/*
 * Sends notices to the suite's programs over the D-Bus session bus and starts the service program
 * when it is absent. Every public call builds a SuiteBus, a private connection that lives only for
 * that call. Found asks the bus whether a class's bus name has an owner, and Send makes a blocking
 * SendMessage call to it. NotifySuite first makes sure the service runs, then maps a TSuiteNotice
 * kind through kRoutes to a message and its receivers, sending only to windows that exist.
 */
#include "plugin/suitesend.h"

#include "plugin/modulepaths.h"
#include "plugin/pluginlog.h"
#include "plugin/serviceprogram.h"
#include "suite/suiteprotocol.h"

#include <dbus/dbus.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

// The plug-in's environment is handed on unchanged to the service program it spawns.
extern char** environ;

namespace zarvelo::plugin {

namespace {

// A private session-bus connection, closed and dropped at scope end.
class SuiteBus {
public:
    SuiteBus() {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not the shared one that libdbus hands out within the process, so
        // closing it cannot cut off the browser's own bus use.
        conn_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
        if (conn_ == nullptr) {
            PluginLog(std::string("No session bus: ") +
                      (dbus_error_is_set(&err) ? err.message : "unknown error"));
        } else {
            // Without this, a lost bus would make libdbus exit the whole process.
            dbus_connection_set_exit_on_disconnect(conn_, FALSE);
        }
        dbus_error_free(&err);
    }
    ~SuiteBus() {
        if (conn_ != nullptr) {
            // A private connection must be closed before its last reference is dropped.
            dbus_connection_close(conn_);
            dbus_connection_unref(conn_);
        }
    }
    SuiteBus(const SuiteBus&) = delete;
    SuiteBus& operator=(const SuiteBus&) = delete;

    [[nodiscard]] bool ok() const { return conn_ != nullptr; }

    // Whether the suite window of this class exists.
    [[nodiscard]] bool Found(std::string_view className) const {
        const std::string name = suite::BusName(className);
        DBusError err;
        dbus_error_init(&err);
        // An error from the bus is logged and counts as no owner.
        const bool owned = dbus_bus_name_has_owner(conn_, name.c_str(), &err) != FALSE;
        if (dbus_error_is_set(&err)) {
            PluginLog("Cannot look for " + name + ": " + err.message);
        }
        dbus_error_free(&err);
        return owned;
    }

    bool Send(std::string_view className, uint32_t msg, int64_t wParam, int64_t lParam) const {
        const std::string name = suite::BusName(className);
        const std::string path(suite::kObjectPath);
        const std::string iface(suite::kInterface);
        DBusMessage* call =
            dbus_message_new_method_call(name.c_str(), path.c_str(), iface.c_str(), "SendMessage");
        if (call == nullptr) {
            return false;
        }
        dbus_uint32_t m = msg;
        dbus_int64_t w = wParam;
        dbus_int64_t l = lParam;
        dbus_message_append_args(call, DBUS_TYPE_UINT32, &m, DBUS_TYPE_INT64, &w, DBUS_TYPE_INT64,
                                 &l, DBUS_TYPE_INVALID);
        DBusError err;
        dbus_error_init(&err);
        // Blocks for at most kSendTimeoutMs; a timeout or an error reply comes back as null and
        // makes Send return false.
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(conn_, call, kSendTimeoutMs, &err);
        const bool answered = reply != nullptr;
        if (answered) {
            dbus_message_unref(reply); // the receiver's answer is never used
        } else {
            PluginLog("Message " + std::to_string(msg) + " to " + name +
                      " failed: " + (dbus_error_is_set(&err) ? err.message : "no reply"));
        }
        dbus_error_free(&err);
        dbus_message_unref(call);
        return answered;
    }

private:
    DBusConnection* conn_ = nullptr;
};

// Spawns the service without waiting for it; a missing program is skipped with no log line.
void StartService() {
    const std::string program = ServiceProgramPath(AppDir());
    if (program.empty()) {
        return; // no service program to start: nothing happens
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser's open files stay with the browser. Standard input and
    // output too: for the native messaging host they are the browser's
    // message channel, which the long-lived service must neither hold open
    // nor write into.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Every descriptor above stderr is closed in the child, so of the browser's files the service
    // keeps only stderr.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child gets a session of its own, apart from the browser's.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::array<char*, 2> argv{const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    if (rc != 0) {
        PluginLog("Cannot start " + program + ": " + std::strerror(rc));
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
}

void EnsureServiceRunning(const SuiteBus& bus) {
    // A false answer from Found, also one caused by a bus error, leads to a start attempt.
    if (!bus.Found(suite::kClassService)) {
        StartService();
    }
}

bool SendIfFound(const SuiteBus& bus, std::string_view className, uint32_t msg, int64_t wParam,
                 int64_t lParam) {
    return bus.Found(className) && bus.Send(className, msg, wParam, lParam);
}

struct NoticeRoute {
    uint32_t msg;
    bool serviceOnly;
};

// Indexed by TSuiteNotice value, so the order must match that enum; serviceOnly limits a notice to
// the service class.
constexpr std::array<NoticeRoute, 5> kRoutes{{
    {suite::MSG_WALLPAPER_CHANGED, false},
    {suite::MSG_HISTORY_CHANGED, false},
    {suite::MSG_FAVOURITE_CHANGED, false},
    {suite::MSG_SETTINGS_CHANGED, false},
    {suite::MSG_SET_WALLPAPER, true},
}};

} // namespace

void EnsureServiceRunning() {
    const SuiteBus bus;
    if (bus.ok()) {
        EnsureServiceRunning(bus);
    }
}

bool SuiteWindowExists(std::string_view className) {
    const SuiteBus bus;
    return bus.ok() && bus.Found(className);
}

bool SendToSuiteWindow(std::string_view className, uint32_t msg, int64_t wParam, int64_t lParam) {
    const SuiteBus bus;
    return bus.ok() && SendIfFound(bus, className, msg, wParam, lParam);
}

void NotifySuite(int kind, int64_t wParam, int64_t lParam) {
    const SuiteBus bus;
    if (!bus.ok()) {
        return;
    }
    // The service is started even for an unknown kind. StartService does not wait, so a service
    // started here may not own its name yet when the sends below look for it.
    EnsureServiceRunning(bus);
    if (kind < 0 || static_cast<size_t>(kind) >= kRoutes.size()) {
        return;
    }
    const NoticeRoute route = kRoutes[static_cast<size_t>(kind)];
    SendIfFound(bus, suite::kClassService, route.msg, wParam, lParam);
    // Each receiver is tried on its own: one missing or failing window does not stop the others.
    if (!route.serviceOnly) {
        SendIfFound(bus, suite::kClassTools, route.msg, wParam, lParam);
        SendIfFound(bus, suite::kClassViewer, route.msg, wParam, lParam);
    }
}

} // namespace zarvelo::plugin
