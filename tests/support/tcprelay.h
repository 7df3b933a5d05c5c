#pragma once

// A TCP relay on the loopback address that emulates a link with a round-trip
// time: every chunk read from one side is written to the other half the round
// trip later, in each direction, so TLS, HTTP/2 and any server pass through
// it unchanged but pay the link's latency. A new connection's first chunk
// from the client waits a whole round trip more, which the TCP handshake
// costs on a real link (the relay's own accept is instant). Used by the
// benchmarks to put a real web server "far away".
//
// Thread contract: create and destroy on one thread; the relay runs on a
// thread of its own in between. connections() may be read from any thread.

#include <atomic>
#include <chrono>
#include <thread>

namespace zarvelo::test {

class TcpRelay {
public:
    // Relays 127.0.0.1:<port()> to 127.0.0.1:targetPort.
    TcpRelay(int targetPort, std::chrono::milliseconds roundTrip);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // The listening port, 0 when the relay could not listen.
    [[nodiscard]] int port() const { return port_; }
    // Connections accepted so far.
    [[nodiscard]] int connections() const { return connections_.load(); }

private:
    void run();

    int targetPort_;
    std::chrono::microseconds halfTrip_;
    int listen_ = -1;
    int wake_[2] = {-1, -1}; // a pipe that ends the relay's wait
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

} // namespace zarvelo::test
