// Several workers obtain the wallpaper of the same record at once while the
// GUI thread reads its sizes: `resolutions` is shared, and must stay guarded
// (run under ThreadSanitizer).

#include "fakedesktop.h"
#include "platform/guidispatch.h"
#include "wallpaper/changewp.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"
#include "wpfiletestenv.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <thread>

namespace zarvelo {
namespace {

class WpFileThreadTest : public test::WpFileTest {};

TEST_F(WpFileThreadTest, WorkersShareTheSizesOfOneRecord) {
    // The two sizes that fit the screen best fail, so every worker cuts sizes.
    ServePictures({"/wallpapers/1366_768_85/abc.jpg"});
    const auto record = Catalogue(2560, 1600);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            (void)record->resolutions().size();
        }
    });
    // The workers hand their notices to this thread: run its event loop until
    // every worker has reported its end.
    QEventLoop loop;
    int ended = 0;
    constexpr int kWorkers = 3;
    std::atomic<int> obtained{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back([&] {
            QString local;
            if (GetWPFile(*record, local, wfWallpaper)) {
                ++obtained;
            }
            platform::RunOnGuiThread([&] {
                if (++ended == kWorkers) {
                    loop.quit();
                }
            });
        });
    }
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ended, kWorkers);
    done.store(true);
    reader.join();
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_GE(obtained.load(), 1);
    EXPECT_FALSE(record->resolutions().contains("1920_1080"));
}

TEST_F(WpFileThreadTest, ConcurrentChangesFinishOneAfterTheOther) {
    ServePictures({"/wallpapers/1920_1080_85/abc.jpg"});
    test::FakeDesktop::State desktop;
    SetDesktopBackgroundService(std::make_unique<test::FakeDesktop>(desktop));
    const auto record = Catalogue(2560, 1600);
    QSignalSpy finished(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    for (int i = 0; i < 3; ++i) {
        ChangeWPCur(record);
    }
    while (finished.count() < 3 && finished.wait(30000)) {
    }
    ASSERT_EQ(finished.count(), 3);
    // The same record: the first check-and-apply shows it, the others find it.
    EXPECT_EQ(desktop.applied.size(), 1);
    EXPECT_EQ(desktop.shown, WallpaperFile());
    SetDesktopBackgroundService(nullptr);
}

} // namespace
} // namespace zarvelo
