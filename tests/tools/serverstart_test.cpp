// Starting the catalogue server when it is first asked for: through the real
// systemd-socket-activate (the listening socket passed as systemd passes it,
// LISTEN_FDS), and through the viewer's on-demand start (the socket made by
// the starting program, handed over, and kept for the next start). The
// server ends itself after its idle time.

#include "platform/ondemandserver.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::test {
namespace {

const QString kServer = QStringLiteral(ZV_CATALOGUE_SERVER);
constexpr int kWaitMs = 60000;
constexpr int kIdleSeconds = 2;

// A loopback port nothing listens on (taken from the kernel, then freed).
quint16 FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The server's options: this machine's catalogue from a small folder of the
// test's own, ending after kIdleSeconds.
QStringList ServerArgs(const TempHome& home) {
    return {QStringLiteral("--local"), QStringLiteral("--data"),
            home.root() + QStringLiteral("server"), QStringLiteral("--idle-exit"),
            QString::number(kIdleSeconds)};
}

class ServerStart : public TempHomeTest {
protected:
    void SetUp() override {
        // Only the test's pictures: no system data folders, one user folder.
        qputenv("XDG_DATA_DIRS", (home_.root() + QStringLiteral("share")).toUtf8());
        QImage picture(640, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString folder = home_.home() + QStringLiteral("Pictures/Wallpapers/");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(picture.save(folder + QStringLiteral("湖面.png")));
    }
    void TearDown() override { qunsetenv("XDG_DATA_DIRS"); }

    // The first page of the catalogue answers and leads with the test's
    // picture (the user's own pictures come first).
    static void ExpectAnswered(quint16 port) {
        const Reply r = Fetch(port, "/api/wallpaper?recommend=1&start=0&count=10");
        ASSERT_EQ(r.status, 200);
        ASSERT_FALSE(r.json()["list"].empty()) << r.body;
        EXPECT_EQ(r.json()["list"][0]["title"], "湖面");
    }
};

TEST_F(ServerStart, SocketActivationStartsOnTheFirstRequestAndEndsWhenIdle) {
    const quint16 port = FreePort();
    for (int round = 0; round < 2; ++round) {
        QProcess activate;
        activate.setProcessChannelMode(QProcess::MergedChannels);
        activate.start(
            QStringLiteral("systemd-socket-activate"),
            QStringList{QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(port), kServer} +
                ServerArgs(home_));
        ASSERT_TRUE(activate.waitForStarted(kWaitMs));
        // Listening before the server runs: the first request starts it.
        QByteArray output;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += activate.readAll();
                return output.contains("Listening on");
            },
            kWaitMs))
            << output.toStdString();
        ExpectAnswered(port);
        // Answered on the socket it was given (no port of its own), then
        // idle: it ends, successfully, so a socket unit starts it again.
        ASSERT_TRUE(activate.waitForFinished(kWaitMs)) << "round " << round;
        output += activate.readAll();
        EXPECT_EQ(activate.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(activate.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(
            output.contains(QStringLiteral("listening on http://127.0.0.1:%1").arg(port).toUtf8()))
            << output.toStdString();
    }
}

TEST_F(ServerStart, OnDemandStartKeepsTheSocketAndStartsAgainAfterIdleEnd) {
    const quint16 port = FreePort();
    platform::OnDemandServer starter(
        port, kServer,
        ServerArgs(home_) + QStringList{QStringLiteral("--listen-fd"), QStringLiteral("3")});
    ASSERT_EQ(starter.waitReady(std::chrono::milliseconds(kWaitMs)),
              platform::OnDemandServer::State::Listening);
    // Asked at once: the request waits in the socket's queue for the server.
    ExpectAnswered(port);
    EXPECT_EQ(starter.starts(), 1);
    // It ends when idle; the socket stays, and the next request starts it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starter.running(); }, kWaitMs));
    ExpectAnswered(port);
    EXPECT_EQ(starter.starts(), 2);

    // Another starter finds the port taken and starts nothing.
    platform::OnDemandServer second(port, kServer, ServerArgs(home_));
    EXPECT_EQ(second.waitReady(std::chrono::milliseconds(kWaitMs)),
              platform::OnDemandServer::State::OtherServer);
    EXPECT_EQ(second.starts(), 0);
}

} // namespace
} // namespace zarvelo::test
