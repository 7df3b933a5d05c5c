// Applying picture files as the desktop background: the desktop copy's name
// and format, the previous copy removed, failures not taken for success.

#include "fakedesktop.h"
#include "imaging/pictype.h"
#include "platform/gsettings.h"
#include "platform/gsettingsbackground.h"
#include "platform/paths.h"
#include "platform/xfcebackground.h"
#include "standins.h"
#include "tests/support/testenv.h"
#include "wallpaper/cachesweep.h"
#include "wallpaper/changewp.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/guithread.h"
#include "wallpaper/screenlayout.h"
#include "wallpaper/wallpaperevents.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using test::FakeDesktop;

// A 1×1 GIF (Qt reads GIF but cannot write it).
const QByteArray kGif =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

class DesktopWallpaperTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        SetCachePaths(home_.cacheHome() + "Zarvelo/");
        // The tests below change desktop_ after this call (refuse, onSet, shown) and read back
        // applied and fileExisted, so they rely on the fake acting on this same fixture state.
        SetDesktopBackgroundService(std::make_unique<FakeDesktop>(desktop_));
    }
    // The service is global, so it is cleared here; otherwise a later test could reach a fake tied
    // to the desktop_ of a fixture that no longer exists.
    void TearDown() override { SetDesktopBackgroundService(nullptr); }

    // Writes a 64×48 single-colour picture under the home root; the file name and the format are
    // independent, so a PNG can sit under a .jpg name. EXPECT is used because ASSERT cannot be
    // used in a function that returns a value.
    QString Picture(const QString& name, const char* format, QColor color) {
        const QString file = home_.root() + name;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(file, format));
        return file;
    }
    // Every file in the picture cache folder, hidden ones included.
    QStringList CacheFiles() const {
        // Hidden files are included because apply copies can start with a dot (e.g.
        // ".wallpaper-x1Y2z3.jpg" in the sweep test); a leftover one would then break the
        // single-file checks.
        return QDir(PicCacheDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    FakeDesktop::State desktop_;
};

// The steps run in order and each depends on the copy left by the one before. A PNG or GIF source
// becomes a BMP whatever its extension. A JPEG stays .jpg, but step 3 gets "wallpaper-1.jpg"
// because the desktop already holds "wallpaper.jpg", and step 4 goes back to the first name. Data
// of no known type is copied as "wallpaper" with no extension.
TEST_F(DesktopWallpaperTest, CopyNamedByRealTypeAndFreshAtEveryApply) {
    ASSERT_TRUE(test::WriteFile(home_.root() + "anim.jpg", kGif)); // a GIF under a .jpg name
    ASSERT_TRUE(test::WriteFile(home_.root() + "notes", "not a picture at all"));
    struct Step {
        QString source;
        const char* copy;
        TPicType copyType;
    };
    const Step steps[] = {
        {Picture("a.jpg", "PNG", Qt::red), "wallpaper.bmp", ptBMP}, // PNG under a .jpg name
        {Picture("b.jpg", "JPG", Qt::green), "wallpaper.jpg", ptJPG},
        {Picture("c.jpeg", "JPG", Qt::blue), "wallpaper-1.jpg", ptJPG}, // the desktop holds .jpg
        {Picture("d.jpg", "JPG", Qt::white), "wallpaper.jpg", ptJPG},
        {home_.root() + "anim.jpg", "wallpaper.bmp", ptBMP},
        {home_.root() + "notes", "wallpaper", ptNone},
    };
    for (const Step& step : steps) {
        // The copy name is streamed so a failure points to its step.
        ASSERT_TRUE(SetDesktopWallpaper(step.source)) << step.copy;
        EXPECT_EQ(WallpaperFile(), PicCacheDir() + step.copy);
        EXPECT_EQ(desktop_.shown, WallpaperFile());
        EXPECT_TRUE(IsOwnWallpaperShown());
        // Exactly one file each time, so the previous step's copy has been deleted even when it
        // had another name or extension.
        EXPECT_EQ(CacheFiles(), QStringList{step.copy}) << "only the current copy is kept";
        EXPECT_EQ(GetPicType(WallpaperFile()), step.copyType) << step.copy;
        // JPEG and unknown copies must equal the source byte for byte. BMP copies are re-encoded,
        // so they are compared as decoded pixels after both are brought to RGB32.
        if (step.copyType != ptBMP) {
            EXPECT_EQ(test::ReadFile(WallpaperFile()), test::ReadFile(step.source));
        } else {
            const QImage copy(WallpaperFile());
            EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32),
                      QImage(step.source).convertToFormat(QImage::Format_RGB32))
                << "the converted copy holds the same picture";
        }
    }
    // One apply per step, and no two neighbours are equal. The names run bmp, jpg,
    // wallpaper-1.jpg, jpg, bmp, none, so the desktop never receives the value it already holds.
    ASSERT_EQ(desktop_.applied.size(), 6);
    for (qsizetype i = 1; i < desktop_.applied.size(); ++i) {
        EXPECT_NE(desktop_.applied[i], desktop_.applied[i - 1]) << "the desktop's value changes";
    }
}

