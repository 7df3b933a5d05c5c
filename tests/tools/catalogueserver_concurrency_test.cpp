// Many clients asking the same new picture variant at once: one of them makes
// it, every one gets the same complete picture. Idle connections do not hold
// back new clients.

#include "tests/tools/servertestsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace zarvelo::test {
namespace {

TEST(CatalogueServerConcurrency, OneNewVariantIsMadeOnceForManyClients) {
    QTemporaryDir dir;
    server::ServerOptions o;
    o.dataDir = dir.path();
    o.count = 13;
    const auto srv = StartServer(o);
    ASSERT_NE(srv, nullptr);
    constexpr int kClients = 6;
    std::vector<Reply> replies(kClients);
    {
        std::vector<std::jthread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                replies[std::size_t(i)] = Fetch(srv->port(), "/wallpapers/422_242_100/wp1004.jpg");
            });
        }
    }
    for (const Reply& r : replies) {
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.body, replies.front().body);
    }
    EXPECT_EQ(srv->pictures().madeCount(), 2) << "the original and the variant, once each";
    // Different pictures at once are made side by side.
    {
        std::vector<std::jthread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                replies[std::size_t(i)] = Fetch(srv->port(), "/wallpapers/79_58_100/wp" +
                                                                 std::to_string(1001 + i) + ".jpg");
            });
        }
    }
    for (const Reply& r : replies) {
        EXPECT_EQ(r.status, 200);
    }
}

// Clients that hold connections open, idle after a request or connected
// without sending anything, do not hold back a new client: each connection
// has a thread of its own. Not a speed figure: before, the new request waited
// for idle connections to time out, seconds on end.
TEST(CatalogueServerConcurrency, IdleConnectionsDoNotHoldBackANewRequest) {
    QTemporaryDir dir;
    server::ServerOptions o;
    o.dataDir = dir.path();
    o.count = 13;
    const auto srv = StartServer(o);
    ASSERT_NE(srv, nullptr);
    constexpr int kIdle = 32;
    std::vector<std::unique_ptr<httplib::Client>> keptAlive;
    for (int i = 0; i < kIdle; ++i) {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", srv->port());
        client->set_keep_alive(true);
        const auto r = client->Get("/api/category");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
        keptAlive.push_back(std::move(client));
    }
    std::vector<RawConnection> silent;
    for (int i = 0; i < kIdle; ++i) {
        silent.emplace_back(srv->port());
        ASSERT_TRUE(silent.back().connected());
    }
    const auto started = std::chrono::steady_clock::now();
    const Reply r = Fetch(srv->port(), "/api/wallpaper?start=0&count=5&recommend=1");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.status, 200);
    EXPECT_LT(waited, std::chrono::seconds(1));
}

} // namespace
} // namespace zarvelo::test
