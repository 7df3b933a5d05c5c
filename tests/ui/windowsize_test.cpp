// The main window at the sizes users give it, on a real X server (Xvfb,
// 1920 x 1080) under a real window manager (openbox), against the reference
// catalogue server, driven with the real pointer (xdotool): the lower right
// grip drags it from 900 x 667 to 1400 x 900, the maximise button maximises
// it, a double click on the caption band restores it. At each size the
// catalogue list shows more columns, no control overlaps another, and the
// next start brings back size, position and maximised state.
#include "tests/support/openbox.h"
#include "tests/support/xvfb.h"
#include "tests/ui/viewerservertest.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/prevlistboxseam.h"
#include "ui/mainwindow/viewerpage.h"
#include "ui/mainwindow/windowplacement.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zarvelo {
namespace {

// Runs a program to its end; its exit code.
int RunProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out != nullptr) {
        *out = p.readAllStandardOutput();
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The X server, its window manager and the application object for the run.
class XSession : public testing::Environment {
public:
    void SetUp() override {
        xvfb_ = std::make_unique<test::Xvfb>(QStringLiteral("1920x1080x24"));
        ASSERT_FALSE(xvfb_->Display().isEmpty()) << "no Xvfb";
        qputenv("DISPLAY", xvfb_->Display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        openbox_ = std::make_unique<test::Openbox>(QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(openbox_->Ready()) << openbox_->Failure().toStdString();
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        app_.reset();
        openbox_.reset();
        xvfb_.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "windowsize_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<test::Xvfb> xvfb_;
    std::unique_ptr<test::Openbox> openbox_;
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const kSession =
    testing::AddGlobalTestEnvironment(new XSession);

// Counts the mouse presses a widget gets.
struct PressCount : QObject {
    int& n;
    explicit PressCount(int& count) : n(count) {}
    bool eventFilter(QObject* /*watched*/, QEvent* e) override {
        n += e->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

struct Control {
    QString name;
    QRect rect; // in window coordinates
};

class WindowSizeTest : public test::ViewerServerTest {
protected:
    void SetUp() override {
        ViewerServerTest::SetUp();
        ASSERT_NE(qApp, nullptr);
        StartServer();
    }
    void TearDown() override {
        window_.reset();
        colors_.reset();
        ViewerServerTest::TearDown();
    }
    void Open() {
        colors_ = std::make_unique<TFrm_ZIR_Colors>();
        window_ = std::make_unique<TFrm_ZIR_List>(colors_.get());
        window_->ShowPlaced();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 10000));
        ASSERT_TRUE(WaitPagesInView());
    }
    void Close() {
        window_->close();
        window_.reset();
        colors_.reset();
    }
    [[nodiscard]] TWP_PrevListBox* Box() const {
        return static_cast<TPrevListBoxSeam*>(window_->wpPrevLst)->Box();
    }
    // Every page in view of the catalogue box has all its thumbnails.
    bool WaitPagesInView() {
        return QTest::qWaitFor([this] { return Box()->PagesInViewLoaded(); }, 20000);
    }
    // The small-cell columns the first page spans.
    [[nodiscard]] int Columns() const {
        std::vector<QRect> cells;
        const TWP_PrevPage* page = Box()->Pages(0);
        for (int c = 0; c < page->Count(); ++c) {
            cells.push_back(page->Items(c)->ItemRect());
        }
        return SpannedColumns(cells);
    }
    // The controls on show: every visible widget that is not the frame, one
    // of its grips, or a book, page or panel holding controls.
    [[nodiscard]] std::vector<Control> Controls() const {
        std::vector<Control> controls;
        std::function<void(QWidget*)> walk = [&](QWidget* parent) {
            for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!child->isVisible() || child->isWindow() ||
                    child->inherits("zarvelo::TDDUIForm") ||
                    child->objectName() == QLatin1String("FormGrip")) {
                    continue;
                }
                if (child->inherits("zarvelo::TDDuiBook") ||
                    child->inherits("zarvelo::TDDUIPage") ||
                    child->inherits("zarvelo::TDDUIPanel")) {
                    walk(child);
                    continue;
                }
                const QString name = child->objectName().isEmpty()
                                         ? QString::fromLatin1(child->metaObject()->className()) +
                                               QLatin1Char(' ') + child->accessibleName()
                                         : child->objectName();
                controls.push_back(
                    {name, QRect(child->mapTo(window_.get(), QPoint()), child->size())});
            }
        };
        walk(window_.get());
        return controls;
    }
    // minimum: the controls the page shows at least.
    void ExpectNoOverlap(const char* where, std::size_t minimum = 20) const {
        const std::vector<Control> controls = Controls();
        EXPECT_GE(controls.size(), minimum) << where;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(window_->rect().contains(controls[i].rect))
                << where << ": " << controls[i].name.toStdString() << " leaves the window";
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(controls[i].rect.intersects(controls[j].rect))
                    << where << ": " << controls[i].name.toStdString() << " overlaps "
                    << controls[j].name.toStdString();
            }
        }
    }
    static void Screenshot(QWidget* widget, const QString& name) {
        const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            widget->grab().save(dir + QLatin1Char('/') + name);
        }
    }
    // The real pointer, through the X server.
    static bool Pointer(const QStringList& args) {
        return RunProgram(QStringLiteral("xdotool"), args) == 0;
    }
    static QStringList At(QPoint global) {
        return {QStringLiteral("mousemove"), QString::number(global.x()),
                QString::number(global.y())};
    }
    // Presses at `from`, moves until the window manager has taken over the
    // drag (the widget under the pointer got the press and the window
    // follows), then to `to`, and releases.
    bool Drag(QPoint from, QPoint to, QWidget* pressed) {
        int presses = 0;
        PressCount count(presses);
        pressed->installEventFilter(&count);
        const QRect before = window_->geometry();
        bool ok = Pointer(At(from)) &&
                  Pointer({QStringLiteral("mousedown"), QStringLiteral("1")}) &&
                  QTest::qWaitFor([&] { return presses > 0; }, 5000);
        for (int step = 1; ok && step <= 10 && window_->geometry() == before; ++step) {
            const QPoint towards = from + (to - from) * step / 50;
            ok = Pointer(At(towards));
            (void)QTest::qWaitFor([&] { return window_->geometry() != before; }, 500);
        }
        ok = ok && Pointer(At(to));
        const bool released = Pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
        pressed->removeEventFilter(&count);
        return ok && released;
    }
    bool WaitSize(QSize size) {
        return QTest::qWaitFor([&] { return window_->size() == size; }, 10000);
    }

    std::unique_ptr<TFrm_ZIR_Colors> colors_;
    std::unique_ptr<TFrm_ZIR_List> window_;
};

