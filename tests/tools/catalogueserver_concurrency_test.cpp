// Many clients asking the same new picture variant at once: one of them makes
// it, every one gets the same complete picture.

#include "tests/tools/servertestsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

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

} // namespace
} // namespace zarvelo::test
