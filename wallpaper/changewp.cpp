#include "wallpaper/changewp.h"

#include "platform/debuglog.h"
#include "platform/guidispatch.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/guithread.h"
#include "wallpaper/screen.h"
#include "wallpaper/screenlayout.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QFile>
#include <QThreadPool>

namespace zarvelo {

namespace {
const QString kMain = QStringLiteral("Main");
const QString kCurWP = QStringLiteral("CurWP");

void Finish(const QString& key, ChangeResult result) {
    Q_EMIT WallpaperEvents::instance()->changeFinished(key, result);
}

// True when the desktop shows our copy and CurWP names key. Called with the
// desktop lock held.
bool AlreadyShown(const QString& key) {
    return IsOwnWallpaperShown() && ReadIniValue(ConfigFile(), kMain, kCurWP, "") == key;
}

// True when the screens take more than the one desktop copy: each screen's
// copy (or the spanned picture) is then made while the desktop lock is held.
bool ApplyPerScreen(const std::vector<ScreenArea>& screens) {
    return screens.size() > 1 &&
           DesktopBackgroundService().Layout() != platform::MonitorLayout::OnePicture;
}

// The worker of one call. Asking and telling the desktop runs here; the GUI
// thread only records the result (CurWP) and announces it. screens were read
// on the GUI thread when the call was made.
void ChangeOnWorker(const TWP_UnitPtr& record, const std::vector<ScreenArea>& screens) {
    const QString key = WallpaperKey(*record);
    QString dlFile;
    if (!GetWPFile(*record, dlFile, wfWallpaper)) {
        platform::DebugLog(
            QStringLiteral("wallpaper %1: the picture could not be obtained").arg(key));
        platform::RunOnGuiThread([&] { Finish(key, ChangeResult::NotObtained); });
        return;
    }
    const auto finishShown = [&] {
        platform::RunOnGuiThread([&] { Finish(key, ChangeResult::AlreadyShown); });
    };
    {
        // Saves the copy when it is plainly not needed.
        const auto desktop = LockDesktop();
        if (AlreadyShown(key)) {
            finishShown();
            return;
        }
    }
    const bool perScreen = ApplyPerScreen(screens);
    // Decoding and converting run in parallel on the workers.
    const auto prepared =
        perScreen ? std::optional<PreparedWallpaper>() : PrepareWallpaperCopy(dlFile);
    // The check, the apply and the record of it are one step: a call for the
    // same record that ran meanwhile has made the desktop show it.
    const auto desktop = LockDesktop();
    if (AlreadyShown(key)) {
        if (prepared) {
            QFile::remove(prepared->staged);
        }
        finishShown();
        return;
    }
    const bool took = perScreen ? SetDesktopWallpaperOnScreens(dlFile, screens)
                                : prepared && ApplyWallpaperCopy(*prepared);
    platform::RunOnGuiThread([&] {
        if (took) {
            if (!WriteIniValue(ConfigFile(), kMain, kCurWP, key)) {
                platform::DebugLog(
                    QStringLiteral("wallpaper %1: [Main] CurWP not written").arg(key));
            }
            NotifySuite(snWallpaperChanged, record->id, 0);
        }
        Finish(key, took ? ChangeResult::Applied : ChangeResult::NotApplied);
    });
}
} // namespace

void ChangeWPCur(const TWP_UnitPtr& record) {
    if (!record) {
        return;
    }
    (void)WallpaperEvents::instance(); // created on the GUI thread
    WatchPrimaryScreen();              // the worker reads the screen's size
    WallpaperWorkers().start(
        [record, screens = ReadScreenAreas()] { ChangeOnWorker(record, screens); });
}

void SetPictureFileAsWallpaper(const QString& file) {
    (void)WallpaperEvents::instance();
    WallpaperWorkers().start([file, screens = ReadScreenAreas()] {
        bool took = false;
        if (ApplyPerScreen(screens)) {
            const auto desktop = LockDesktop();
            took = SetDesktopWallpaperOnScreens(file, screens);
        } else if (const auto prepared = PrepareWallpaperCopy(file)) {
            const auto desktop = LockDesktop();
            took = ApplyWallpaperCopy(*prepared);
        }
        platform::RunOnGuiThread(
            [&] { Q_EMIT WallpaperEvents::instance()->fileApplied(file, took); });
    });
}

} // namespace zarvelo