TEST_F(DesktopWallpaperTest, RefusedOrMissingPictureIsNotSuccess) {
    ASSERT_TRUE(SetDesktopWallpaper(Picture("a.jpg", "JPG", Qt::red)));
    const QString before = WallpaperFile();

    // From here the fake rejects the change after it receives it. The return value must report
    // this rather than the successful copy.
    desktop_.refuse = true;
    EXPECT_FALSE(SetDesktopWallpaper(Picture("b.png", "PNG", Qt::green)));
    // The refusal happens after a real file was written and handed over, so this checks cleanup of
    // a written copy, not a copy that was never made.
    EXPECT_TRUE(desktop_.fileExisted) << "the desktop was given a written file";
    EXPECT_EQ(WallpaperFile(), before);
    // The old copy and WallpaperFile() survive; the refused BMP is deleted.
    EXPECT_EQ(CacheFiles(), QStringList{"wallpaper.jpg"}) << "the refused copy is removed";

    desktop_.refuse = false;
    EXPECT_FALSE(SetDesktopWallpaper(home_.root() + "missing.jpg"));
    // Still 2: the first success plus the refused attempt. A missing source is caught before the
    // desktop is called.
    EXPECT_EQ(desktop_.applied.size(), 2);

    // A damaged PNG cannot be converted: nothing reaches the desktop.
    ASSERT_TRUE(
        test::WriteFile(home_.root() + "broken.png", QByteArray::fromHex("89504e47") + "xx"));
    // Conversion fails before anything is written or applied, so both the apply count and the
    // cache stay as they were.
    EXPECT_FALSE(SetDesktopWallpaper(home_.root() + "broken.png"));
    EXPECT_EQ(desktop_.applied.size(), 2);
    EXPECT_EQ(CacheFiles(), QStringList{"wallpaper.jpg"});
}

TEST_F(DesktopWallpaperTest, ApplyWhileAnotherRunsIsDropped) {
    const QString second = Picture("b.jpg", "JPG", Qt::green);
    std::optional<bool> inner;
    // The hook runs while the outer apply is in progress. It clears itself first so only one
    // nested call is made.
    desktop_.onSet = [&] {
        desktop_.onSet = nullptr;
        inner = SetDesktopWallpaper(second);
    };
    EXPECT_TRUE(SetDesktopWallpaper(Picture("a.png", "PNG", Qt::red)));
    // The nested apply returns false, and neither its desktop change nor its copy appears. Only
    // the outer PNG's BMP remains.
    EXPECT_EQ(inner, false);
    EXPECT_EQ(desktop_.applied.size(), 1);
    EXPECT_EQ(CacheFiles(), QStringList{"wallpaper.bmp"});
}

TEST_F(DesktopWallpaperTest, OtherPictureOnTheDesktopIsNotOurs) {
    ASSERT_TRUE(SetDesktopWallpaper(Picture("a.jpg", "JPG", Qt::red)));
    // A path that is not our copy on the desktop: ownership is judged by what the desktop shows,
    // not by what was last applied.
    desktop_.shown = home_.root() + "their own.jpg";
    EXPECT_FALSE(IsOwnWallpaperShown());
    // GetDesktopWallpaper passes the desktop's value through unchanged.
    EXPECT_EQ(GetDesktopWallpaper(), desktop_.shown);
}

