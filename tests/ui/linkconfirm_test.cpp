// The window of a zarvelo://wallpaper/<id> link, against the reference
// catalogue server and a fake service window: it names the wallpaper with
// its thumbnail, sends the id to the service only when the user presses
// "设为壁纸", and sets nothing on cancel or for an id the catalogue lacks.

#include "suite/suiteprotocol.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/ui/viewerservertest.h"
#include "ui/linkconfirm.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// Returns the first push button whose text matches exactly, mnemonic marker included, or nullptr
// when none does; the tests rely on that nullptr both to wait for a button to appear and to assert
// that one exists.
QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Joins every label's text with newlines, so one contains() check searches the whole window and a
// failed expectation can print everything the window says.
QString Texts(QWidget& window) {
    QStringList texts;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join('\n');
}

class LinkConfirmTest : public test::ViewerServerTest {
protected:
    void SetUp() override {
        ViewerServerTest::SetUp();
        // The catalogue server must be running before any test asks it for a record, so it starts
        // right after the base fixture is set up.
        StartServer();
        // The fake service window is found by its class name and title and logs each message it
        // gets to service.log under the test home; if it fails to start, the test stops here.
        service_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_Srv", "Zarvelo", home_.root() + "service.log", ""});
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override {
        // The fake service is released before the base fixture tears down its own state.
        service_.reset();
        ViewerServerTest::TearDown();
    }

    // A catalogue id and its record's name, from the server's recommended list.
    std::pair<qint32, QString> SomeWallpaper() {
        // Asks for the first three recommended records and takes the third; at() throws when the
        // list is shorter, so the test fails instead of reading past the end.
        const test::Reply reply =
            test::Fetch(server_->port(), "/api/wallpaper?start=0&count=3&recommend=1");
        const nlohmann::json document = reply.json();
        const nlohmann::json& record = document.at("list").at(2);
        // The record's "tag" field is the name the window is expected to show and speak.
        return {record["id"].get<qint32>(),
                QString::fromStdString(record["tag"].get<std::string>())};
    }

    std::unique_ptr<test::FakeSuiteWindow> service_;
};

TEST_F(LinkConfirmTest, NamesTheWallpaperAndSetsItOnlyWhenConfirmed) {
    const auto [id, name] = SomeWallpaper();
    TFrm_LinkConfirm window(id);
    QSignalSpy finished(&window, &TFrm_LinkConfirm::finished);
    window.show();
    QPushButton* set = Button(window, "设为壁纸(&S)");
    ASSERT_NE(set, nullptr);
    // The record is still being fetched, so the set button starts disabled and is enabled once the
    // lookup finishes, which the wait below allows up to 20 seconds for.
    EXPECT_FALSE(set->isEnabled()); // nothing to confirm before the record is known
    ASSERT_TRUE(QTest::qWaitFor([&] { return set->isEnabled(); }, 20000))
        << Texts(window).toStdString();
    EXPECT_TRUE(Texts(window).contains(name)) << Texts(window).toStdString();
    EXPECT_TRUE(Texts(window).contains(QStringLiteral("编号 %1").arg(id)));

    // The thumbnail arrives; screen readers hear the wallpaper's name.
    QLabel* thumb = nullptr;
    // There is no break, so if several labels match, the last one is used.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->accessibleName().startsWith(QStringLiteral("壁纸缩略图"))) {
            thumb = label;
        }
    }
    ASSERT_NE(thumb, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumb->pixmap().isNull(); }, 20000));
    EXPECT_EQ(thumb->accessibleName(), QStringLiteral("壁纸缩略图：") + name);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(set);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_TRUE(access->text(QAccessible::Name).startsWith(QStringLiteral("设为壁纸")));
    // A screenshot is saved only when ZV_SCREENSHOT_DIR is set, and the test result does not
    // depend on it.
    if (const QByteArray dir = qgetenv("ZV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(dir) + "/link-confirm.png");
    }
    // Showing and loading the window must send nothing to the service.
    EXPECT_TRUE(service_->lines().isEmpty());

    QTest::mouseClick(set, Qt::LeftButton);
    // wait() can return false when finished was already emitted during the click, so a recorded
    // emission is also accepted.
    ASSERT_TRUE(finished.wait(20000) || !finished.isEmpty());
    EXPECT_EQ(finished.first().first().toBool(), true);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(test::WaitForSuiteSends());
    // The one line expected in the service log has the form "<message> <id> 1 sent".
    EXPECT_EQ(service_->lines(),
              QStringList{QStringLiteral("%1 %2 1 sent").arg(suite::MSG_SET_WALLPAPER).arg(id)});
}

TEST_F(LinkConfirmTest, EscapeSetsNothing) {
    TFrm_LinkConfirm window(SomeWallpaper().first);
    QSignalSpy finished(&window, &TFrm_LinkConfirm::finished);
    window.show();
    QPushButton* set = Button(window, "设为壁纸(&S)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return set->isEnabled(); }, 20000));
    QTest::keyClick(&window, Qt::Key_Escape);
    // Escape ends the dialog at once, so finished must already have been emitted exactly once,
    // with no waiting.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toBool(), false);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(test::WaitForSuiteSends());
    EXPECT_TRUE(service_->lines().isEmpty());
}

TEST_F(LinkConfirmTest, AnIdTheCatalogueLacksIsSaidAndOnlyClosed) {
    // 2000000000 still fits in qint32 but is not an id the catalogue has.
    TFrm_LinkConfirm window(2000000000);
    QSignalSpy finished(&window, &TFrm_LinkConfirm::finished);
    window.show();
    // The close button only shows up after the failed lookup, so waiting for it is how the test
    // knows the lookup has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(window, "关闭(&C)") != nullptr; }, 20000));
    EXPECT_TRUE(Texts(window).contains(QStringLiteral("找不到编号为 2000000000 的壁纸")))
        << Texts(window).toStdString();
    // The set button still exists but stays disabled; it is dereferenced without a check, so a
    // missing button crashes the test.
    EXPECT_FALSE(Button(window, "设为壁纸(&S)")->isEnabled());
    QTest::mouseClick(Button(window, "关闭(&C)"), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toBool(), false);
    EXPECT_TRUE(service_->lines().isEmpty());
}

} // namespace
} // namespace zarvelo
