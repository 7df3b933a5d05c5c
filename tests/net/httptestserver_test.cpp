// The test server itself: it records what a plain client sends.
#include "tests/support/httptestserver.h"

#include <gtest/gtest.h>

namespace zarvelo::test {
namespace {

// Both requests count under "/doc" although the GET carried "?a=1", so counting goes by path
// without the query; the overload with a method narrows it to the one HEAD.
TEST(HttpTestServerTest, RecordsAndCountsRequests) {
    HttpTestServer server;
    server.Serve("/doc", "hello", "text/plain");
    httplib::Client client("127.0.0.1", server.port());
    const auto res = client.Get("/doc?a=1", {{"X-Test", "1"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "hello");
    EXPECT_TRUE(client.Head("/doc"));
    EXPECT_EQ(server.count("/doc"), 2);
    EXPECT_EQ(server.count("HEAD", "/doc"), 1);
    const auto first = server.requests().front();
    EXPECT_EQ(first.requestLine(), "GET /doc?a=1 HTTP/1.1");
    // The header was sent as "X-Test", so the lookup ignores letter case.
    EXPECT_EQ(first.header("x-test"), "1");
}

} // namespace
} // namespace zarvelo::test