TEST_F(DesktopWallpaperTest, OwnPictureFileConvertedOffTheGuiThread) {
    // SetPictureFileAsWallpaper returns nothing. The result arrives as fileApplied(source path,
    // success), so the spy records each emission in order.
    QSignalSpy applied(WallpaperEvents::instance(), &WallpaperEvents::fileApplied);
    const QString png = Picture("mine.png", "PNG", Qt::yellow);
    SetPictureFileAsWallpaper(png);
    // wait() runs the event loop for up to 20 s until the signal comes.
    ASSERT_TRUE(applied.wait(20000));
    EXPECT_EQ(applied.at(0).at(0).toString(), png);
    EXPECT_TRUE(applied.at(0).at(1).toBool());
    EXPECT_EQ(WallpaperFile(), PicCacheDir() + "wallpaper.bmp");
    EXPECT_EQ(desktop_.shown, WallpaperFile());

    desktop_.refuse = true;
    SetPictureFileAsWallpaper(Picture("other.jpg", "JPG", Qt::red));
    ASSERT_TRUE(applied.wait(20000));
    // The second emission carries false for the refused apply, and the PNG's BMP stays current.
    EXPECT_FALSE(applied.at(1).at(1).toBool());
    EXPECT_EQ(WallpaperFile(), PicCacheDir() + "wallpaper.bmp");
}

