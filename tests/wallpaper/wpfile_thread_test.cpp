// Several workers obtain the wallpaper of the same record at once while the
// GUI thread reads its sizes: `resolutions` is shared, and must stay guarded
// (run under ThreadSanitizer).

#include "fakedesktop.h"
#include "wallpaper/changewp.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"
#include "wpfiletestenv.h"

#include <QSignalSpy>
#include <QThread>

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
    std::vector<std::unique_ptr<QThread>> workers;
    std::atomic<int> obtained{0};
    for (int i = 0; i < 3; ++i) {
        workers.emplace_back(QThread::create([&] {
            QString local;
            if (GetWPFile(*record, local, wfWallpaper)) {
                ++obtained;
            }
        }));
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (auto& w : workers) {
        spies.push_back(std::make_unique<QSignalSpy>(w.get(), &QThread::finished));
        w->start();
    }
    for (auto& spy : spies) {
        EXPECT_TRUE(spy->count() > 0 || spy->wait(30000));
    }
    done.store(true);
    reader.join();
    for (auto& w : workers) {
        w->wait();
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
    EXPECT_FALSE(desktop.applied.isEmpty());
    EXPECT_EQ(desktop.shown, WallpaperFile());
    SetDesktopBackgroundService(nullptr);
}

} // namespace
} // namespace zarvelo
