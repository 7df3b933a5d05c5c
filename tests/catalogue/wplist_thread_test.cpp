// One writer, concurrent readers: a worker prefetches pages into a list while
// another thread reads it, as the thumbnail list box does. Run under
// ThreadSanitizer, this shows that no read races an append or a fill.

#include "catalogue/wplist.h"
#include "settings/paths.h"
#include "tests/catalogue/catalogueserver.h"
#include "tests/support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zarvelo {
namespace {

class ListThreadTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        server_.UseAsCatalogue();
    }
    test::CatalogueTestServer server_;
};

TEST_F(ListThreadTest, ReadersSeeWholeRecordsWhileAWorkerAppendsPages) {
    constexpr int kPages = 12;
    constexpr int kPageSize = 10;
    server_.Pages(kPages * kPageSize);
    TWP_List list;
    list.SetListCID(7);

    std::atomic<bool> done{false};
    // Pages in an order that pads and then fills in place.
    std::thread writer([&list, &done] {
        for (int p = kPages - 1; p >= 0; p -= 2) {
            list.LoadList(p, kPageSize);
        }
        for (int p = 0; p < kPages; p += 2) {
            list.LoadList(p, kPageSize);
        }
        done = true;
    });

    int checked = 0;
    bool finalPass = false;
    while (!finalPass) {
        finalPass = done.load();
        const int count = list.Count();
        for (int i = 0; i < count; ++i) {
            const TWP_UnitPtr rec = list.Items(i);
            ASSERT_NE(rec, nullptr); // the list never shrinks here
            // A record is either padding or whole: its url names its id.
            if (rec->url.isEmpty()) {
                EXPECT_EQ(rec->id, 0);
            } else {
                EXPECT_TRUE(rec->url.endsWith(QStringLiteral("/%1.jpg").arg(rec->id)));
                EXPECT_EQ(rec->tag, QStringLiteral("t%1").arg(rec->id));
                ++checked;
            }
        }
        const int first = list.IndexOfID(1);
        EXPECT_TRUE(first == -1 || first == 0);
        (void)list.total();
    }
    writer.join();
    ASSERT_EQ(list.Count(), kPages * kPageSize);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Items(i)->id, i + 1);
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace zarvelo
