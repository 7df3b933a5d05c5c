#pragma once

// The process's one HTTP transfer engine: a thread of its own driving one
// libcurl multi handle, which holds every open connection of the process.
// Blocking callers on any thread hand it a prepared easy handle and wait for
// the end of that transfer; meanwhile the engine runs all transfers at once.
//
// So all transfers share the connections: an HTTP/1.1 connection kept open
// by one worker serves the next request of any worker, and over TLS with
// HTTP/2 (ALPN) the requests to one host become streams of one multiplexed
// connection (transfers that ask for it wait for the first connection's
// protocol instead of opening connections of their own).
//
// The callbacks set on a handle run on the engine thread while its caller
// waits; what they write is the caller's once Run() has returned.
//
// Thread contract: Run() and Wake() from any thread. The engine thread starts
// on first use and ends with the process.

#include <curl/curl.h>

#include <functional>
#include <memory>

namespace zarvelo {

class TransferEngine {
public:
    // The process's engine.
    static TransferEngine& Instance();

    // Runs the transfer set up on `easy` to its end and answers curl's result.
    // `stop` is asked on the engine thread after each wake-up (Wake, socket
    // activity, at least once a second): when it answers true the transfer is
    // ended and Run() answers CURLE_ABORTED_BY_CALLBACK.
    CURLcode Run(CURL* easy, const std::function<bool()>& stop);

    // Makes the engine look at the stop conditions of its transfers now.
    void Wake();

    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

private:
    TransferEngine();
    ~TransferEngine();
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zarvelo
