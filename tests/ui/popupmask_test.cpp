// Skinned pop-ups with clear edges on a real X server (Xvfb), with and
// without a real compositing manager (xcompmgr): without one their window
// mask cuts the clear parts away, so no black corners show; with one the mask
// is off and the translucent window shows the soft edges. The answer follows
// a compositing manager that starts or stops while the program runs.

#include "platform/compositing.h"
#include "platform/paths.h"
#include "tests/support/testenv.h"
#include "tests/support/xvfb.h"
#include "ui/frmhints.h"
#include "ui/skin/dduipopupmenu.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zarvelo {
namespace {

const QString kSkin = QStringLiteral(ZV_SKIN_DIR);

// A menu background with rounded, clear corners.
QPixmap RoundedBackground() {
    QPixmap picture(16, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 16, 24), 4, 4);
    return picture;
}

class PopupMaskTest : public test::TempHomeTest {
protected:
    // The application runs on the private X server (the test binary's other
    // tests need none).
    static void SetUpTestSuite() {
        x_ = std::make_unique<test::Xvfb>();
        if (x_->Display().isEmpty()) {
            return;
        }
        qputenv("DISPLAY", x_->Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() {
        app_.reset();
        x_.reset();
    }

    void SetUp() override {
        ASSERT_NE(app_, nullptr) << "no Xvfb";
        ASSERT_FALSE(QStandardPaths::findExecutable("xcompmgr").isEmpty()) << "no xcompmgr";
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
    }
    void TearDown() override {
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.kill();
            compositor_.waitForFinished();
        }
    }

    bool StartCompositor() {
        compositor_.start("xcompmgr", {});
        return compositor_.waitForStarted(10000) &&
               QTest::qWaitFor([] { return platform::ScreenComposited(); }, 10000);
    }
    bool StopCompositor() {
        compositor_.terminate();
        return compositor_.waitForFinished(10000) &&
               QTest::qWaitFor([] { return !platform::ScreenComposited(); }, 10000);
    }

    // Whether the window's mask leaves its corners out and keeps its middle.
    static bool CornersCut(const QWidget& w) {
        const QRegion mask = w.mask();
        return !mask.isEmpty() && !mask.contains(QPoint(0, 0)) &&
               !mask.contains(QPoint(w.width() - 1, w.height() - 1)) &&
               mask.contains(w.rect().center());
    }

    static inline int argc_ = 1;
    static inline char arg0_[] = "popupmask_test";
    static inline char* argv_[] = {arg0_, nullptr};
    static inline std::unique_ptr<test::Xvfb> x_;
    static inline std::unique_ptr<QApplication> app_;
    QProcess compositor_;
};

TEST_F(PopupMaskTest, MaskedWithoutACompositorClearWithOne) {
    ASSERT_FALSE(platform::ScreenComposited());
    QWidget owner;
    TDDUIPopupMenu menu(&owner);
    menu.ImgBkg = RoundedBackground();
    menu.ImgSplit = {5, 5, 11, 19};
    menu.AddItem(QStringLiteral("a"), QStringLiteral("一"), 0, mkNormal, -1);
    menu.AddItem(QStringLiteral("b"), QStringLiteral("二"), 0, mkNormal, -1);

    // No compositing manager: the bubble and the menu cut their corners.
    {
        TFrm_ZIR_Hints bubble(nullptr, kSkin);
        EXPECT_TRUE(CornersCut(bubble));
    }
    menu.Popup(QPoint(100, 100));
    EXPECT_TRUE(CornersCut(menu));
    menu.CloseMenu();

    // One starts: the translucent windows draw their edges themselves.
    ASSERT_TRUE(StartCompositor());
    {
        TFrm_ZIR_Hints bubble(nullptr, kSkin);
        EXPECT_TRUE(bubble.mask().isEmpty());
        EXPECT_TRUE(bubble.testAttribute(Qt::WA_TranslucentBackground));
    }
    menu.Popup(QPoint(100, 100));
    EXPECT_TRUE(menu.mask().isEmpty());
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    menu.CloseMenu();

    // It stops again: the next pop-up is masked.
    ASSERT_TRUE(StopCompositor());
    menu.Popup(QPoint(100, 100));
    EXPECT_TRUE(CornersCut(menu));
    menu.CloseMenu();
}

// An opaque, square background (the default skin's menus) needs no mask.
TEST_F(PopupMaskTest, OpaqueMenuIsNeverMasked) {
    QWidget owner;
    TDDUIPopupMenu menu(&owner);
    QPixmap opaque(16, 24);
    opaque.fill(Qt::white);
    menu.ImgBkg = opaque;
    menu.AddItem(QStringLiteral("a"), QStringLiteral("一"), 0, mkNormal, -1);
    menu.Popup(QPoint(100, 100));
    EXPECT_TRUE(menu.mask().isEmpty());
    menu.CloseMenu();
}

} // namespace
} // namespace zarvelo