// Leftovers of interrupted downloads and applies go when the cache folder is
// opened, once older than a day; everything else stays, also old files whose
// names merely look like temporary ones.
TEST_F(DesktopWallpaperTest, StaleTemporaryFilesGoWhenTheCacheIsOpened) {
    // Called before ThumbDir() and WebCacheDir() are used to build the file paths below.
    InitDataPaths();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The table shows the rule: only names with a ".zvpart-" suffix, or starting with
    // ".wallpaper-", are removed, and only past 24 hours (25 h removed, 23 h kept; 30 h removed, 1
    // h kept). The same suffix without "zvpart-" stays even at 400 hours.
    const struct {
        QString file;
        qint64 ageHours;
        bool removed;
    } cases[] = {
        {PicCacheDir() + "host/wallpapers/1920_1080_85/abc.jpg.zvpart-a1B2c3", 25, true},
        {PicCacheDir() + "host/wallpapers/1920_1080_85/abc.jpg.zvpart-Zz9Yy8", 23, false},
        {PicCacheDir() + "host/wallpapers/1920_1080_85/abc.jpg", 400, false},
        {PicCacheDir() + "host/wallpapers/1920_1080_85/abc.jpg.a1B2c3", 400, false},
        {PicCacheDir() + "thesis.backup", 400, false},
        {PicCacheDir() + "sub/data.sqlite", 400, false},
        {ThumbDir() + "7/77_205_115.jpg.zvpart-QwErTy", 48, true},
        {ThumbDir() + "7/77_205_115.jpg", 48, false},
        {PicCacheDir() + ".wallpaper-x1Y2z3.jpg", 30, true},
        {PicCacheDir() + ".wallpaper-x1Y2z3", 30, true},
        {PicCacheDir() + ".wallpaper-abcdef.bmp", 1, false},
        {PicCacheDir() + "wallpaper.jpg", 900, false},
        {PicCacheDir() + "vexa77/p77.jpg_1920_1080", 900, false},
        {PicCacheDir() + "short.abc12", 900, false},
        {WebCacheDir() + "0A1B2C3D.zvpart-k9J8h7", 72, true},
        {WebCacheDir() + "0A1B2C3D.k9J8h7", 72, false},
        {WebCacheDir() + "0A1B2C3D", 72, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(test::WriteFile(c.file, "x"));
        QFile file(c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The modification time is set back by ageHours × 3600 s, e.g. 25 → 90000 s before now.
        // The sweep judges age by this value, not by creation.
        ASSERT_TRUE(
            file.setFileTime(now.addSecs(-c.ageHours * 3600), QFileDevice::FileModificationTime));
    }
    SweepCacheFolders();
    // The test waits for the worker pool so any sweep work queued there has finished before
    // existence is checked.
    WallpaperWorkers().waitForDone();
    for (const auto& c : cases) {
        EXPECT_EQ(QFile::exists(c.file), !c.removed) << c.file.toStdString();
    }
}

// Two JPEG wallpapers one after the other through the real gsettings: the
// value GNOME holds changes at each apply, so its listeners reload.
TEST_F(DesktopWallpaperTest, GnomeValueChangesAtEveryApply) {
    // The keyfile backend makes GSettings store values in a file instead of a running session's
    // database, so the gsettings tool run below sees the same value.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    SetDesktopBackgroundService(platform::MakeGnomeBackground());
    QStringList held;
    for (const QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        ASSERT_TRUE(SetDesktopWallpaper(Picture("p.jpg", "JPG", color)));
        QProcess get;
        get.start("gsettings", {"get", "org.gnome.desktop.background", "picture-uri"});
        get.waitForFinished();
        const auto uri = platform::GVariantUnquote(QString::fromUtf8(get.readAllStandardOutput()));
        ASSERT_TRUE(uri.has_value());
        EXPECT_EQ(QUrl(*uri).toLocalFile(), WallpaperFile());
        // The && short-circuits on the first round, so back() is never read on an empty list.
        // Later rounds require a URI different from the previous one.
        EXPECT_FALSE(held.contains(*uri) && held.back() == *uri);
        held << *uri;
    }
    EXPECT_NE(held[0], held[1]);
    EXPECT_NE(held[1], held[2]);
    qunsetenv("GSETTINGS_BACKEND");
}

// Two screens of different sizes side by side, the second lower than the
// first; in physical pixels.
const std::vector<ScreenArea> kTwoScreens{{"eDP-1", QRect(0, 0, 1920, 1080), QPoint(0, 0)},
                                          {"HDMI-1", QRect(1920, 0, 1280, 1024), QPoint(1920, 0)}};

// GNOME shows one picture: it spans both screens, the wallpaper stretched
// onto each screen's place and black below the shorter one.
TEST_F(DesktopWallpaperTest, GnomeGetsOnePictureSpanningTheScreens) {
    qputenv("GSETTINGS_BACKEND", "keyfile");
    SetDesktopBackgroundService(platform::MakeGnomeBackground());
    for (const QColor color : {QColor(Qt::red), QColor(Qt::green)}) {
        ASSERT_TRUE(SetDesktopWallpaperOnScreens(Picture("p.png", "PNG", color), kTwoScreens));
        EXPECT_EQ(test::Gsettings({"get", "org.gnome.desktop.background", "picture-options"}),
                  QStringLiteral("'spanned'"));
        EXPECT_EQ(GetDesktopWallpaper(), WallpaperFile());
        const QImage shown(WallpaperFile());
        // The spanned picture covers the bounding box of both screens: 3200×1080.
        EXPECT_EQ(shown.size(), QSize(3200, 1080));
        // (100,1070) lies in eDP-1 (height 1080). (3000,1000) lies in HDMI-1 (x 1920–3199, y <
        // 1024). (3000,1070) is below HDMI-1's 1024 rows, so it must be black fill.
        EXPECT_EQ(shown.pixelColor(100, 1070), color);
        EXPECT_EQ(shown.pixelColor(3000, 1000), color);
        EXPECT_EQ(shown.pixelColor(3000, 1070), QColor(Qt::black));
    }
    // Two applies leave one file, so the first spanned copy was removed.
    EXPECT_EQ(CacheFiles().size(), 1);
    qunsetenv("GSETTINGS_BACKEND");
}

// XFCE shows a picture per monitor: each monitor's backdrops get that
// monitor's own copy at its size; the copies of the apply before are gone.
TEST_F(DesktopWallpaperTest, XfceMonitorsGetTheirOwnCopy) {
    // xfconf-query is served by kXfconfStandIn, which keeps each property in a file under
    // StateDir(). "props" lists the properties that exist, so only these three backdrops are
    // found.
    test::StandIns tools;
    tools.Add("xfconf-query", test::kXfconfStandIn);
    ASSERT_TRUE(test::WriteFile(tools.StateDir() + "/props",
                                "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
                                "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"));
    SetDesktopBackgroundService(std::make_unique<platform::XfceBackground>());
    // Maps a property path to its state file, slashes to underscores with an "xf" prefix, e.g.
    // monitoreDP-1 workspace0 → "xf_backdrop_screen0_monitoreDP-1_workspace0_last-image". Returns
    // empty if the file is absent.
    const auto property = [&](const char* monitor, int workspace) {
        QFile file(tools.StateDir() +
                   QStringLiteral("/xf_backdrop_screen0_monitor%1_workspace%2_last-image")
                       .arg(monitor)
                       .arg(workspace));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    };
    // The second round checks that the first round's two copies were replaced, not added to.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(SetDesktopWallpaperOnScreens(Picture("p.jpg", "JPG", Qt::blue), kTwoScreens));
        // Every workspace of a monitor gets that monitor's copy. WallpaperFile() is the first
        // screen's copy, sized 1920×1080.
        EXPECT_EQ(property("eDP-1", 0), WallpaperFile());
        EXPECT_EQ(property("eDP-1", 1), WallpaperFile());
        EXPECT_EQ(QImage(property("eDP-1", 0)).size(), QSize(1920, 1080));
        // HDMI-1 has a separate file at its own size, 1280×1024.
        const QString second = property("HDMI-1", 0);
        EXPECT_NE(second, WallpaperFile());
        EXPECT_EQ(QImage(second).size(), QSize(1280, 1024));
        EXPECT_EQ(CacheFiles().size(), 2) << CacheFiles().join(' ').toStdString();
        EXPECT_TRUE(IsOwnWallpaperShown());
    }
    // A screen removed: every monitor shows the one copy, the other copy goes.
    ASSERT_TRUE(
        SetDesktopWallpaperOnScreens(Picture("p.jpg", "JPG", Qt::blue), {kTwoScreens.front()}));
    // HDMI-1 is still listed in props, so it receives the single remaining copy. The cache keeps
    // only that copy.
    EXPECT_EQ(property("HDMI-1", 0), WallpaperFile());
    EXPECT_EQ(CacheFiles(), QStringList{QFileInfo(WallpaperFile()).fileName()});
}

// Each screen a picture of its own: each monitor's copy (XFCE) or its place
// of the spanned picture (GNOME) comes from its own file; a file that cannot
// be read changes nothing.
TEST_F(DesktopWallpaperTest, EachScreenItsOwnPicture) {
    const QString red = Picture("red.jpg", "JPG", Qt::red);
    const QString green = Picture("green.png", "PNG", Qt::green);
    // JPEG is lossy, so colours are matched loosely: the summed channel difference must be under
    // 40.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               40;
    };
    test::StandIns tools;
    tools.Add("xfconf-query", test::kXfconfStandIn);
    ASSERT_TRUE(test::WriteFile(tools.StateDir() + "/props",
                                "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"));
    SetDesktopBackgroundService(std::make_unique<platform::XfceBackground>());
    // Pictures pair with screens by position: red for eDP-1, green for HDMI-1.
    ASSERT_TRUE(SetDesktopWallpapersOnScreens({red, green}, kTwoScreens));
    const QString second =
        test::ReadFile(tools.StateDir() +
                       "/xf_backdrop_screen0_monitorHDMI-1_workspace0_last-image")
            .trimmed();
    EXPECT_TRUE(near(QImage(WallpaperFile()).pixelColor(10, 10), Qt::red));
    EXPECT_TRUE(near(QImage(second).pixelColor(10, 10), Qt::green));
    EXPECT_EQ(QImage(second).size(), QSize(1280, 1024));
    const QStringList before = CacheFiles();
    // One unreadable file fails the whole apply. The cache is unchanged, so the readable picture
    // was not applied on its own either.
    EXPECT_FALSE(SetDesktopWallpapersOnScreens({red, home_.root() + "gone.jpg"}, kTwoScreens));
    EXPECT_EQ(CacheFiles(), before);

    qputenv("GSETTINGS_BACKEND", "keyfile");
    SetDesktopBackgroundService(platform::MakeGnomeBackground());
    // The same pair on GNOME: x = 100 lies in eDP-1's place and x = 3000 in HDMI-1's place of the
    // spanned picture.
    ASSERT_TRUE(SetDesktopWallpapersOnScreens({red, green}, kTwoScreens));
    const QImage spanned(WallpaperFile());
    EXPECT_TRUE(near(spanned.pixelColor(100, 100), Qt::red));
    EXPECT_TRUE(near(spanned.pixelColor(3000, 100), Qt::green));
    qunsetenv("GSETTINGS_BACKEND");
}

