// Test entry: a widgets application on a private X server (Xvfb) whose one
// screen holds two RandR monitors of different sizes side by side, as a
// desktop with two monitors shows them: "HEADLESS-1" 1920 × 1080 at (0, 0)
// and "HEADLESS-2" 1280 × 1024 at (1920, 0). The screen is 4000 × 1200, so
// tests may add a monitor right of them with xrandr on $DISPLAY. Listing the
// tests starts no server.

#include "tests/support/xvfb.h"

#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    std::unique_ptr<zarvelo::test::Xvfb> xvfb;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        // -noreset: the monitors last when xrandr, the server's first client,
        // disconnects.
        xvfb = std::make_unique<zarvelo::test::Xvfb>(QStringLiteral("4000x1200x24"),
                                                     QStringList{QStringLiteral("-noreset")});
        if (xvfb->Display().isEmpty()) {
            std::fprintf(stderr, "main_xscreens: Xvfb did not start\n");
            return 1;
        }
        for (const QStringList& monitor :
             {QStringList{"HEADLESS-1", "1920/508x1080/286+0+0", "screen"},
              QStringList{"HEADLESS-2", "1280/338x1024/271+1920+0", "none"}}) {
            if (QProcess::execute(QStringLiteral("xrandr"),
                                  QStringList{"-d", xvfb->Display(), "--setmonitor"} + monitor) !=
                0) {
                std::fprintf(stderr, "main_xscreens: xrandr failed (x11-xserver-utils)\n");
                return 1;
            }
        }
        qputenv("DISPLAY", xvfb->Display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
