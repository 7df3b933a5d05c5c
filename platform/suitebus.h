#pragma once

// Suite windows on the D-Bus session bus: the stand-in for top-level windows
// found by class name and caption and for sent and posted window messages.
//
// A suite window of class C with caption T owns the bus name
// zarvelo::suite::BusName(C, T) and exports object /Window with interface
// org.zarvelo.Suite.Window (see suite/suiteprotocol.h and the README). A window
// exists while its bus name has an owner.
//
// Each registered window gets a private bus connection of its own. Messages to
// a window that this process registered never travel over the bus: a sent
// message runs its handler at once, nested in the call (as a sent window
// message does), a posted one is queued to the event loop. A message sent to
// another program waits for the answer at most sendTimeout() (60 s unless
// changed), then the failure is logged and the call returns false: a hung
// sibling cannot freeze the caller for good.
//
// Sends in order (sendInOrder) leave the calling thread: the bus's sender
// thread sends them one after the other, in the order they were queued, each
// after the answer to the one before (or its time-out). The GUI thread goes
// on meanwhile, so this process's windows keep answering, also a sibling
// that sends back while it handles our message; a hung sibling delays only
// the sends queued after it. The sender thread ends with stopSending, at the
// latest when the application object goes.
//
// Thread contract: every SuiteBus call and every registration lives on the
// thread that runs the Qt event loop (the GUI thread in the viewer). Handlers
// run on that thread. pendingSends may be read on any thread.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace zarvelo::platform {

// One message that reached a window: number, wParam, lParam and whether it was
// posted (true) or sent (false). The return value of a window is never used.
using SuiteMessageHandler =
    std::function<void(quint32 msg, qint64 wParam, qint64 lParam, bool posted)>;
// Restore(): show, un-minimise, raise and activate the window.
using SuiteRestoreHandler = std::function<void()>;

// A registered window; dropping it releases the bus name.
class SuiteWindowRegistration {
public:
    virtual ~SuiteWindowRegistration() = default;
    [[nodiscard]] virtual QString busName() const = 0;
};

class SuiteBus {
public:
    virtual ~SuiteBus() = default;

    // Registers a window of this class and caption. nullptr when the bus is
    // not reachable or a window of that class and caption exists already.
    [[nodiscard]] virtual std::unique_ptr<SuiteWindowRegistration>
    registerWindow(const QString& className, const QString& caption, SuiteMessageHandler onMessage,
                   SuiteRestoreHandler onRestore) = 0;

    [[nodiscard]] virtual bool windowExists(const QString& className, const QString& caption) = 0;
    // Sends and waits for the window to handle the message. False when there is
    // no such window or it did not answer in time.
    virtual bool sendMessage(const QString& className, const QString& caption, quint32 msg,
                             qint64 wParam, qint64 lParam) = 0;
    // A window of this process: the message is handled at once, nested in the
    // call, as sendMessage does. Another program's window: the message is
    // queued for the sender thread and the call returns at once; a window
    // gone by the time of the send is skipped. False when there is no such
    // window, or sends were stopped.
    virtual bool sendInOrder(const QString& className, const QString& caption, quint32 msg,
                             qint64 wParam, qint64 lParam) = 0;
    // Sends queued and not yet answered (or timed out).
    [[nodiscard]] virtual int pendingSends() const = 0;
    // Gives the queued sends at most grace to go out, then drops the rest,
    // leaves a send in flight unanswered and ends the sender thread. Later
    // sendInOrder calls to other programs send nothing. Called when the
    // application quits.
    virtual void stopSending(std::chrono::milliseconds grace) = 0;

    // Queues the message to the window without waiting. False when there is no
    // such window.
    virtual bool postMessage(const QString& className, const QString& caption, quint32 msg,
                             qint64 wParam, qint64 lParam) = 0;
    // Asks the window to show itself, un-minimise, raise and activate; waits
    // like sendMessage. False when there is no such window.
    virtual bool restoreWindow(const QString& className, const QString& caption) = 0;

    [[nodiscard]] virtual std::chrono::milliseconds sendTimeout() const = 0;
    virtual void setSendTimeout(std::chrono::milliseconds timeout) = 0;
};

// The session-bus implementation.
[[nodiscard]] std::unique_ptr<SuiteBus> CreateDBusSuiteBus();

// The process-wide suite bus (created on first use; see the thread contract).
[[nodiscard]] SuiteBus& TheSuiteBus();

// A constant of suite/suiteprotocol.h (class name, caption, program name) as text.
[[nodiscard]] inline QString SuiteText(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The bus name of a suite window of this class and caption.
[[nodiscard]] QString SuiteBusName(const QString& className, const QString& caption);

} // namespace zarvelo::platform
