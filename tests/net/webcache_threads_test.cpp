// Many threads fetching one address through the cache at once.
#include "net/webcache.h"

#include "platform/filetimes.h"
#include "platform/paths.h"
#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zarvelo {
namespace {

class WebCacheThreadsTest : public test::TempHomeTest {};

// Eight threads fetch one address in two rounds. In the first round no cache file exists, so they
// race to download and write it. In the second the file is aged 400 minutes, past the 300-minute
// keep time, so they race to revalidate it. In each round every thread must get the whole body,
// and the file must hold it exactly.
TEST_F(WebCacheThreadsTest, ConcurrentFetchesOfOneAddressAgree) {
    InitDataPaths();
    test::HttpTestServer server;
    const std::string body(3000, 'j');
    server.Get("/doc", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Last-Modified", "Mon, 31 May 2021 08:00:00 GMT");
        res.set_content(body, "application/json");
    });
    const QString url = server.url(QStringLiteral("/doc"));
    const QString path = WebCacheDir() + GetCacheName(url);

    constexpr int kThreads = 8;
    for (const bool stale : {false, true}) {
        if (stale) {
            ASSERT_TRUE(platform::SetFileLastWriteTime(
                path, QDateTime::currentDateTimeUtc().addSecs(-400 * 60)));
        }
        std::vector<std::optional<QByteArray>> results(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                results[i] = GetCachedStream(url);
                // Each thread writes the keep time while other threads may still be reading it
                // inside GetCachedStream, so the shared setting is exercised under concurrent
                // access.
                SetHtmlKeepMin(300); // written while other threads read it
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        for (const auto& r : results) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->toStdString(), body);
        }
        EXPECT_EQ(test::ReadFile(path).toStdString(), body);
    }
}

} // namespace
} // namespace zarvelo
