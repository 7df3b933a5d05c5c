// The list box's workers against a catalogue-server process (so that only
// our own code runs under the thread sanitizer): a list replaced while its
// pictures are in flight drops them, and a box destroyed during a load leaves
// nothing behind.
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/programfolder.h"
#include "tests/support/testenv.h"
#include "tests/ui/listboxfixture.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvelo::test {
namespace {

class ThreadTest : public TempHomeTest {
protected:
    void SetUp() override {
        InitProgramPathsWithoutService(home_);
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
        const QString address = test::StartServerProgram(
            server_, QStringLiteral(ZV_CATALOGUE_SERVER),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
             home_.root() + QStringLiteral("server"), QStringLiteral("--pictures"), PictureFolder(),
             QStringLiteral("--fault"), QStringLiteral("slow:/wallpapers/"),
             QStringLiteral("--slow-ms"), QStringLiteral("100")});
        ASSERT_FALSE(address.isEmpty());
        ASSERT_TRUE(
            platform::IniFile(ConfigFile())
                .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"), address));
        list_ = std::make_shared<TWP_List>();
        box_ = std::make_unique<TWP_PrevListBox>();
        box_->SetWPList(list_);
        box_->resize(880, 506);
        box_->SetItemHeight(506);
    }
    void TearDown() override {
        box_.reset();
        server_.kill();
        server_.waitForFinished();
    }

    QProcess server_;
    std::shared_ptr<TWP_List> list_;
    std::unique_ptr<TWP_PrevListBox> box_;
};

TEST_F(ThreadTest, ReplacedListDropsThePicturesInFlight) {
    QSignalSpy ready(box_.get(), &TWP_PrevListBox::ListReady);
    box_->InitList(kCat10, QString());
    ASSERT_TRUE(ready.wait(30000));
    ASSERT_TRUE(box_->Pages(0)->Locked()) << "the first load is under way";
    box_->InitList(kCat7, QString());
    ASSERT_TRUE(ready.wait(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box_->Pages(0)->Locked(); }, 30000));
    const TWP_PrevPage* page = box_->Pages(0);
    ASSERT_EQ(page->Count(), 7);
    for (int i = 0; i < page->Count(); ++i) {
        const TWP_UnitPtr unit = page->Items(i)->WPU();
        ASSERT_NE(unit, nullptr) << "cell " << i;
        EXPECT_EQ(unit->category_id, kCat7) << "cell " << i;
        EXPECT_EQ(unit, list_->Items(i));
    }
}

TEST_F(ThreadTest, BoxDestroyedDuringALoadLeavesNothingBehind) {
    QSignalSpy ready(box_.get(), &TWP_PrevListBox::ListReady);
    box_->InitList(kCat250, QString());
    ASSERT_TRUE(ready.wait(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_->Loader().PeakRunning() > 0; }, 30000));
    box_.reset();
    // The list outlives the box; the prefetch that held it is done.
    EXPECT_EQ(list_.use_count(), 1);
    // Late results were dropped with the box: the queue holds nothing for it.
    QCoreApplication::sendPostedEvents();
}

} // namespace
} // namespace zarvelo::test
