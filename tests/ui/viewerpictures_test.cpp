// The viewer page's picture workers against a catalogue-server process (so
// that only our own code runs under the thread sanitizer): fetched and fitted
// on the pool, handed to the GUI thread only, and dropped when the source
// goes while they are under way.

#include "catalogue/wplist.h"
#include "net/urltext.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/httptestserver.h"
#include "tests/ui/viewerhometest.h"
#include "ui/mainwindow/viewerpictures.h"

#include <QCoreApplication>
#include <QProcess>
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
        server_.kill();
        server_.waitForFinished();
        ViewerHomeTest::TearDown();
    }
    // Starts the server (the viewer pictures answered slowly when asked) and
    // loads the first page of its recommended list; with a hostile server,
    // the viewer asks that one, which forwards what it does not answer.
    void Start(bool slowViewPictures = false, test::HttpTestServer* hostile = nullptr) {
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                         home_.root() + QStringLiteral("server")};
        if (slowViewPictures) {
            args << QStringLiteral("--fault") << QStringLiteral("slow:/wallpapers/880_510_70/")
                 << QStringLiteral("--slow-ms") << QStringLiteral("1500");
        }
        const QString address =
            test::StartServerProgram(server_, QStringLiteral(ZV_CATALOGUE_SERVER), args);
        ASSERT_FALSE(address.isEmpty());
        if (hostile != nullptr) {
            hostile->ForwardRest(QUrl(address).port());
        }
        ASSERT_TRUE(platform::IniFile(ConfigFile())
                        .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"),
                                     hostile != nullptr ? hostile->url(QString()) : address));
        list_ = std::make_unique<TWP_List>();
        list_->SetListCID(cidRecommend);
        list_->LoadList(0, 20);
        ASSERT_GE(list_->Count(), 16);
    }

    QProcess server_;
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
    }
}

// Viewer pictures that declare a giant size (a PNG of 5600 x 5600 in some
// 100 KB) fail before they are decoded; the strip pictures beside them come.
TEST_F(ViewerPicturesTest, HugePicturesFailBeforeDecoding) {
    test::HttpTestServer hostile(32);
    hostile.Serve(R"(/wallpapers/880_510_70/.*)", test::SolidPng(5600, 5600), "image/png");
    Start(false, &hostile);
    TViewerPictures pictures;
    std::vector<std::pair<int, bool>> results; // (kind, ok)
    QObject::connect(&pictures, &TViewerPictures::fetched,
                     [&](const QString&, int kind, bool ok) { results.emplace_back(kind, ok); });
    for (int i = 0; i < 2; ++i) {
        pictures.Fetch(list_->Items(i), wfView880, kBox, nullptr);
        pictures.Fetch(list_->Items(i), wfThumb79, kStrip, nullptr);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 4; }, 60000));
    for (const auto& [kind, ok] : results) {
        EXPECT_EQ(ok, kind == wfThumb79) << kind;
    }
    EXPECT_GE(hostile.count("GET", "/wallpapers/880_510_70/" +
                                       UrlFileName(list_->Items(0)->url).toStdString()),
              1);
}

// Fetches under way when the picture source is destroyed: it waits for the
// workers, and no result is delivered afterwards.
TEST_F(ViewerPicturesTest, ResultsOfADestroyedSourceAreDropped) {
    Start(/*slowViewPictures=*/true);
    constexpr int kSlow = 3;
    int late = 0;
    bool thumb = false;
    auto pictures = std::make_unique<TViewerPictures>();
    for (int i = 0; i < kSlow; ++i) {
        pictures->Fetch(list_->Items(i), wfView880, kBox, [&](const QImage&) { ++late; });
    }
    // A strip picture on the last free worker: once it is there, the slow
    // fetches are well under way.
    pictures->Fetch(list_->Items(kSlow), wfThumb79, kStrip, [&](const QImage&) { thumb = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb; }, 60000));
    ASSERT_EQ(late, 0);
    pictures.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(late, 0);
}

} // namespace
} // namespace zarvelo
