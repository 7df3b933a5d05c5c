#pragma once

// A local server program started when it is first needed and again after it
// ended. When nothing listens on 127.0.0.1:<port>, this process makes the
// listening socket itself and starts the program with that socket as its
// descriptor 3 (plus the given arguments, which tell it so), in a session of
// its own. Requests made from then on wait in the socket's queue until the
// program answers them, so none is refused while it starts. When the program
// ends (it ends itself when idle), the next connection to the socket starts
// it again, as long as this object lives. When something else listens on
// the port (a server started by systemd or by hand), nothing is done.
//
// The work runs on a worker thread of the object's own; waitReady() lets
// start-up wait, with a bound, for the first decision.
//
// Thread contract: create, waitReady() and destroy on one thread. The
// destructor stops the worker; a program running at that time goes on until
// it ends itself.

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace zarvelo::platform {

class OnDemandServer {
public:
    enum class State {
        Pending,     // not decided yet
        OtherServer, // something else listens on the port
        Listening,   // this process listens and has started the program
        Failed,      // the port could not be had or the program not started (logged)
    };

    OnDemandServer(quint16 port, QString program, QStringList args);
    ~OnDemandServer();
    OnDemandServer(const OnDemandServer&) = delete;
    OnDemandServer& operator=(const OnDemandServer&) = delete;

    // The state after at most `bound` of waiting for the first decision.
    [[nodiscard]] State waitReady(std::chrono::milliseconds bound);
    // How many times the program was started so far.
    [[nodiscard]] int starts() const;
    // Whether a program it started runs now (as far as the worker has seen).
    [[nodiscard]] bool running() const;

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
};

} // namespace zarvelo::platform
