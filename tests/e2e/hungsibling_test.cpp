// A sibling program that stops answering while the user works in the real
// main window: the window keeps painting and answering input, and once the
// sibling answers again every notice reaches it, in the order they were sent.

#include "platform/paths.h"
#include "platform/suitebus.h"
#include "suite/suitemessaging.h"
#include "tests/e2e/windowe2e.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/ui/uievents.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace zarvelo::test {
namespace {

class HungSiblingTest : public WindowE2ETest {};

TEST_F(HungSiblingTest, WindowKeepsAnsweringAndNoticesArriveInOrderOnceItAnswers) {
    StartServer();
    const QString log = ServiceLog();
    FakeSuiteWindow& service = *service_;
    Open();
    ASSERT_GT(List().Count(), 2);
    const TWP_UnitPtr record = PlainRecord();
    ASSERT_NE(record, nullptr);
    const int index = record->Index();
    OpenViewer(record);
    ASSERT_TRUE(WaitPicture(index, wfView880));
    ASSERT_TRUE(WaitForSuiteSends());
    QFile::remove(log);

    // The service stops: it holds every message sent to it.
    ::kill(pid_t(service.pid()), SIGSTOP);
    struct Resume {
        qint64 pid;
        ~Resume() { ::kill(pid_t(pid), SIGCONT); }
    } resume{service.pid()};
    GuiGaps gaps;
    gaps.start();
    QElapsedTimer hung;
    hung.start();

    // Set as wallpaper, mark as favourite, back to the list, switch the
    // automatic change on: each announces to the service.
    QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    Click(page_->DDBtn_SetWP);
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(changed.at(0).at(1).value<ChangeResult>(), ChangeResult::Applied);
    Click(page_->DDBtn_Fav);
    EXPECT_TRUE(record->IsFav());
    // Input is handled meanwhile: a key steps to the next wallpaper and back.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(window_->DDPg_Viewer, &right);
    EXPECT_EQ(page_->ViewerIndex, index + 1);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(window_->DDPg_Viewer, &left);
    EXPECT_EQ(page_->ViewerIndex, index);
    Click(page_->DDBtn_Return);
    EXPECT_EQ(window_->DDBk_Main->ActivePage(), window_->DDPg_WPList);
    Click(window_->DDChk_AutoChange);
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
    (void)window_->grab();

    // The service stays stopped for a few seconds while the window runs its
    // event loop: the length of the fault, during which nothing may stall.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hung.elapsed() >= 3000; }, 10000));
    EXPECT_GT(platform::TheSuiteBus().pendingSends(), 0) << "the notices wait for the service";
    EXPECT_TRUE(ReadLogLines(log).isEmpty());
    EXPECT_LE(gaps.longestMs(), kNotFrozenMs) << "over " << gaps.ticks() << " ticks";

    ::kill(pid_t(service.pid()), SIGCONT);
    ASSERT_TRUE(WaitForSuiteSends(30000));
    const QString id = QString::number(record->id);
    const QStringList expected{
        QStringLiteral("33270 %1 0 sent").arg(id), // history, when the picture arrived
        QStringLiteral("33268 %1 0 sent").arg(id), // wallpaper changed
        QStringLiteral("33269 %1 0 sent").arg(id), // favourite
        QStringLiteral("32868 0 0 sent"),          // settings
    };
    EXPECT_EQ(ReadLogLines(log).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

} // namespace
} // namespace zarvelo::test
