// Obtaining the pictures of records: addresses and local names of every
// variant, the wallpaper size loop with failed sizes, history and favourite
// notices, saving.

#include "catalogue/wplist.h"
#include "platform/cachefolders.h"
#include "standins.h"
#include "suite/suiteprotocol.h"
#include "tests/support/fakedrives.h"
#include "tests/support/fakesuitewindow.h"
#include "wallpaper/cachesweep.h"
#include "wallpaper/guithread.h"
#include "wallpaper/savewp.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"
#include "wpfiletestenv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <mutex>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using test::WpFileTest;

TEST_F(WpFileTest, AddressesAndLocalNamesOfTheVariants) {
    ServePictures({"/wallpapers/205_115_100/abc.jpg", "/wallpapers/422_242_100/abc.jpg",
                   "/wallpapers/880_510_70/abc.jpg", "/wallpapers/79_58_100/abc.jpg",
                   "/wallpapers/__85/abc.jpg", "/partner/p77.jpg"});
    struct Case {
        const char* name;
        bool partner;
        const char* rtag;
        TWPFileKind kind;
        const char* requested; // GET path, or nullptr for no transfer
        const char* local;     // under ThumbDir
        bool result;
    };
    const Case cases[] = {
        {"thumb205", false, "", wfThumb205, "/wallpapers/205_115_100/abc.jpg", "7/77_205_115.jpg",
         true},
        {"thumb422", false, "", wfThumb422, "/wallpapers/422_242_100/abc.jpg", "7/77_422_242.jpg",
         true},
        {"view880", false, "", wfView880, "/wallpapers/880_510_70/abc.jpg", "7/77_880_510.jpg",
         true},
        {"thumb79 fetched 79x58, named 79_44", false, "", wfThumb79,
         "/wallpapers/79_58_100/abc.jpg", "7/77_79_44.jpg", true},
        {"thumb422 with rtag takes url", false, "x", wfThumb422, "/wallpapers/__85/abc.jpg",
         "7/77_422_242.jpg", true},
        {"partner thumb205", true, "", wfThumb205, nullptr, "vexa77/77_205_115", false},
        {"partner thumb422 with rtag", true, "x", wfThumb422, "/partner/p77.jpg",
         "vexa77/77_422_242.jpg", true},
        {"partner view880", true, "", wfView880, nullptr, "vexa77/77_880_510", false},
        {"partner thumb79", true, "", wfThumb79, nullptr, "vexa77/77_79_44", false},
    };
    for (const Case& c : cases) {
        server_.ClearRecords();
        QDir(ThumbDir()).removeRecursively();
        const auto record = c.partner ? Partner("") : Catalogue(1920, 1080);
        record->rtag = c.rtag;
        QString local;
        EXPECT_EQ(GetWPFile(*record, local, c.kind), c.result) << c.name;
        EXPECT_EQ(local, ThumbDir() + c.local) << c.name;
        const auto requests = server_.requests();
        if (c.requested == nullptr) {
            EXPECT_TRUE(requests.empty()) << c.name;
        } else {
            ASSERT_EQ(requests.size(), 1U) << c.name;
            EXPECT_EQ(requests[0].target, c.requested) << c.name;
        }
    }
    // A partner thumbnail that happens to be on disk is still not offered.
    const auto partner = Partner("");
    QString local;
    ASSERT_TRUE(test::WriteFile(ThumbDir() + "vexa77/77_205_115", "x"));
    EXPECT_FALSE(GetWPFile(*partner, local, wfThumb205));
    // Without url nothing happens and the local path stays.
    const auto bare = Catalogue(1920, 1080);
    bare->url.clear();
    local = "unchanged";
    EXPECT_FALSE(GetWPFile(*bare, local, wfWallpaper));
    EXPECT_EQ(local, QStringLiteral("unchanged"));
}

TEST_F(WpFileTest, AvatarListsUseTheAvatarAndOriginPictures) {
    ServePictures({"/wallpapers/158_158_100/abc.jpg", "/wallpapers/origin/abc.jpg"});
    TWP_List avatars;
    avatars.SetIsHead(true);
    const auto record = avatars.AddItem();
    record->id = 77;
    record->category_id = 7;
    record->url = server_.url("/wallpapers/__85/abc.jpg");
    const QString folder = PicCacheDir() + "127.0.0.1_" + QString::number(server_.port());
    QString local;
    EXPECT_TRUE(GetWPFile(*record, local, wfThumb205));
    EXPECT_EQ(local, folder + "/wallpapers/158_158_100/abc.jpg");
    EXPECT_FALSE(record->IsHead());
    EXPECT_TRUE(GetWPFile(*record, local, wfWallpaper));
    EXPECT_EQ(local, folder + "/wallpapers/origin/abc.jpg");
    EXPECT_TRUE(record->IsHead());
    EXPECT_FALSE(record->IsHis()) << "avatars are not history";
}