TEST(SpannedPicture, LimitsAndEmptyInput) {
    QImage source(8, 8, QImage::Format_RGB32);
    source.fill(Qt::white);
    // A null image or an empty screen list gives a null result.
    EXPECT_TRUE(ComposeSpanned(QImage(), kTwoScreens).isNull());
    EXPECT_TRUE(ComposeSpanned(source, {}).isNull());
    // Screens set kMaxSpanSide apart would need a width of kMaxSpanSide + 100, over the limit, so
    // the result is null.
    EXPECT_TRUE(ComposeSpanned(source, {{"a", QRect(0, 0, 100, 100), {}},
                                        {"b", QRect(kMaxSpanSide, 0, 100, 100), {}}})
                    .isNull());
    // A screen left of or above the origin.
    const QImage spanned = ComposeSpanned(
        source, {{"a", QRect(0, 0, 40, 30), {}}, {"b", QRect(-20, -10, 20, 10), {}}});
    // The bounding box runs from (-20,-10) to (40,30), giving 60×40; the negative origin is
    // shifted to (0,0).
    EXPECT_EQ(spanned.size(), QSize(60, 40));
    // (0,0) is screen b's top-left, so it is covered. (0,39) maps to (-20,29), below b and left of
    // a, so it is black fill.
    EXPECT_EQ(spanned.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(spanned.pixelColor(0, 39), QColor(Qt::black));
}

} // namespace
} // namespace zarvelo
