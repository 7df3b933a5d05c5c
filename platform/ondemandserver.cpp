#include "platform/ondemandserver.h"

#include "platform/debuglog.h"

#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarvelo::platform {

namespace {

// The descriptor the program finds its listening socket at.
constexpr int kPassedFd = 3;
// A program that ends this soon after its start, with an error, failed.
constexpr std::chrono::seconds kQuickExit{2};
constexpr int kMostQuickFailures = 3;

QString Errno(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

sockaddr_in Loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

struct OnDemandServer::Worker {
    Worker(quint16 p, QString prog, QStringList a)
        : port(p), program(std::move(prog)), args(std::move(a)) {}

    void run();
    void decide(State s) {
        {
            const std::lock_guard lock(mutex);
            state = s;
        }
        decided.notify_all();
    }
    // Binds the port; OtherServer when something answers or binds it first.
    State listenOnPort();
    pid_t spawn();
    void serve(pid_t first);

    const quint16 port;
    const QString program;
    const QStringList args;
    std::mutex mutex;
    std::condition_variable decided;
    State state = State::Pending; // guarded by mutex
    std::atomic<int> starts{0};
    std::atomic<bool> running{false};
    std::array<int, 2> stopPipe{-1, -1};
    int listenFd = -1;
    std::thread thread;
};

OnDemandServer::State OnDemandServer::Worker::listenOnPort() {
    const sockaddr_in address = Loopback(port);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        DebugLog(QStringLiteral("local server: no socket: %1").arg(Errno(errno)));
        return State::Failed;
    }
    const int connected = ::connect(probe, raw, sizeof address);
    const int connectError = errno;
    ::close(probe);
    if (connected == 0) {
        return State::OtherServer;
    }
    if (connectError != ECONNREFUSED) {
        DebugLog(
            QStringLiteral("local server: 127.0.0.1:%1: %2").arg(port).arg(Errno(connectError)));
        return State::Failed;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) {
        DebugLog(QStringLiteral("local server: no socket: %1").arg(Errno(errno)));
        if (fd >= 0) {
            ::close(fd);
        }
        return State::Failed;
    }
    if (::bind(fd, raw, sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EADDRINUSE) {
            return State::OtherServer; // another program took it just now
        }
        DebugLog(QStringLiteral("local server: cannot listen on 127.0.0.1:%1: %2")
                     .arg(port)
                     .arg(Errno(error)));
        return State::Failed;
    }
    // The child's dup2 onto its descriptor 3 must be a real copy (one that
    // drops close-on-exec), so the socket must not be descriptor 3 here.
    if (fd == kPassedFd) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kPassedFd + 1);
        ::close(fd);
        fd = moved;
        if (fd < 0) {
            return State::Failed;
        }
    }
    listenFd = fd;
    return State::Listening;
}

pid_t OnDemandServer::Worker::spawn() {
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& a : args) {
        storage.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, listenFd, kPassedFd);
    ::posix_spawnattr_init(&attributes);
    // A session of its own: a terminal's interrupt of this program does not
    // reach the server.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, storage.front().constData(), &actions, &attributes,
                                 argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        DebugLog(QStringLiteral("local server: cannot start %1: %2").arg(program, Errno(rc)));
        return 0;
    }
    ++starts;
    running = true;
    DebugLog(QStringLiteral("local server: started %1 (process %2) on 127.0.0.1:%3")
                 .arg(program)
                 .arg(pid)
                 .arg(port));
    return pid;
}

void OnDemandServer::Worker::run() {
    const State first = listenOnPort();
    if (first != State::Listening) {
        decide(first);
        return;
    }
    const pid_t pid = spawn();
    decide(pid > 0 ? State::Listening : State::Failed);
    if (pid > 0) {
        serve(pid);
    }
    // Not listening any more: new connections are refused rather than left
    // waiting; a program still running keeps its own copy of the socket.
    ::close(listenFd);
    listenFd = -1;
}

// Watches the program, and starts it again when a connection waits after
// it ended; ends when asked to stop or after repeated quick failures.
void OnDemandServer::Worker::serve(pid_t pid) {
    auto started = std::chrono::steady_clock::now();
    int quickFailures = 0;
    for (;;) {
        std::array<pollfd, 2> fds{{{stopPipe[0], POLLIN, 0}, {listenFd, POLLIN, 0}}};
        const bool watching = pid != 0;
        const int ready = ::poll(fds.data(), watching ? 1 : 2, watching ? 250 : -1);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        if (watching) {
            int status = 0;
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended <= 0) {
                continue;
            }
            pid = 0;
            running = false;
            const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            if (failed && std::chrono::steady_clock::now() - started < kQuickExit) {
                if (++quickFailures >= kMostQuickFailures) {
                    DebugLog(QStringLiteral("local server: %1 keeps failing; not started again")
                                 .arg(program));
                    return;
                }
            } else {
                quickFailures = 0;
            }
            continue;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            started = std::chrono::steady_clock::now();
            pid = spawn();
            if (pid == 0) {
                return;
            }
        }
    }
}

OnDemandServer::OnDemandServer(quint16 port, QString program, QStringList args)
    : worker_(std::make_shared<Worker>(port, std::move(program), std::move(args))) {
    if (::pipe2(worker_->stopPipe.data(), O_CLOEXEC) != 0) {
        worker_->decide(State::Failed);
        return;
    }
    worker_->thread = std::thread([w = worker_] { w->run(); });
}

OnDemandServer::~OnDemandServer() {
    if (worker_->stopPipe[1] >= 0) {
        const char stop = 1;
        (void)!::write(worker_->stopPipe[1], &stop, 1);
    }
    if (worker_->thread.joinable()) {
        worker_->thread.join();
    }
    for (const int fd : worker_->stopPipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

OnDemandServer::State OnDemandServer::waitReady(std::chrono::milliseconds bound) {
    std::unique_lock lock(worker_->mutex);
    worker_->decided.wait_for(lock, bound, [this] { return worker_->state != State::Pending; });
    return worker_->state;
}

int OnDemandServer::starts() const {
    return worker_->starts.load();
}

bool OnDemandServer::running() const {
    return worker_->running.load();
}

} // namespace zarvelo::platform