struct LoopCase {
    const char* name;
    bool partner;
    QSize picture;           // catalogue records
    const char* resolutions; // partner records (catalogue: filled from the picture)
    std::vector<std::string> available;
    std::vector<std::string> gets; // GET paths in order (each download is its own check)
    const char* got;               // the path obtained, nullptr for none
    const char* resolutionsAfter;  // nullptr: not checked
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class WallpaperLoopTest : public WpFileTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(WallpaperLoopTest, ChecksSizesUntilOneIsAvailable) {
    const LoopCase& c = GetParam();
    ServePictures(c.available);
    const auto record =
        c.partner ? Partner(c.resolutions) : Catalogue(c.picture.width(), c.picture.height());
    QString local;
    EXPECT_EQ(GetWPFile(*record, local, wfWallpaper), c.got != nullptr);
    std::vector<std::string> gets;
    for (const auto& r : server_.requests()) {
        EXPECT_EQ(r.method, "GET");
        gets.push_back(r.target);
    }
    EXPECT_EQ(gets, c.gets);
    if (c.got != nullptr) {
        const QString address = server_.url(QString::fromUtf8(c.got));
        EXPECT_EQ(local, PicCacheDir() + QUrl(address).host() + "_" +
                             QString::number(server_.port()) + QString::fromUtf8(c.got));
        EXPECT_TRUE(QFile::exists(local));
    }
    if (c.resolutionsAfter != nullptr) {
        EXPECT_EQ(record->resolutions(), QString::fromUtf8(c.resolutionsAfter));
    }
    // History only when the picture was obtained.
    EXPECT_EQ(record->IsHis(), c.got != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WallpaperLoopTest,
    ::testing::Values(
        LoopCase{"2560x1600 on 1920x1080",
                 false,
                 {2560, 1600},
                 "",
                 {"/wallpapers/1920_1080_85/abc.jpg"},
                 {"/wallpapers/1920_1080_85/abc.jpg"},
                 "/wallpapers/1920_1080_85/abc.jpg",
                 R"(["2560_1600","1024_768","1152_864","1280_768","1280_720","1280_960",)"
                 R"("1280_800","1280_1024","1366_768","1360_768","1440_900","1600_900",)"
                 R"("1680_1050","1920_1080","1920_1200"])"},
        LoopCase{"catalogue failed size is cut out, the next best tried",
                 false,
                 {2560, 1600},
                 "",
                 {"/wallpapers/1600_900_85/abc.jpg"},
                 {"/wallpapers/1920_1080_85/abc.jpg", "/wallpapers/1600_900_85/abc.jpg"},
                 "/wallpapers/1600_900_85/abc.jpg",
                 R"(["2560_1600","1024_768","1152_864","1280_768","1280_720","1280_960",)"
                 R"("1280_800","1280_1024","1366_768","1360_768","1440_900","1600_900",)"
                 R"("1680_1050","1920_1200"])"},
        LoopCase{"own size asked as __85",
                 false,
                 {1920, 1080},
                 "",
                 {"/wallpapers/__85/abc.jpg"},
                 {"/wallpapers/__85/abc.jpg"},
                 "/wallpapers/__85/abc.jpg",
                 nullptr},
        LoopCase{"catalogue nothing available: each size once",
                 false,
                 {1366, 768},
                 "",
                 {},
                 // 1366_768 is the picture's own size, asked as __85.
                 {"/wallpapers/__85/abc.jpg", "/wallpapers/1360_768_85/abc.jpg",
                  "/wallpapers/1280_720_85/abc.jpg", "/wallpapers/1280_768_85/abc.jpg",
                  "/wallpapers/1024_768_85/abc.jpg"},
                 nullptr,
                 "[]"},
        LoopCase{"unknown picture size tries the standard sizes",
                 false,
                 {0, 0},
                 "",
                 {"/wallpapers/1280_720_85/abc.jpg"},
                 {"/wallpapers/1920_1080_85/abc.jpg", "/wallpapers/1600_900_85/abc.jpg",
                  "/wallpapers/1366_768_85/abc.jpg", "/wallpapers/1360_768_85/abc.jpg",
                  "/wallpapers/1280_720_85/abc.jpg"},
                 "/wallpapers/1280_720_85/abc.jpg",
                 ""},
        LoopCase{"partner: first two sizes fail",
                 true,
                 {},
                 R"(["1920_1080","1600_900","1366_768","1280_720"])",
                 {"/partner/p77.jpg_1366_768"},
                 {"/partner/p77.jpg_1920_1080", "/partner/p77.jpg_1600_900",
                  "/partner/p77.jpg_1366_768"},
                 "/partner/p77.jpg_1366_768",
                 R"(["1366_768","1280_720"])"},
        LoopCase{"partner plain text size",
                 true,
                 {},
                 "1920_1080",
                 {"/partner/p77.jpg_1920_1080"},
                 {"/partner/p77.jpg_1920_1080"},
                 "/partner/p77.jpg_1920_1080",
                 nullptr},
        LoopCase{"partner one-entry JSON asks its size",
                 true,
                 {},
                 R"(["1600_900"])",
                 {},
                 {"/partner/p77.jpg_1600_900"},
                 nullptr,
                 nullptr},
        LoopCase{"partner without sizes asks nothing", true, {}, "", {}, {}, nullptr, ""}));

TEST_F(WpFileTest, CachedWallpaperIsNotFetchedAgain) {
    ServePictures({"/wallpapers/1920_1080_85/abc.jpg"});
    const auto record = Catalogue(2560, 1600);
    QString first;
    ASSERT_TRUE(GetWPFile(*record, first, wfWallpaper));
    server_.ClearRecords();
    QString second;
    EXPECT_TRUE(GetWPFile(*record, second, wfWallpaper));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(server_.requests().empty());
}

// Thumbnails of many records: the thumbnail cache stays within its budget,
// and the thumbnail shown again and again is among those kept.
TEST_F(WpFileTest, ThumbnailsStayWithinTheirBudgetLeastRecentlyUsedFirst) {
    server_.Get("/.*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(40 * 1024, 'j'), "image/jpeg");
    });
    platform::CacheBudget& thumbs = platform::ThumbnailCache();
    const qint64 saved = thumbs.budget();
    thumbs.setBudget(400 * 1024);
    const auto record = [this](int id) {
        auto r = Catalogue(1920, 1080);
        r->id = id;
        return r;
    };
    QString again;
    ASSERT_TRUE(GetWPFile(*record(1), again, wfThumb205));
    for (int id = 2; id <= 30; ++id) {
        QString file;
        ASSERT_TRUE(GetWPFile(*record(id), file, wfThumb205));
        ASSERT_TRUE(thumbs.waitIdle(std::chrono::seconds(30)));
        if (id % 3 == 0) {
            server_.ClearRecords();
            ASSERT_TRUE(GetWPFile(*record(1), again, wfThumb205));
            EXPECT_TRUE(server_.requests().empty());
        }
    }
    EXPECT_LE(test::FolderBytes(ThumbDir()), 400 * 1024);
    EXPECT_TRUE(QFile::exists(again));
    thumbs.setBudget(saved);
}

// A temp path in another user's folder, with a link planted where the
// picture cache would go: the start-up sweep and a download touch nothing of
// the user's behind the link, not even files whose names look temporary.
TEST_F(WpFileTest, AnotherUsersCacheFolderIsNeitherWrittenNorSwept) {
    const QString victim = home_.root() + "victim/";
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    for (const char* name : {"thesis.backup", "sub/data.sqlite"}) {
        ASSERT_TRUE(test::WriteFile(victim + name, "the user's own"));
        QFile file(victim + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QString shared = home_.root() + "shared/";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QFile::link(QDir::cleanPath(victim), shared + "wpcache"));
    if (::chown(QFile::encodeName(shared).constData(), 54321, 54321) != 0) {
        GTEST_SKIP() << "cannot give the folder to another user (not root?)";
    }
    ASSERT_TRUE(WriteIniValue(ConfigFile(), "Main", "TempPath", shared));
    InitSettings(std::make_shared<test::FakeDriveList>(
        QList<test::FakeDrive>{{QStringLiteral("/"), platform::DriveType::Fixed, 100}},
        QStringLiteral("/"), home_.cacheHome()));
    EXPECT_EQ(TempRoot(), home_.cacheHome() + "Zarvelo/");

    SweepCacheFolders();
    WallpaperWorkers().waitForDone();
    ServePictures({"/wallpapers/1920_1080_85/abc.jpg"});
    QString file;
    EXPECT_TRUE(GetWPFile(*Catalogue(2560, 1600), file, wfWallpaper));
    EXPECT_TRUE(file.startsWith(PicCacheDir()));
    FreeSettings();

    QStringList left;
    QDirIterator it(victim, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        left << QDir(victim).relativeFilePath(it.next());
    }
    left.sort();
    EXPECT_EQ(left, QStringList({"sub", "sub/data.sqlite", "thesis.backup"}));
}

TEST(SafeSegment, ServerValuesStayInTheirFolder) {
    EXPECT_EQ(SafeSegment(".."), QStringLiteral("_.."));
    EXPECT_EQ(SafeSegment("."), QStringLiteral("_."));
    EXPECT_EQ(SafeSegment(""), QStringLiteral("_"));
    EXPECT_EQ(SafeSegment("../../etc/x"), QStringLiteral(".._.._etc_x"));
    EXPECT_EQ(SafeSegment("a\\b\nc"), QStringLiteral("a_b_c"));
    EXPECT_EQ(SafeSegment("vexa77"), QStringLiteral("vexa77"));
}

TEST(SavedFileName, FromSourceIdAndExtension) {
    test::TempHome home;
    TWP_Unit r;
    r.id = 77;
    EXPECT_EQ(SavedFileName(r, "/c/pic.jpg"), QStringLiteral("77.jpg"));
    r.source = "vexa77";
    EXPECT_EQ(SavedFileName(r, "/c/pic.jpg"), QStringLiteral("vexa77_77.jpg"));
    r.source = "../up";
    EXPECT_EQ(SavedFileName(r, "/c/pic.png"), QStringLiteral(".._up_77.png"));
    r.source.clear();
    ASSERT_TRUE(test::WriteFile(home.root() + "noext", QByteArray::fromHex("ffd8ffe0")));
    EXPECT_EQ(SavedFileName(r, home.root() + "noext"), QStringLiteral("77.jpg"));
    ASSERT_TRUE(test::WriteFile(home.root() + "unknown", "plain text"));
    EXPECT_EQ(SavedFileName(r, home.root() + "unknown"), QStringLiteral("77"));
}

// --- notices to the suite ---------------------------------------------------

class NoticeTest : public WpFileTest {
protected:
    void SetUp() override {
        WpFileTest::SetUp();
        service_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_Srv", "Zarvelo", home_.root() + "srv.log", ""});
        ASSERT_TRUE(service_->start());
    }
    QStringList Lines() const {
        EXPECT_TRUE(test::WaitForSuiteSends());
        return service_->lines();
    }
    static QString Line(uint32_t msg, int id) {
        return QStringLiteral("%1 %2 0 sent").arg(msg).arg(id);
    }

    std::unique_ptr<test::FakeSuiteWindow> service_;
};

TEST_F(NoticeTest, HistoryAndFavouriteAnnounceOnlyChanges) {
    const auto r = Catalogue(1920, 1080);
    SetWPHistory(*r, false); // neither history nor favourite
    SetWPFavourite(*r, false);
    EXPECT_TRUE(Lines().isEmpty());

    ASSERT_TRUE(r->SetIsFav(true));
    SetWPHistory(*r, false); // a favourite outside the history
    EXPECT_FALSE(r->IsFav());
    EXPECT_EQ(Lines(), QStringList{Line(suite::MSG_HISTORY_CHANGED, 77)});

    SetWPFavourite(*r, true);
    SetWPFavourite(*r, true);
    EXPECT_TRUE(r->IsFav());
    EXPECT_TRUE(r->ReadIniExist(FavFile()));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.back(), Line(suite::MSG_FAVOURITE_CHANGED, 77));
}

// A record read back from a list file carries no flags: the record files
// decide, so removing it from the favourites or the history still happens.
TEST_F(NoticeTest, RecordWithoutFlagsActsOnTheRecordFiles) {
    const auto stored = Catalogue(1920, 1080);
    ASSERT_TRUE(stored->SetIsHis(true));
    ASSERT_TRUE(stored->SetIsFav(true));

    const auto readBack = Catalogue(1920, 1080);
    SetWPFavourite(*readBack, false);
    EXPECT_FALSE(readBack->ReadIniExist(FavFile()));
    SetWPHistory(*readBack, false);
    EXPECT_FALSE(readBack->ReadIniExist(HisFile()));
    EXPECT_EQ(Lines(), QStringList({Line(suite::MSG_FAVOURITE_CHANGED, 77),
                                    Line(suite::MSG_HISTORY_CHANGED, 77)}));
}

TEST_F(NoticeTest, WorkerHandsItsNoticeToTheGuiThread) {
    ServePictures({"/wallpapers/1920_1080_85/abc.jpg"});
    const auto r = Catalogue(2560, 1600);
    bool got = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QString local;
        got = GetWPFile(*r, local, wfWallpaper);
    }));
    QSignalSpy finished(worker.get(), &QThread::finished);
    worker->start();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(got);
    EXPECT_TRUE(r->ReadIniExist(HisFile()));
    EXPECT_EQ(Lines(), QStringList{Line(suite::MSG_HISTORY_CHANGED, 77)});
}

