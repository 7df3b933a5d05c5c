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

// The screens the last apply of this process made a copy for, when it made
// one per screen (or one spanning them); empty otherwise. Guarded by the
// desktop lock.
std::vector<ScreenArea> shownScreens;

// The screens an apply on these screens makes copies for.
std::vector<ScreenArea> CopiedScreens(const std::vector<ScreenArea>& screens, bool perScreen) {
    return perScreen ? screens : std::vector<ScreenArea>{};
}

// True when the desktop shows our copy, CurWP names key and the copies were
// made for these screens (a screen plugged in or out since needs a new
// apply). Called with the desktop lock held.
bool AlreadyShown(const QString& key, const std::vector<ScreenArea>& copied) {
    return copied == shownScreens && IsOwnWallpaperShown() &&
           ReadIniValue(ConfigFile(), kMain, kCurWP, "") == key;
}

// True when the screens take more than the one desktop copy: each screen's
// copy (or the spanned picture) is then made while the desktop lock is held.
bool ApplyPerScreen(const std::vector<ScreenArea>& screens) {
    return screens.size() > 1 &&
           DesktopBackgroundService().Layout() != platform::MonitorLayout::OnePicture;
}

// The pictures of the other screens' records (records past the first); a
// record whose picture cannot be obtained gives way to the first one's.
QStringList OtherScreenFiles(const std::vector<TWP_UnitPtr>& records, const QString& first) {
    QStringList files{first};
    for (size_t i = 1; i < records.size(); ++i) {
        QString file;
        if (!GetWPFile(*records[i], file, wfWallpaper)) {
            platform::DebugLog(QStringLiteral("wallpaper %1: the picture could not be obtained; "
                                              "screen %2 shows the first one")
                                   .arg(WallpaperKey(*records[i]))
                                   .arg(i));
            file = first;
        }
        files << file;
    }
    return files;
}

// The worker of one call. Asking and telling the desktop runs here; the GUI
// thread only records the result (CurWP) and announces it. screens were read
// on the GUI thread when the call was made; records holds one record, or one
// per screen.
void ChangeOnWorker(const std::vector<TWP_UnitPtr>& records,
                    const std::vector<ScreenArea>& screens) {
    const TWP_UnitPtr& record = records.front();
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
    const bool perScreen = ApplyPerScreen(screens);
    const std::vector<ScreenArea> copied = CopiedScreens(screens, perScreen);
    // Several records are shown only where the screens differ; the first
    // record alone being shown then says nothing of the others.
    const bool several = perScreen && records.size() > 1;
    if (!several) {
        // Saves the copy when it is plainly not needed.
        const auto desktop = LockDesktop();
        if (AlreadyShown(key, copied)) {
            finishShown();
            return;
        }
    }
    const QStringList files = several ? OtherScreenFiles(records, dlFile) : QStringList{dlFile};
    // Decoding and converting run in parallel on the workers.
    const auto prepared =
        perScreen ? std::optional<PreparedWallpaper>() : PrepareWallpaperCopy(dlFile);
    // The check, the apply and the record of it are one step: a call for the
    // same record that ran meanwhile has made the desktop show it.
    const auto desktop = LockDesktop();
    if (!several && AlreadyShown(key, copied)) {
        if (prepared) {
            QFile::remove(prepared->staged);
        }
        finishShown();
        return;
    }
    const bool took = perScreen ? SetDesktopWallpapersOnScreens(files, screens)
                                : prepared && ApplyWallpaperCopy(*prepared);
    if (took) {
        shownScreens = copied;
    }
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
    ChangeWPCurOnScreens({record});
}

void ChangeWPCurOnScreens(const std::vector<TWP_UnitPtr>& records) {
    if (records.empty() || !records.front()) {
        return;
    }
    std::vector<TWP_UnitPtr> usable;
    for (const TWP_UnitPtr& record : records) {
        if (record && usable.size() < size_t(kMaxScreens)) {
            usable.push_back(record);
        }
    }
    (void)WallpaperEvents::instance(); // created on the GUI thread
    WatchPrimaryScreen();              // the worker reads the screen's size
    WallpaperWorkers().start([records = std::move(usable), screens = ReadScreenAreas()] {
        ChangeOnWorker(records, screens);
    });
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
