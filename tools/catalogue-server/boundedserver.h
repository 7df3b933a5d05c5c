#pragma once

// cpp-httplib's server with bounds the library does not give. Each connection
// is read through a stream of our own, which gives every request (request
// line, header lines and body) a deadline and a byte budget: the library reads
// header lines without a count limit and waits its read timeout for each
// byte, so a client trickling header bytes would otherwise hold a connection
// thread for as long as it likes. A Range header with more than one range is
// ignored and the whole body answered, so that no request multiplies its
// answer (a list of overlapping ranges asks for the body many times over).
// Response writes keep the library's write timeout.
//
// Thread contract: as httplib::Server; setBounds() before listening.

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace zarvelo::server {

class BoundedServer final : public httplib::Server {
public:
    struct Bounds {
        // From the first byte of a request to its last.
        std::chrono::milliseconds requestDeadline{10000};
        // Request line, headers and body together.
        std::size_t requestBytes = 128 * 1024;
    };

    void setBounds(const Bounds& bounds) { bounds_ = bounds; }

private:
    // Called by the library on a connection thread for each accepted socket.
    bool process_and_close_socket(socket_t sock) override;

    Bounds bounds_;
};

} // namespace zarvelo::server