TEST_F(WindowSizeTest, GrowsWithGripMaximiseAndComesBackAsItWas) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080));
    Open();
    // A first start: the smallest size, centred.
    ASSERT_EQ(window_->size(), QSize(900, 667));
    EXPECT_EQ(window_->geometry().center(), QRect(0, 0, 1920, 1080).center());
    EXPECT_EQ(Columns(), 4);
    ExpectNoOverlap("900 x 667");
    Screenshot(window_.get(), QStringLiteral("window-900x667.png"));

    // The caption band, dragged with the real pointer up to the left.
    const QPoint band = window_->mapToGlobal(QPoint(window_->width() / 2, 15));
    ASSERT_TRUE(Drag(band, band - (window_->pos() - QPoint(100, 40)), window_->DDFrm_Main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->pos() == QPoint(100, 40); }, 10000))
        << window_->x() << "," << window_->y();

    // The lower right grip, dragged with the real pointer.
    QWidget* grip = nullptr;
    for (QWidget* g : window_->findChildren<QWidget*>(QStringLiteral("FormGrip"))) {
        if (g->geometry().bottomRight() == window_->rect().bottomRight() && g->width() > 5) {
            grip = g;
        }
    }
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->cursor().shape(), Qt::SizeFDiagCursor);
    const QPoint from = grip->mapToGlobal(grip->rect().center());
    ASSERT_TRUE(Drag(from, from + QPoint(500, 233), grip));
    ASSERT_TRUE(WaitSize(QSize(1400, 900))) << window_->width() << " x " << window_->height();
    ASSERT_TRUE(WaitPagesInView());
    EXPECT_EQ(Columns(), 6);
    ExpectNoOverlap("1400 x 900");
    Screenshot(window_.get(), QStringLiteral("window-1400x900.png"));
    const QRect normal = window_->geometry();

    // The maximise button; then it reads "还原".
    TDDUIButton* maximise = window_->DDFrm_Main->MaxButton();
    ASSERT_TRUE(maximise->isVisible());
    EXPECT_EQ(maximise->accessibleName(), QStringLiteral("最大化"));
    ASSERT_TRUE(Pointer(At(maximise->mapToGlobal(maximise->rect().center())) +
                        QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isMaximized(); }, 10000));
    ASSERT_TRUE(WaitSize(QSize(1920, 1080)));
    ASSERT_TRUE(WaitPagesInView());
    EXPECT_EQ(maximise->accessibleName(), QStringLiteral("还原"));
    EXPECT_FALSE(grip->isVisible());
    EXPECT_EQ(Columns(), 8);
    ExpectNoOverlap("maximised");
    Screenshot(window_.get(), QStringLiteral("window-maximised.png"));

    // A click on a cell: the viewer page, its picture and strip grown with
    // the window.
    TViewerPage* viewer = window_->ViewerPage();
    const TWPInfo* cell = nullptr;
    for (int c = 0; cell == nullptr && c < Box()->Pages(0)->Count(); ++c) {
        const TWPInfo* candidate = Box()->Pages(0)->Items(c);
        if (candidate->WPU() != nullptr && candidate->WPU()->rtag.isEmpty()) {
            cell = candidate; // an album cell would open its album
        }
    }
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(Pointer(At(Box()->mapToGlobal(cell->ClientRect().center())) +
                        QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->ShownKind() == wfView880; }, 20000));
    EXPECT_GT(viewer->ViewerPicture.width(), 880);
    EXPECT_LE(viewer->ViewerPicture.width(), viewer->ViewerBoxWidth);
    EXPECT_LE(viewer->ViewerPicture.height(), viewer->ViewerBoxHeight);
    EXPECT_GT(viewer->StripItemSize().width(), TViewerPage::kStripItemWidth);
    ExpectNoOverlap("viewer page, maximised", 8);
    Screenshot(window_.get(), QStringLiteral("window-maximised-viewer.png"));
    // Restored on the viewer page: the picture is fitted again for the
    // smaller room, the strip shrinks; maximised again for what follows.
    const QSize grown = viewer->ViewerPicture.size();
    const QPoint restore = maximise->mapToGlobal(maximise->rect().center());
    ASSERT_TRUE(Pointer(At(restore) + QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitSize(normal.size()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return viewer->ViewerPicture.width() <= viewer->ViewerBoxWidth &&
                   viewer->ViewerPicture.height() <= viewer->ViewerBoxHeight &&
                   viewer->ViewerPicture.size() != grown;
        },
        10000));
    EXPECT_LT(viewer->StripItemSize().width(), 2 * TViewerPage::kStripItemWidth);
    ExpectNoOverlap("viewer page, 1400 x 900", 8);
    ASSERT_TRUE(Pointer(At(maximise->mapToGlobal(maximise->rect().center())) +
                        QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isMaximized(); }, 10000));
    viewer->DDBtn_ReturnClick();

    // The next start: maximised, and restoring gives the size and place of
    // before.
    Close();
    Open();
    ASSERT_TRUE(window_->isMaximized());
    ASSERT_TRUE(WaitSize(QSize(1920, 1080)));
    const QPoint caption = window_->mapToGlobal(QPoint(window_->width() / 2, 15));
    ASSERT_TRUE(
        Pointer(At(caption) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                                          QStringLiteral("2"), QStringLiteral("--delay"),
                                          QStringLiteral("80"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->isMaximized(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->geometry() == normal; }, 10000))
        << "normal " << normal.x() << "," << normal.y() << " now " << window_->x() << ","
        << window_->y() << " " << window_->width() << " x " << window_->height();
    EXPECT_EQ(Columns(), 6);

    // Closed at 1400 x 900: back so; a place off every screen now is
    // centred on the primary screen.
    Close();
    ASSERT_EQ(ReadWindowPlacement(DefaultWindowPlacementFile()), (TWindowPlacement{normal, false}));
    ASSERT_TRUE(WriteWindowPlacement(DefaultWindowPlacementFile(),
                                     {QRect(QPoint(2400, 300), normal.size()), false}));
    Open();
    EXPECT_FALSE(window_->isMaximized());
    ASSERT_TRUE(WaitSize(normal.size()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window_->geometry().center() == QRect(0, 0, 1920, 1080).center(); }, 10000));
}

} // namespace
} // namespace zarvelo
