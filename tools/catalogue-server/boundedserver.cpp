#include "tools/catalogue-server/boundedserver.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::server {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits until the socket is ready for events; false on timeout or error.
bool WaitFor(int sock, short events, milliseconds timeout) {
    pollfd p{sock, events, 0};
    const auto until = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        const int rc = ::poll(&p, 1, int(std::max<milliseconds::rep>(0, left.count())));
        if (rc >= 0 || errno != EINTR) {
            return rc > 0;
        }
    }
}

void AddressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (addr.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &in.sin_addr, text.data(), text.size());
        port = ntohs(in.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text.data(), text.size());
        port = ntohs(in6.sin6_port);
    }
    ip = text.data();
}

// A connection's socket as the library's stream: buffered reads that end at
// the request's deadline or budget, writes with the write timeout.
class BoundedStream final : public httplib::Stream {
public:
    BoundedStream(socket_t sock, const BoundedServer::Bounds& bounds, milliseconds readTimeout,
                  milliseconds writeTimeout)
        : sock_(sock), bounds_(bounds), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

    // Waits up to timeout for the next request's first byte (or the end of
    // the connection); then starts its deadline and budget.
    bool nextRequest(milliseconds timeout) {
        if (begin_ == end_ && !WaitFor(sock_, POLLIN, timeout)) {
            return false;
        }
        deadline_ = Clock::now() + bounds_.requestDeadline;
        taken_ = 0;
        return true;
    }

    bool is_readable() const override {
        return begin_ != end_ || WaitFor(sock_, POLLIN, readWait());
    }
    bool is_writable() const override { return WaitFor(sock_, POLLOUT, writeTimeout_); }

    // Whether a read of this request ran into its deadline, the read timeout
    // or the budget.
    [[nodiscard]] bool overrun() const { return overrun_; }

    ssize_t read(char* ptr, size_t size) override {
        if (taken_ >= bounds_.requestBytes) {
            overrun_ = true;
            return -1;
        }
        if (begin_ == end_) {
            const milliseconds wait = readWait();
            if (wait.count() <= 0 || !WaitFor(sock_, POLLIN, wait)) {
                overrun_ = true;
                return -1;
            }
            ssize_t n = 0;
            do {
                n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                return n;
            }
            begin_ = 0;
            end_ = size_t(n);
        }
        const size_t count = std::min({size, end_ - begin_, bounds_.requestBytes - taken_});
        std::memcpy(ptr, buffer_.data() + begin_, count);
        begin_ += count;
        taken_ += count;
        return ssize_t(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        ssize_t n = 0;
        do {
            n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            AddressOf(addr, ip, port);
        }
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            AddressOf(addr, ip, port);
        }
    }
    socket_t socket() const override { return sock_; }

private:
    // The read timeout, cut short by the request's deadline.
    milliseconds readWait() const {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
        return std::min(readTimeout_, left);
    }

    socket_t sock_;
    BoundedServer::Bounds bounds_;
    milliseconds readTimeout_;
    milliseconds writeTimeout_;
    Clock::time_point deadline_ = Clock::now();
    size_t taken_ = 0; // bytes of this request handed to the library
    bool overrun_ = false;
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

milliseconds Duration(time_t sec, time_t usec) {
    return milliseconds(sec * 1000 + usec / 1000);
}

} // namespace

bool BoundedServer::process_and_close_socket(socket_t sock) {
    BoundedStream stream(sock, bounds_, Duration(read_timeout_sec_, read_timeout_usec_),
                         Duration(write_timeout_sec_, write_timeout_usec_));
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET;
         --left) {
        if (!stream.nextRequest(Duration(keep_alive_timeout_sec_, 0))) {
            break;
        }
        bool closed = false;
        ok = process_request(stream, left == 1, closed, [](httplib::Request& req) {
            if (req.ranges.size() > 1) {
                req.ranges.clear();
            }
        });
        // The library answers a request cut short with 400 and would read
        // the next one: a client over its bounds loses the connection.
        if (!ok || closed || stream.overrun()) {
            break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace zarvelo::server
