// Setting catalogue wallpapers end to end: the reference catalogue server, the
// real gsettings (keyfile backend in the test's home) as GNOME, a fake
// background service on the session bus receiving the notices.

#include "catalogue/wplist.h"
#include "fakedesktop.h"
#include "platform/cachefolders.h"
#include "platform/gsettings.h"
#include "platform/gsettingsbackground.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "standins.h"
#include "suite/suiteprotocol.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "wallpaper/changewp.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/screen.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QUrl>

#include <algorithm>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// Each test in this fixture gets its own home, a catalogue server, the real gsettings and a fake
// suite window. These are GNOME's background keys, which the tests read back through the real
// gsettings tool with its keyfile backend.
const QString kSchema = QStringLiteral("org.gnome.desktop.background");

// Each test starts with a catalogue server of 12 records, the GNOME backend on the keyfile
// gsettings, and a fake suite window logging the notices it receives. It also has a recommended
// list that holds at least two records.
class ChangeWpTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // Data and cache paths are set before anything writes the config file or fetches pictures,
        // so all of it lands in the test's home.
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        SetCachePaths(home_.cacheHome() + "Zarvelo/");
        // A fixed 1920x1080 screen keeps the chosen picture sizes, and so the cache sizes the
        // budget test measures, independent of the machine's screens.
        SetScreenSizeOverride(QSize(1920, 1080));
        // The gsettings child processes inherit this, so the real tool writes a keyfile in the
        // test's home instead of the user's settings.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        SetDesktopBackgroundService(platform::MakeGnomeBackground());

        server::ServerOptions options;
        options.dataDir = home_.root() + "server";
        // Twelve records give the budget test enough wallpapers, since it reaches Items(9).
        options.count = 12;
        server_ = test::StartServer(options);
        ASSERT_NE(server_, nullptr);
        // Points the code under test at the local server instead of any configured one.
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Servers", "Catalogue", server_->baseUrl()));

        // The fake window logs each notice it receives to srv.log, and Notices counts lines in
        // that log.
        service_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_Srv", "Zarvelo", home_.root() + "srv.log", ""});
        ASSERT_TRUE(service_->start());

        list_.SetListCID(cidRecommend);
        list_.LoadList(0, 10);
        // At least two records are needed because several tests use Items(0) and Items(1).
        ASSERT_GE(list_.Count(), 2);
    }
    void TearDown() override {
        // The background service, the environment variable and the screen override are
        // process-wide, so they are reset for the tests that follow.
        SetDesktopBackgroundService(nullptr);
        qunsetenv("GSETTINGS_BACKEND");
        SetScreenSizeOverride(QSize());
    }

    ChangeResult Change(const TWP_UnitPtr& record) {
        // The spy is attached before ChangeWPCur so that a changeFinished emitted during the call
        // is still caught. The signal's first argument is the record's key and its second is the
        // ChangeResult.
        QSignalSpy finished(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
        ChangeWPCur(record);
        EXPECT_TRUE(finished.wait(30000));
        EXPECT_EQ(finished.at(0).at(0).toString(), WallpaperKey(*record));
        return finished.at(0).at(1).value<ChangeResult>();
    }
    QString CurWP() const { return ReadIniValue(ConfigFile(), "Main", "CurWP", ""); }
    QString ShownFile() const {
        // Reads picture-uri as GVariant text and strips the quotes, then turns the file URI into a
        // local path. The result is empty when the value is not a quoted string.
        const auto uri =
            platform::GVariantUnquote(test::Gsettings({"get", kSchema, "picture-uri"}));
        return uri ? QUrl(*uri).toLocalFile() : QString();
    }
    int Notices(uint32_t msg, int id) const {
        // Waits until pending suite sends are done, then counts log lines of the form "<msg> <id>
        // 0 sent". So it counts how many times that notice reached the window for that record.
        EXPECT_TRUE(test::WaitForSuiteSends());
        return static_cast<int>(
            service_->lines().count(QStringLiteral("%1 %2 0 sent").arg(msg).arg(id)));
    }

    std::unique_ptr<server::CatalogueServer> server_;
    std::unique_ptr<test::FakeSuiteWindow> service_;
    TWP_List list_;
};