// --- saving -----------------------------------------------------------------

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
Q_SIGNALS:
    void itemsShown();
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) {
        shown << uris;
        Q_EMIT itemsShown();
    }
};

class SaveTest : public WpFileTest {
protected:
    void SetUp() override {
        WpFileTest::SetUp();
        auto bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &files_,
                                       QDBusConnection::ExportAllSlots));
        SetSaveFailedHandler([this](const QString& text) { messages_ << text; });
    }
    void TearDown() override {
        SetSaveFailedHandler(nullptr);
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/org/freedesktop/FileManager1");
        bus.unregisterService("org.freedesktop.FileManager1");
        WpFileTest::TearDown();
    }
    // Saves and waits for the end; the saved target.
    QString Save(const TWP_UnitPtr& r, bool expectSaved) {
        QSignalSpy done(WallpaperEvents::instance(), &WallpaperEvents::saveFinished);
        SaveWPFile(r);
        EXPECT_TRUE(done.wait(20000));
        EXPECT_EQ(done.at(0).at(1).toBool(), expectSaved);
        return done.at(0).at(0).toString();
    }
    FakeFileManager files_;
    QStringList messages_;
};

TEST_F(SaveTest, SavesIntoThePicturesFolderAndShowsIt) {
    ServePictures({"/wallpapers/1920_1080_85/abc.jpg", "/partner/p77.jpg_1920_1080"});
    const QString saved = Save(Partner(R"(["1920_1080","1280_720"])"), true);
    EXPECT_EQ(saved, SaveFolder() + "vexa77_77.jpg");
    EXPECT_EQ(test::ReadFile(saved), Jpeg());
    QSignalSpy shown(&files_, &FakeFileManager::itemsShown); // the call does not wait
    EXPECT_TRUE(!files_.shown.isEmpty() || shown.wait(5000));
    EXPECT_EQ(files_.shown, QStringList{QUrl::fromLocalFile(saved).toString(QUrl::FullyEncoded)});
    EXPECT_EQ(Save(Catalogue(2560, 1600), true), SaveFolder() + "77.jpg");
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(SaveTest, FailureMessageOnlyWhenTheCopyFails) {
    ServePictures({"/wallpapers/1920_1080_85/abc.jpg"});
    EXPECT_EQ(Save(Partner(""), false), QString()); // not obtained: no message
    EXPECT_TRUE(messages_.isEmpty());
    ASSERT_TRUE(QDir().mkpath(SaveFolder() + "77.jpg")); // a folder in the way
    EXPECT_EQ(Save(Catalogue(2560, 1600), false), SaveFolder() + "77.jpg");
    EXPECT_EQ(messages_, QStringList{QStringLiteral("壁纸保存失败！")});
}

// Saving as the very first action: the worker knows the primary screen (the
// offscreen platform's, 800 × 800) although nothing read it on the GUI thread
// before, so it asks for the size that covers the screen, not the original.
TEST_F(SaveTest, FirstActionUsesThePrimaryScreensSize) {
    SetScreenSizeOverride(QSize());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->size() * screen->devicePixelRatio(), QSize(800, 800));
    std::vector<std::string> asked;
    std::mutex askedLock;
    server_.Get("/.*", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard guard(askedLock);
            asked.push_back(req.path);
        }
        res.set_content(Jpeg().toStdString(), "image/jpeg");
    });
    EXPECT_EQ(Save(Catalogue(2560, 1600), true), SaveFolder() + "77.jpg");
    std::lock_guard guard(askedLock);
    EXPECT_EQ(asked, std::vector<std::string>{"/wallpapers/1280_1024_85/abc.jpg"});
}

} // namespace
} // namespace zarvelo

#include "wpfile_test.moc"
