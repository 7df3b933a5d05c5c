// The viewer page's picture workers against the reference catalogue server
// on loopback: fetched and fitted on the pool, handed to the GUI thread only,
// and dropped when the source goes while they are under way. Runs under the
// thread sanitizer too.

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "platform/inifile.h"
#include "settings/paths.h"
#include "tests/tools/servertestsupport.h"
#include "tests/ui/viewerhometest.h"
#include "ui/mainwindow/viewerpictures.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

const QSize kBox(860, 466);
const QSize kStrip(79, 44);

class ViewerPicturesTest : public test::ViewerHomeTest {
protected:
    void TearDown() override {
        list_.reset();
        ViewerHomeTest::TearDown();
        server_.reset();
    }
    // Starts the server and loads the first page of its recommended list.
    void Start(server::ServerOptions o = {}) {
        o.dataDir = home_.root() + QStringLiteral("server");
        server_ = test::StartServer(o);
        ASSERT_NE(server_, nullptr);
        platform::IniFile config(ConfigFile());
        for (const char* key : {"Catalogue", "Config", "Stats"}) {
            ASSERT_TRUE(config.writeString(QStringLiteral("Servers"), QLatin1String(key),
                                           server_->baseUrl()));
        }
        list_ = std::make_unique<TWP_List>();
        list_->SetListCID(cidRecommend);
        list_->LoadList(0, 20);
        ASSERT_GE(list_->Count(), 16);
    }
    int ViewRequests(int index) const {
        return server_->requestCount("GET", "/wallpapers/880_510_70/" +
                                                GetUrlTail(*list_->Items(index)).toStdString());
    }

    std::unique_ptr<server::CatalogueServer> server_;
    std::unique_ptr<TWP_List> list_;
};

// Results reach the GUI thread only, after the call that asked; a second
// request for a picture under way waits for the first fetch; the viewer
// pictures stay in the cache.
TEST_F(ViewerPicturesTest, ResultsReachTheGuiThreadOnly) {
    Start();
    constexpr int kRecords = 8;
    TViewerPictures pictures;
    int fetches = 0;
    QObject::connect(&pictures, &TViewerPictures::fetched, [&] { ++fetches; });
    int done = 0;
    bool offGuiThread = false;
    for (int i = 0; i < kRecords; ++i) {
        for (const TWPFileKind kind : {wfView880, wfThumb79, wfView880}) {
            pictures.Fetch(list_->Items(i), kind, kind == wfThumb79 ? kStrip : kBox,
                           [&](const QImage& picture) {
                               offGuiThread |= QThread::currentThread() != qApp->thread();
                               done += picture.isNull() ? 0 : 1;
                           });
        }
    }
    EXPECT_EQ(done, 0); // never nested in the asking call
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 3 * kRecords; }, 120000)) << done;
    EXPECT_FALSE(offGuiThread);
    EXPECT_EQ(fetches, 2 * kRecords);
    for (int i = 0; i < kRecords; ++i) {
        EXPECT_EQ(pictures.Cached(*list_->Items(i), wfView880, kBox).size(), kBox) << i;
        EXPECT_EQ(ViewRequests(i), 1) << i;
    }
}

// Fetches under way when the picture source is destroyed: it waits for the
// workers, and no result is delivered afterwards.
TEST_F(ViewerPicturesTest, ResultsOfADestroyedSourceAreDropped) {
    server::ServerOptions o;
    o.slowMs = 300;
    o.faults.push_back({server::FaultRule::Kind::Slow, "/wallpapers/880_510_70/"});
    Start(o);
    constexpr int kRecords = 4;
    int late = 0;
    auto pictures = std::make_unique<TViewerPictures>();
    for (int i = 0; i < kRecords; ++i) {
        pictures->Fetch(list_->Items(i), wfView880, kBox, [&](const QImage&) { ++late; });
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < kRecords; ++i) {
                if (ViewRequests(i) == 0) {
                    return false;
                }
            }
            return true;
        },
        60000));
    pictures.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(late, 0);
}

} // namespace
} // namespace zarvelo