// The automatic change sets one wallpaper after another: the picture cache
// stays within its budget, while the picture the desktop shows, however long
// ago it was set, and the wallpapers the user saved stay.
TEST_F(ChangeWpTest, WallpaperAfterWallpaperStaysWithinThePictureBudget) {
    using namespace std::chrono_literals;
    platform::CacheBudget& pictures = platform::PictureCache();
    // The cache budget belongs to an object that outlives the test, so it is saved here and
    // restored at the end.
    const qint64 saved = pictures.budget();
    // A file the user saved, outside the cache; the final check requires its 512 KiB to be
    // untouched.
    const QString mine = TempRoot() + "1001.jpg"; // saved by the user
    ASSERT_TRUE(test::WriteFile(mine, QByteArray(512 * 1024, 's')));
    const auto inCache = [] { return test::FolderBytes(PicCacheDir(), ThumbDir()); };

    ASSERT_EQ(Change(list_.Items(0)), ChangeResult::Applied);
    const qint64 copy = QFileInfo(WallpaperFile()).size();
    // Budget = the copy plus three times everything else in the cache after one change. For
    // example, a 2 MB cache with a 0.5 MB copy gives 3 × 1.5 + 0.5 = 5 MB. Six further changes
    // then cannot fit without eviction.
    const qint64 budget = 3 * (inCache() - copy) + copy;
    pictures.setBudget(budget);
    for (int i = 1; i < 7; ++i) {
        ASSERT_EQ(Change(list_.Items(i)), ChangeResult::Applied);
        // Eviction runs in the background, so the size is measured only once the cache is idle.
        ASSERT_TRUE(pictures.waitIdle(30s));
        EXPECT_LE(inCache(), budget) << i;
        EXPECT_EQ(ShownFile(), WallpaperFile());
    }
    // The desktop keeps its picture for a month while pictures are fetched.
    const QDateTime month = QDateTime::currentDateTimeUtc().addDays(-30);
    QFile shown(WallpaperFile());
    ASSERT_TRUE(shown.open(QIODevice::ReadWrite));
    ASSERT_TRUE(shown.setFileTime(month, QFileDevice::FileAccessTime) &&
                shown.setFileTime(month, QFileDevice::FileModificationTime));
    shown.close();
    for (int i = 7; i < 10; ++i) {
        const TWP_UnitPtr record = list_.Items(i);
        ASSERT_NE(record, nullptr);
        QString file;
        // Fetches each picture into the cache without applying it. This adds cache pressure while
        // the desktop keeps showing the backdated copy.
        ASSERT_TRUE(GetWPFile(*record, file, wfWallpaper));
        ASSERT_TRUE(pictures.waitIdle(30s));
    }
    EXPECT_LE(inCache(), budget);
    EXPECT_TRUE(QFile::exists(ShownFile()));
    EXPECT_EQ(QFileInfo(mine).size(), 512 * 1024);
    pictures.setBudget(saved);
}

