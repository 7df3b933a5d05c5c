// One writer, concurrent readers: a worker prefetches pages into a list while
// another thread reads it, as the thumbnail list box does. Run under
// ThreadSanitizer, this shows that no read races an append or a fill.

#include "catalogue/wplist.h"
#include "platform/paths.h"
#include "tests/catalogue/catalogueserver.h"
#include "tests/support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

// Each reader sticks to one kind of call, so no other locked call of its own
// orders its reads after the writer's changes: a read that is not guarded
// shows up as a race.
TEST_F(ListThreadTest, ReadersSeeWholeRecordsWhileAWorkerAppendsPages) {
    constexpr int kPages = 12;
    constexpr int kPageSize = 10;
    constexpr int kPositions = kPages * kPageSize;
    server_.Pages(kPositions);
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

    std::atomic<bool> torn{false};
    // Takes the records, then reads them for a while without touching the
    // list: a record changed after it was handed out would race here.
    std::thread itemsReader([&] {
        std::vector<TWP_UnitPtr> held;
        while (!done) {
            held.clear();
            for (int i = 0; i < kPositions; ++i) {
                if (TWP_UnitPtr rec = list.Items(i)) {
                    held.push_back(std::move(rec));
                }
            }
            for (int pass = 0; pass < 20; ++pass) {
                for (const TWP_UnitPtr& rec : held) {
                    // A record is either padding or whole: its url and tag name its id.
                    if (rec->url.isEmpty()) {
                        torn = torn || rec->id != 0 || !rec->tag.isEmpty();
                    } else {
                        torn = torn || !rec->url.endsWith(QStringLiteral("/%1.jpg").arg(rec->id)) ||
                               rec->tag != QStringLiteral("t%1").arg(rec->id);
                    }
                }
            }
        }
    });
    std::thread indexReader([&] {
        while (!done) {
            const int first = list.IndexOfID(1);
            torn = torn || (first != -1 && first != 0);
        }
    });

    int lastCount = 0;
    while (!done) {
        const int count = list.Count();
        EXPECT_GE(count, lastCount); // the list never shrinks here
        lastCount = count;
    }
    writer.join();
    itemsReader.join();
    indexReader.join();

    EXPECT_FALSE(torn);
    ASSERT_EQ(list.Count(), kPositions);
    for (int i = 0; i < kPositions; ++i) {
        EXPECT_EQ(list.Items(i)->id, i + 1);
    }
    EXPECT_EQ(list.total(), kPositions);
}

} // namespace
} // namespace zarvelo
