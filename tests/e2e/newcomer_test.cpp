// A newcomer's first minutes in the real main window against the reference
// catalogue server: the server is down at the start and comes back, so the
// window says it cannot reach it and then shows the list by itself; a
// wallpaper is set and one saved, and each says how it went; Return after a
// click on a top tab quits nothing.

#include "platform/paths.h"
#include "tests/e2e/windowe2e.h"
#include "tests/tools/servertestsupport.h"
#include "tests/ui/uievents.h"
#include "ui/mainwindow/unreachablestate.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo::test {
namespace {

// Stands in for the desktop's file manager, so saving opens nothing real.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

void PressReturn(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class NewcomerTest : public WindowE2ETest {
protected:
    void TearDown() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        WindowE2ETest::TearDown();
    }
    QStringList notices_;
};

TEST_F(NewcomerTest, ServerComesBackSetAndSaveSayHowTheyWentReturnDoesNotQuit) {
    FileManager files;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &files,
                                   QDBusConnection::ExportAllSlots));
    // The server's port, with nothing behind it yet.
    server::ServerOptions o;
    o.dataDir = home_.root() + QStringLiteral("server");
    o.count = 120;
    {
        auto probe = zarvelo::test::StartServer(o);
        ASSERT_NE(probe, nullptr);
        o.port = probe->port();
        UseServer(probe->baseUrl());
    }
    Open();
    QApplication::setActiveWindow(window_.get());
    QObject::connect(window_->DDNotice, &TDDUINotice::noticeShown,
                     [this](const QString& text, bool ok) {
                         notices_ << (ok ? QStringLiteral("+") : QStringLiteral("-")) + text;
                     });
    TUnreachableState* state = window_->DDUnreachable;
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(state->isVisible());
    EXPECT_GT(state->PlannedDelayMs(), 0);

    // The server starts: the list and the category bar come back unasked.
    server_ = std::make_unique<server::CatalogueServer>(o);
    ASSERT_TRUE(server_->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().Count() > 0 && !state->isVisible(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->CategoryButtons().empty(); }, 30000));

    // Set a wallpaper from the viewer page: the notice says it worked.
    const TWP_UnitPtr record = PlainRecord();
    ASSERT_NE(record, nullptr);
    OpenViewer(record);
    ASSERT_TRUE(WaitPicture(record->Index(), wfView880));
    QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    test::Click(page_->DDBtn_SetWP);
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(changed.at(0).at(1).value<ChangeResult>(), ChangeResult::Applied);
    EXPECT_TRUE(DesktopPicture().contains(QUrl::fromLocalFile(WallpaperFile()).toString()));
    EXPECT_EQ(notices_.last(), QStringLiteral("+壁纸设置成功"));
    EXPECT_TRUE(window_->DDNotice->isVisible());

    // Save it: into the pictures folder, shown in the file manager, said.
    QSignalSpy saved(WallpaperEvents::instance(), &WallpaperEvents::saveFinished);
    test::Click(page_->DDBtn_Save);
    ASSERT_TRUE(saved.wait(30000));
    const QString file = saved.at(0).at(0).toString();
    EXPECT_TRUE(saved.at(0).at(1).toBool());
    EXPECT_EQ(QFileInfo(file).absolutePath() + '/', PicturesDir() + QStringLiteral("Zarvelo/"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(notices_.last(), QStringLiteral("+壁纸已保存到 ") + file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.shown.isEmpty(); }, 10000));

    // Back to the lists; a tab click, then Return: nothing quits.
    test::Click(page_->DDBtn_Return);
    for (TDDUIButton* tab : {window_->DDBtn_Tab_User, window_->DDBtn_Tab_WP}) {
        test::Click(tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        PressReturn(focus);
        EXPECT_TRUE(window_->isVisible()) << focus->objectName().toStdString();
    }
}

} // namespace
} // namespace zarvelo::test

#include "newcomer_test.moc"
