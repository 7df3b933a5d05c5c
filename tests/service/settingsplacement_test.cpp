// Where the kvex_srv program's settings window opens, under a real window
// manager (openbox on a private X server): centred over the point the asking
// window names (the viewer's centre), inside the screen however far off the
// point lies, and centred on the screen when no point is named. The window's
// place is read from the X server as a desktop sees it.

#include "platform/paths.h"
#include "platform/suitebus.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/service/servicehome.h"
#include "tests/support/openbox.h"
#include "tests/support/testenv.h"
#include "tests/support/xvfb.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/catalogueserver.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace zarvelo {
namespace {

// The Xvfb screen size: it builds x_'s "1280x900x24" spec and bounds every placement check, so the
// NoPointNamed centre (640, 450) is exactly half of it.
constexpr QSize kScreen(1280, 900);

struct PlacementCase {
    const char* name;
    // No value means the message is posted with zero flags and a zero point, asking for no
    // particular place.
    std::optional<QPoint> over;
    // A negative x means the expected centre is worked out in the test from the window's own size,
    // as the screen's bottom-right corner less half the window.
    QPoint centre; // where the window's centre is expected
};

// Lets gtest print a case by its name when an assertion on it fails.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsPlacementTest : public test::TempHomeTest,
                              public ::testing::WithParamInterface<PlacementCase> {
protected:
    // Order matters: the data paths must be set before StartServiceHome writes Config.dat, and the
    // same DISPLAY/xcb environment goes to both Openbox and the service so both use the private X
    // server.
    void SetUp() override {
        ASSERT_FALSE(x_.Display().isEmpty()) << "no Xvfb";
        InitDataPaths();
        server_ = test::StartServiceHome(home_.root(), 4);
        ASSERT_NE(server_, nullptr);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", x_.Display());
        env_.insert("QT_QPA_PLATFORM", "xcb");
        windowManager_ = std::make_unique<test::Openbox>(env_);
        ASSERT_TRUE(windowManager_->Ready()) << windowManager_->Failure().toStdString();
        service_.setProcessEnvironment(env_);
        service_.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    // The service is killed and waited for before the window manager goes, so no running process
    // outlives its QProcess.
    void TearDown() override {
        if (service_.state() != QProcess::NotRunning) {
            service_.kill();
            service_.waitForFinished();
        }
        windowManager_.reset();
    }

    // The settings window's place on the screen, once it is mapped.
    std::optional<QRect> SettingsWindow() {
        // With --onlyvisible, only a mapped window whose title matches the anchored pattern is
        // found, so this yields nullopt until the window shows; --shell prints KEY=value lines.
        QProcess xdotool;
        xdotool.setProcessEnvironment(env_);
        xdotool.start("xdotool", {"search", "--onlyvisible", "--name", "^Zarvelo 设置$",
                                  "getwindowgeometry", "--shell"});
        // xdotool exits non-zero when no window matches; the 10 s bound keeps one poll from
        // hanging the wait loop.
        if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) {
            return std::nullopt;
        }
        // A default QRect has zero size, so missing WIDTH or HEIGHT lines leave it empty and give
        // nullopt. Each setter keeps the other edges, so the order of the lines does not matter.
        QRect r;
        for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> kv = line.split('=');
            // Skips the trailing empty line and any line without exactly one '='; other keys such
            // as WINDOW fall through the chain below.
            if (kv.size() != 2) {
                continue;
            }
            const int v = kv[1].toInt();
            if (kv[0] == "X") {
                r.moveLeft(v);
            } else if (kv[0] == "Y") {
                r.moveTop(v);
            } else if (kv[0] == "WIDTH") {
                r.setWidth(v);
            } else if (kv[0] == "HEIGHT") {
                r.setHeight(v);
            }
        }
        return r.isEmpty() ? std::nullopt : std::optional<QRect>(r);
    }

    // Declared first, so the X server is built before and destroyed after everything that uses it.
    test::Xvfb x_{QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height())};
    std::unique_ptr<server::CatalogueServer> server_;
    QProcessEnvironment env_;
    std::unique_ptr<test::Openbox> windowManager_;
    QProcess service_;
};

TEST_P(SettingsPlacementTest, OpensCentredOverTheAskingWindowInsideTheScreen) {
    const PlacementCase& c = GetParam();
    service_.start(ZV_KVEX_SRV_PATH, {});
    const QString srv = platform::SuiteText(suite::kClassService);
    const QString caption = platform::SuiteText(suite::kCaption);
    // The message can only be posted once the service's window exists on the suite bus.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return platform::TheSuiteBus().windowExists(srv, caption); }, 30000));
    ASSERT_TRUE(platform::TheSuiteBus().postMessage(
        srv, caption, suite::MSG_OPEN_SETTINGS_PAGE, c.over ? suite::kOpenOverPoint : 0,
        c.over ? suite::PackPoint(c.over->x(), c.over->y()) : 0));

    std::optional<QRect> placed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (placed = SettingsWindow()).has_value(); }, 30000))
        << "the settings window never showed";
    EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(*placed))
        << placed->x() << "," << placed->y() << " " << placed->width() << "x" << placed->height();
    // For a 600x400 window the expected centre is (1280-300, 900-200) = (980, 700).
    const QPoint expected = c.centre.x() >= 0 ? c.centre
                                              : QPoint(kScreen.width() - placed->width() / 2,
                                                       kScreen.height() - placed->height() / 2);
    // The tolerance of 2 absorbs rounding: QRect::center of an even width sits half a pixel left
    // of the true centre.
    EXPECT_LE((placed->center() - expected).manhattanLength(), 2)
        << placed->center().x() << "," << placed->center().y();
}

INSTANTIATE_TEST_SUITE_P(
    Points, SettingsPlacementTest,
    ::testing::Values(PlacementCase{"OverTheViewer", QPoint(900, 560), QPoint(900, 560)},
                      PlacementCase{"NoPointNamed", std::nullopt, QPoint(640, 450)},
                      // Past the bottom-right corner: in that corner, whole.
                      PlacementCase{"OffTheScreen", QPoint(5000, 4000), QPoint(-1, -1)}),
    [](const auto& info) { return std::string(info.param.name); });

// Screens left of or above the first one have negative coordinates.
TEST(OpenOverPoint, PointsKeepTheirSign) {
    // Extremes of both signs check that each coordinate keeps its full 32-bit value when packed
    // into one 64-bit word.
    for (const QPoint p : {QPoint(0, 0), QPoint(-1920, -5), QPoint(3840, -1),
                           QPoint(INT32_MIN, INT32_MAX), QPoint(INT32_MAX, INT32_MIN)}) {
        const int64_t packed = suite::PackPoint(p.x(), p.y());
        EXPECT_EQ(QPoint(suite::PointX(packed), suite::PointY(packed)), p) << p.x() << "," << p.y();
    }
}

} // namespace
} // namespace zarvelo