TEST_F(ChangeWpTest, SetsTheWallpaperOnceAndAnnouncesIt) {
    const TWP_UnitPtr record = list_.Items(0);
    ASSERT_EQ(Change(record), ChangeResult::Applied);
    EXPECT_EQ(ShownFile(), WallpaperFile());
    EXPECT_TRUE(QFile::exists(WallpaperFile()));
    // Besides the URI, the backend sets the stretched option and writes the same URI to the
    // dark-style key.
    EXPECT_EQ(test::Gsettings({"get", kSchema, "picture-options"}), QStringLiteral("'stretched'"));
    EXPECT_EQ(test::Gsettings({"get", kSchema, "picture-uri-dark"}),
              test::Gsettings({"get", kSchema, "picture-uri"}));
    EXPECT_EQ(CurWP(), QString::number(record->id));
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, record->id), 1);
    EXPECT_EQ(Notices(suite::MSG_HISTORY_CHANGED, record->id), 1);
    EXPECT_TRUE(record->ReadIniExist(HisFile()));

    // Again: the desktop shows it and CurWP names it; nothing changes.
    const QString file = WallpaperFile();
    const QString uri = test::Gsettings({"get", kSchema, "picture-uri"});
    // A second change to the same record is recognised as shown. No new copy, no settings write
    // and no second notice follow.
    ASSERT_EQ(Change(record), ChangeResult::AlreadyShown);
    EXPECT_EQ(WallpaperFile(), file);
    EXPECT_EQ(test::Gsettings({"get", kSchema, "picture-uri"}), uri);
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, record->id), 1);

    // The user put another picture on the desktop: the same record applies again.
    test::Gsettings({"set", kSchema, "picture-uri", "'file:///usr/share/their-own.jpg'"});
    // The desktop now shows another file, so the same record counts as not shown and is applied
    // again, raising the notice count to two.
    ASSERT_EQ(Change(record), ChangeResult::Applied);
    EXPECT_EQ(ShownFile(), WallpaperFile());
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, record->id), 2);
}

TEST_F(ChangeWpTest, TwoWallpapersBothReachTheDesktop) {
    const TWP_UnitPtr first = list_.Items(0);
    const TWP_UnitPtr second = list_.Items(1);
    ASSERT_EQ(Change(first), ChangeResult::Applied);
    const QString firstUri = test::Gsettings({"get", kSchema, "picture-uri"});
    ASSERT_EQ(Change(second), ChangeResult::Applied);
    EXPECT_NE(test::Gsettings({"get", kSchema, "picture-uri"}), firstUri);
    EXPECT_EQ(ShownFile(), WallpaperFile());
    // Only one wallpaper* file remains: the copy for the first record is removed once the second
    // one is shown.
    EXPECT_EQ(QDir(PicCacheDir()).entryList({"wallpaper*"}, QDir::Files).size(), 1);
    EXPECT_EQ(CurWP(), QString::number(second->id));
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, second->id), 1);
}

// The same record set twice at once: the second call finds it shown.
TEST_F(ChangeWpTest, SameRecordTwiceAtOnceIsAppliedOnce) {
    const TWP_UnitPtr record = list_.Items(0);
    QSignalSpy finished(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    // Both calls are made before any result arrives, so they overlap. The loop collects both
    // changeFinished signals.
    ChangeWPCur(record);
    ChangeWPCur(record);
    while (finished.count() < 2 && finished.wait(30000)) {
    }
    ASSERT_EQ(finished.count(), 2);
    QList<ChangeResult> results{finished.at(0).at(1).value<ChangeResult>(),
                                finished.at(1).at(1).value<ChangeResult>()};
    // Completion order is not fixed, so the results are sorted. The expected list assumes Applied
    // sorts before AlreadyShown in the enum.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (QList<ChangeResult>{ChangeResult::Applied, ChangeResult::AlreadyShown}));
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, record->id), 1);
    EXPECT_EQ(ShownFile(), WallpaperFile());
    // Hidden .wallpaper* names are listed too, so no leftover temporary copy passes unnoticed.
    EXPECT_EQ(
        QDir(PicCacheDir()).entryList({"wallpaper*", ".wallpaper*"}, QDir::Files | QDir::Hidden),
        QStringList{QFileInfo(WallpaperFile()).fileName()});
}

