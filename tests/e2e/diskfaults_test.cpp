// The data folder or the picture cache cannot be written (read-only) or the
// disk is full while the user sets a wallpaper, marks a favourite and
// switches the automatic change in the real main window: nothing crashes,
// the failure is logged, nothing that existed is lost, and a wallpaper that
// could not be applied leaves the desktop as it was.
//
// Read-only: the folders' write permission is taken away; as root (whom
// permissions do not stop) the folders are made immutable instead. A full
// disk: the process's file size limit (RLIMIT_FSIZE, with SIGXFSZ ignored)
// makes every write past a few bytes fail as on a full disk, part-written.

#include "platform/paths.h"
#include "tests/e2e/windowe2e.h"
#include "tests/ui/uievents.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvelo::test {
namespace {

// Makes a folder and every folder below it read-only while it lives.
class ReadOnlyTree {
public:
    explicit ReadOnlyTree(const QString& root) {
        QStringList dirs{root};
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            dirs << it.next();
        }
        for (const QString& dir : dirs) {
            if (Set(dir, true)) {
                done_ << dir;
            }
        }
        const QString probe = root + QStringLiteral("/probe");
        QFile file(probe);
        working_ = done_.size() == dirs.size() && !file.open(QIODevice::WriteOnly);
        if (!working_) {
            QFile::remove(probe);
        }
    }
    ~ReadOnlyTree() {
        for (auto it = done_.crbegin(); it != done_.crend(); ++it) {
            Set(*it, false);
        }
    }
    ReadOnlyTree(const ReadOnlyTree&) = delete;
    ReadOnlyTree& operator=(const ReadOnlyTree&) = delete;
    // Whether writing into the folder is refused.
    [[nodiscard]] bool working() const { return working_; }

private:
    static bool Set(const QString& dir, bool readOnly) {
        const QByteArray path = QFile::encodeName(dir);
        if (::geteuid() != 0) {
            return ::chmod(path.constData(), readOnly ? 0555 : 0755) == 0;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QStringList done_;
    bool working_ = false;
};

// Every write of this process (and of the programs it starts) past `bytes`
// of a file fails with EFBIG while it lives.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
};

class DiskFaultTest : public WindowE2ETest {
protected:
    // Opens the window at a wallpaper and makes another one a favourite.
    void Prepare() {
        StartServer();
        Open();
        ASSERT_GT(List().Count(), 4);
        record_ = PlainRecord();
        favourite_ = PlainRecord(record_->Index() + 1);
        ASSERT_NE(favourite_, nullptr);
        ASSERT_TRUE(favourite_->SetIsFav(true));
        OpenViewer(record_);
        ASSERT_TRUE(WaitPicture(record_->Index(), wfView880));
    }
    // Sets the wallpaper on show; answers how it ended.
    ChangeResult SetWallpaper() {
        QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
        Click(page_->DDBtn_SetWP);
        if (!changed.wait(30000)) {
            ADD_FAILURE() << "the wallpaper change did not end";
            return ChangeResult::NotObtained;
        }
        return changed.at(0).at(1).value<ChangeResult>();
    }
    // Favourite, back to the list, the automatic change.
    void MoreWork() {
        Click(page_->DDBtn_Fav);
        Click(page_->DDBtn_Return);
        Click(window_->DDChk_AutoChange);
        (void)window_->grab();
    }
    TWP_UnitPtr record_;
    TWP_UnitPtr favourite_;
};

enum class Place { DataFolder, PictureCache };

void PrintTo(Place place, std::ostream* os) {
    *os << (place == Place::DataFolder ? "data folder" : "picture cache");
}

class ReadOnlyTest : public DiskFaultTest, public ::testing::WithParamInterface<Place> {};

TEST_P(ReadOnlyTest, NothingLostAndTheDesktopKeptOnFailure) {
    Prepare();
    if (HasFatalFailure()) {
        return;
    }
    const bool data = GetParam() == Place::DataFolder;
    const QByteArray favBefore = ReadFile(FavFile());
    const QByteArray configBefore = ReadFile(ConfigFile());
    const QString desktopBefore = DesktopPicture();
    ChangeResult result{};
    std::string log;
    {
        ReadOnlyTree readOnly(data ? DataDir() : home_.cacheHome() + QStringLiteral("Zarvelo"));
        if (!readOnly.working()) {
            GTEST_SKIP() << "no way to make a folder read-only here";
        }
        const StderrCapture capture;
        result = SetWallpaper();
        MoreWork();
        log = capture.text();
    }
    EXPECT_FALSE(log.empty()) << "the failure is logged";
    if (data) {
        EXPECT_EQ(ReadFile(FavFile()), favBefore);
        EXPECT_EQ(ReadFile(ConfigFile()), configBefore);
        EXPECT_NE(log.find("CurWP not written"), std::string::npos) << log;
        // The window shows what was stored.
        EXPECT_FALSE(favourite_->IsFav() && !favourite_->ReadIniExist(FavFile()));
        EXPECT_EQ(record_->IsFav(), record_->ReadIniExist(FavFile()));
        EXPECT_FALSE(window_->DDChk_AutoChange->Checked()) << "the switch was not stored";
    } else {
        EXPECT_EQ(result, ChangeResult::NotObtained);
        EXPECT_NE(log.find("could not be obtained"), std::string::npos) << log;
    }
    EXPECT_TRUE(favourite_->ReadIniExist(FavFile()));
    if (result != ChangeResult::Applied) {
        EXPECT_EQ(DesktopPicture(), desktopBefore);
    }
    EXPECT_EQ(BrokenPictures(PicCacheDir()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyTest,
                         ::testing::Values(Place::DataFolder, Place::PictureCache),
                         [](const auto& info) {
                             return info.param == Place::DataFolder ? "DataFolder" : "PictureCache";
                         });

TEST_F(DiskFaultTest, FullDiskLosesNothingAndKeepsTheDesktopPicture) {
    Prepare();
    if (HasFatalFailure()) {
        return;
    }
    // Two wallpapers applied in turn, so both pictures are in the cache and
    // the desktop shows the record's.
    const TWP_UnitPtr other = PlainRecord(favourite_->Index() + 1);
    ASSERT_NE(other, nullptr);
    OpenViewer(other);
    ASSERT_TRUE(WaitPicture(other->Index(), wfView880));
    ASSERT_EQ(SetWallpaper(), ChangeResult::Applied);
    OpenViewer(record_);
    ASSERT_EQ(SetWallpaper(), ChangeResult::Applied);
    const QByteArray favBefore = ReadFile(FavFile());
    const QByteArray hisBefore = ReadFile(HisFile());
    const QByteArray configBefore = ReadFile(ConfigFile());
    const QByteArray shownBefore = ReadFile(WallpaperFile());
    const QString desktopBefore = DesktopPicture();
    ASSERT_FALSE(shownBefore.isEmpty());

    // The other one again, on a full disk: its picture is cached, the desktop
    // copy cannot be written.
    OpenViewer(other);
    ChangeResult result{};
    std::string log;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->CategoryButtons().empty(); }, 30000));
    const int listsBefore = listsShown_;
    {
        const FullDisk full(64);
        const StderrCapture capture;
        result = SetWallpaper();
        MoreWork();
        // A list not seen yet: its pages cannot be kept in the web cache.
        Click(window_->CategoryButtons().front());
        EXPECT_TRUE(QTest::qWaitFor([&] { return listsShown_ > listsBefore; }, 30000));
        log = capture.text();
    }
    EXPECT_NE(result, ChangeResult::Applied);
    EXPECT_FALSE(log.empty()) << "the failure is logged";
    EXPECT_EQ(DesktopPicture(), desktopBefore);
    EXPECT_EQ(ReadFile(WallpaperFile()), shownBefore) << "the picture on the desktop is kept";
    EXPECT_EQ(ReadFile(FavFile()), favBefore);
    EXPECT_EQ(ReadFile(HisFile()), hisBefore);
    EXPECT_EQ(ReadFile(ConfigFile()), configBefore);
    EXPECT_EQ(CurWP(), WallpaperKey(*record_));
    EXPECT_EQ(BrokenPictures(PicCacheDir()).join(u' ').toStdString(), "");
    EXPECT_EQ(BrokenDocuments(WebCacheDir()).join(u' ').toStdString(), "");
    EXPECT_FALSE(window_->grab().isNull());
}

} // namespace
} // namespace zarvelo::test
