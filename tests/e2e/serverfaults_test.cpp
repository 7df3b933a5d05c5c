// The catalogue server fails during real work in the main window: list pages,
// thumbnails, the viewer picture or the wallpaper variant are cut off half-way
// (drop), answered 500, or answered late (slow). The window loads the list,
// opens the viewer and sets a wallpaper; nothing crashes or stalls, no cache
// keeps half a file, a list that failed says the server cannot be reached, the
// viewer keeps the picture it has, and a wallpaper that could not be fetched
// leaves the desktop as it was.

#include "platform/paths.h"
#include "tests/e2e/windowe2e.h"
#include "tests/ui/uievents.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/prevlistboxseam.h"
#include "ui/mainwindow/unreachablestate.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo::test {
namespace {

using Kind = server::FaultRule::Kind;

enum class Target { ListPages, Thumbnails, Viewer880, Wallpaper };

struct FaultCase {
    const char* name;
    Kind kind;
    Target target;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// The path prefixes of each target. The wallpaper variant is asked for in
// the size chosen for the screen, then in the other sizes the record offers.
std::vector<std::string> Prefixes(Target target) {
    switch (target) {
    case Target::ListPages:
        return {"/api/wallpaper"};
    case Target::Thumbnails:
        return {"/wallpapers/205_115_100/", "/wallpapers/79_58_100/"};
    case Target::Viewer880:
        return {"/wallpapers/880_510_70/"};
    case Target::Wallpaper:
        // Sized variants "W_H_85" (widths 1000 to 1999, 2500 to 2599 and
        // 3000 up; the thumbnails' sizes begin otherwise), a part left open
        // ("_H_85", "__85") and the original.
        return {"/wallpapers/1", "/wallpapers/25", "/wallpapers/3", "/wallpapers/_",
                "/wallpapers/origin/"};
    }
    return {};
}

class ServerFaultTest : public WindowE2ETest, public ::testing::WithParamInterface<FaultCase> {
protected:
    [[nodiscard]] TWP_PrevListBox* Box() const {
        return static_cast<TPrevListBoxSeam*>(window_->wpPrevLst)->Box();
    }
};

TEST_P(ServerFaultTest, WindowLoadsViewsAndAppliesWithoutHalfFilesOrStalls) {
    const FaultCase& c = GetParam();
    const bool fails = c.kind != Kind::Slow;
    server::ServerOptions o;
    o.slowMs = 1200;
    for (const std::string& prefix : Prefixes(c.target)) {
        o.faults.push_back({c.kind, prefix});
    }
    StartServer(o);
    const QString desktopBefore = DesktopPicture();
    const QString curBefore = CurWP();
    // The longest stall of the GUI thread while the window works (the
    // checks below block it themselves).
    GuiGaps gaps;
    qint64 stall = 0;
    Open(&gaps);

    if (c.target == Target::ListPages && fails) {
        // The empty-state item with its picture, no page.
        EXPECT_EQ(List().Count(), 0);
        EXPECT_EQ(Box()->Count(), 1);
        EXPECT_EQ(Box()->Pages(0), nullptr);
        EXPECT_FALSE(Box()->PicError().isNull());
        // Over it, the window says that the server cannot be reached.
        EXPECT_TRUE(window_->DDUnreachable->isVisible());
        stall = gaps.longestMs();
    } else {
        ASSERT_GT(List().Count(), 0);
        const TWP_UnitPtr record = PlainRecord();
        ASSERT_NE(record, nullptr);
        const int index = record->Index();
        QSignalSpy fetched(&page_->Pictures(), &TViewerPictures::fetched);
        const QString key = WallpaperKey(*record) + QLatin1Char('|');
        OpenViewer(record);
        if (c.target == Target::Viewer880 && fails) {
            // The viewer keeps the thumbnail it showed.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const QList<QVariant>& f : fetched) {
                        if (f.at(0).toString().startsWith(key) && f.at(1).toInt() == wfView880) {
                            return true;
                        }
                    }
                    return false;
                },
                30000));
            ASSERT_TRUE(WaitPicture(index, wfThumb205));
            EXPECT_FALSE(Shown(index, wfView880));
            EXPECT_FALSE(page_->ViewerPicture.isNull());
        } else {
            ASSERT_TRUE(WaitPicture(index, wfView880));
            // (A thumbnail that comes after the viewer picture is not shown.)
            EXPECT_FALSE(c.target == Target::Thumbnails && fails && Shown(index, wfThumb205));
        }

        QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
        Click(page_->DDBtn_SetWP);
        ASSERT_TRUE(changed.wait(30000));
        stall = gaps.longestMs();
        const auto result = changed.at(0).at(1).value<ChangeResult>();
        if (c.target == Target::Wallpaper && fails) {
            EXPECT_EQ(result, ChangeResult::NotObtained);
            EXPECT_EQ(DesktopPicture(), desktopBefore);
            EXPECT_EQ(CurWP(), curBefore);
        } else {
            EXPECT_EQ(result, ChangeResult::Applied);
            EXPECT_TRUE(DesktopPicture().contains(QUrl::fromLocalFile(WallpaperFile()).toString()))
                << DesktopPicture().toStdString();
            EXPECT_EQ(CurWP(), WallpaperKey(*record));
        }
    }

    EXPECT_EQ(BrokenPictures(PicCacheDir()), QStringList());
    EXPECT_EQ(BrokenDocuments(WebCacheDir()), QStringList());
    EXPECT_FALSE(window_->grab().isNull());
    EXPECT_LE(stall, kNotFrozenMs);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServerFaultTest,
    ::testing::Values(FaultCase{"ListDrop", Kind::Drop, Target::ListPages},
                      FaultCase{"List500", Kind::Error, Target::ListPages},
                      FaultCase{"ListSlow", Kind::Slow, Target::ListPages},
                      FaultCase{"ThumbDrop", Kind::Drop, Target::Thumbnails},
                      FaultCase{"Thumb500", Kind::Error, Target::Thumbnails},
                      FaultCase{"ThumbSlow", Kind::Slow, Target::Thumbnails},
                      FaultCase{"ViewerDrop", Kind::Drop, Target::Viewer880},
                      FaultCase{"Viewer500", Kind::Error, Target::Viewer880},
                      FaultCase{"ViewerSlow", Kind::Slow, Target::Viewer880},
                      FaultCase{"WallpaperDrop", Kind::Drop, Target::Wallpaper},
                      FaultCase{"Wallpaper500", Kind::Error, Target::Wallpaper},
                      FaultCase{"WallpaperSlow", Kind::Slow, Target::Wallpaper}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zarvelo::test