// A restart while the desktop shows the second copy name: the record that
// CurWP names is recognised as shown; another record replaces that copy.
TEST_F(ChangeWpTest, EitherCopyNameIsOursAfterARestart) {
    const TWP_UnitPtr first = list_.Items(0);
    const TWP_UnitPtr second = list_.Items(1);
    ASSERT_EQ(Change(first), ChangeResult::Applied);
    ASSERT_EQ(Change(second), ChangeResult::Applied);
    // Two changes in a row alternate the copy name, so the desktop now shows wallpaper-1.jpg.
    ASSERT_EQ(ShownFile(), PicCacheDir() + "wallpaper-1.jpg");

    // Setting the cache paths again resets the next copy name to wallpaper.jpg, as a fresh run
    // would.
    SetCachePaths(home_.cacheHome() + "Zarvelo/"); // as a new run starts
    ASSERT_EQ(WallpaperFile(), PicCacheDir() + "wallpaper.jpg");
    // The desktop shows wallpaper-1.jpg and CurWP names this record, so it is found shown even
    // though WallpaperFile() points elsewhere.
    EXPECT_EQ(Change(second), ChangeResult::AlreadyShown);
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, second->id), 1);

    ASSERT_EQ(Change(first), ChangeResult::Applied);
    EXPECT_EQ(ShownFile(), PicCacheDir() + "wallpaper.jpg");
    EXPECT_EQ(QDir(PicCacheDir()).entryList({"wallpaper*"}, QDir::Files),
              QStringList{"wallpaper.jpg"});

    // A file of our name that the desktop does not show is not ours.
    test::Gsettings(
        {"set", kSchema, "picture-uri",
         "'" + QUrl::fromLocalFile(PicCacheDir() + "wallpaper-1.jpg").toString() + "'"});
    // CurWP still names this record, but the desktop points at a wallpaper-1.jpg that the previous
    // check showed is gone. So the record is applied again.
    EXPECT_EQ(Change(first), ChangeResult::Applied);
}

// Asking and telling the desktop runs on the workers; the GUI thread only
// records and announces.
TEST_F(ChangeWpTest, DesktopIsAskedAndToldOnTheWorker) {
    test::FakeDesktop::State desktop;
    // The fake desktop records each picture it is given and the thread each call ran on.
    SetDesktopBackgroundService(std::make_unique<test::FakeDesktop>(desktop));
    ASSERT_EQ(Change(list_.Items(0)), ChangeResult::Applied);
    ASSERT_EQ(Change(list_.Items(0)), ChangeResult::AlreadyShown);
    QSignalSpy applied(WallpaperEvents::instance(), &WallpaperEvents::fileApplied);
    SetPictureFileAsWallpaper(WallpaperFile());
    ASSERT_TRUE(applied.wait(20000));
    EXPECT_TRUE(applied.at(0).at(1).toBool());
    // Two applies: the first Change and the direct file set. The AlreadyShown change does not tell
    // the desktop anything.
    EXPECT_EQ(desktop.applied.size(), 2);
    ASSERT_FALSE(desktop.threads.isEmpty());
    for (const QThread* thread : desktop.threads) {
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
    }
}

TEST_F(ChangeWpTest, FailuresAreNotReportedAsSuccess) {
    // The desktop refuses: no CurWP, no wallpaper notice.
    test::FakeDesktop::State desktop;
    // The fake desktop refuses every picture it is handed.
    desktop.refuse = true;
    SetDesktopBackgroundService(std::make_unique<test::FakeDesktop>(desktop));
    const TWP_UnitPtr record = list_.Items(0);
    EXPECT_EQ(Change(record), ChangeResult::NotApplied);
    // The desktop was asked once and refused. The change reports NotApplied and records no CurWP.
    EXPECT_EQ(desktop.applied.size(), 1);
    EXPECT_TRUE(CurWP().isEmpty());
    EXPECT_EQ(Notices(suite::MSG_WALLPAPER_CHANGED, record->id), 0);

    // The picture cannot be downloaded: not recorded as history either.
    auto missing = std::make_shared<TWP_Unit>(*list_.Items(1));
    // A URL the server has no file for, so the download fails before the desktop is involved.
    missing->url = server_->baseUrl() + "/wallpapers/__85/no-such-picture.jpg";
    EXPECT_EQ(Change(missing), ChangeResult::NotObtained);
    EXPECT_FALSE(missing->ReadIniExist(HisFile()));
    EXPECT_EQ(Notices(suite::MSG_HISTORY_CHANGED, missing->id), 0);
    // The failed download never reaches the desktop, so its call count stays at the one refused
    // attempt.
    EXPECT_EQ(desktop.applied.size(), 1);
}

} // namespace
} // namespace zarvelo
