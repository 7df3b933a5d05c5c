#include "tests/support/tcprelay.h"

#include <algorithm>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::test {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes on their way to one side, each chunk with the time it may go out.
struct Direction {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<Chunk> queue;
    bool readerClosed = false; // the sending side ended: pass the end on once drained
    bool shutDown = false;
};

struct Pair {
    int client = -1;
    int server = -1;
    Direction toServer;
    Direction toClient;
    bool firstChunk = true;
    bool dead = false;
};

void NonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Reads what `from` has into `dir`; false when the side ended or failed.
bool ReadInto(int from, Direction& dir, Clock::time_point due) {
    char buffer[65536];
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    if (n > 0) {
        dir.queue.push_back({due, std::string(buffer, std::size_t(n))});
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// Writes the chunks that are due; false when the side failed.
bool WriteDue(int to, Direction& dir, Clock::time_point now) {
    while (!dir.queue.empty() && dir.queue.front().due <= now) {
        std::string& bytes = dir.queue.front().bytes;
        const ssize_t n = ::send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        bytes.erase(0, std::size_t(n));
        if (!bytes.empty()) {
            return true;
        }
        dir.queue.pop_front();
    }
    if (dir.queue.empty() && dir.readerClosed && !dir.shutDown) {
        ::shutdown(to, SHUT_WR);
        dir.shutDown = true;
    }
    return true;
}

} // namespace

TcpRelay::TcpRelay(int targetPort, std::chrono::milliseconds roundTrip)
    : targetPort_(targetPort),
      halfTrip_(std::chrono::duration_cast<std::chrono::microseconds>(roundTrip) / 2) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listen_ < 0 ||
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, SOMAXCONN) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    NonBlocking(listen_);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay() {
    if (thread_.joinable()) {
        const char end = 'x';
        (void)!::write(wake_[1], &end, 1);
        thread_.join();
    }
    for (const int fd : {listen_, wake_[0], wake_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void TcpRelay::run() {
    std::list<Pair> pairs;
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        const Clock::time_point before = Clock::now();
        for (Pair& p : pairs) {
            const auto due = [&](const Direction& d) {
                return !d.queue.empty() && d.queue.front().due <= before;
            };
            for (const Direction* d : {&p.toServer, &p.toClient}) {
                if (!d->queue.empty()) {
                    next = std::min(next, d->queue.front().due);
                }
            }
            fds.push_back(
                {p.client,
                 short((p.toServer.readerClosed ? 0 : POLLIN) | (due(p.toClient) ? POLLOUT : 0)),
                 0});
            fds.push_back(
                {p.server,
                 short((p.toClient.readerClosed ? 0 : POLLIN) | (due(p.toServer) ? POLLOUT : 0)),
                 0});
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now());
            timeout = int(std::max<long>(0, (wait.count() + 999) / 1000));
        }
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents & POLLIN) {
            for (int c; (c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in target{};
                target.sin_family = AF_INET;
                target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                target.sin_port = htons(uint16_t(targetPort_));
                if (s < 0 ||
                    ::connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
                    ::close(c);
                    if (s >= 0) {
                        ::close(s);
                    }
                    continue;
                }
                NonBlocking(c);
                NonBlocking(s);
                Pair& pair = pairs.emplace_back();
                pair.client = c;
                pair.server = s;
                ++connections_;
            }
        }
        const Clock::time_point now = Clock::now();
        for (Pair& p : pairs) {
            // The first chunk from the client pays the handshake's round trip too.
            const auto up =
                now + halfTrip_ + (p.firstChunk ? 2 * halfTrip_ : std::chrono::microseconds(0));
            const std::size_t before = p.toServer.queue.size();
            if (!p.toServer.readerClosed && !ReadInto(p.client, p.toServer, up)) {
                p.toServer.readerClosed = true;
            }
            p.firstChunk = p.firstChunk && p.toServer.queue.size() == before;
            if (!p.toClient.readerClosed && !ReadInto(p.server, p.toClient, now + halfTrip_)) {
                p.toClient.readerClosed = true;
            }
            if (!WriteDue(p.server, p.toServer, now) || !WriteDue(p.client, p.toClient, now)) {
                p.dead = true;
            }
            p.dead = p.dead || (p.toServer.shutDown && p.toClient.shutDown);
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->dead) {
                ::close(it->client);
                ::close(it->server);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace zarvelo::test
