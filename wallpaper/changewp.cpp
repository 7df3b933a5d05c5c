#include "wallpaper/changewp.h"

#include "app/suitemessaging.h"
#include "platform/debuglog.h"
#include "platform/guidispatch.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/guithread.h"
#include "wallpaper/screen.h"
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

// The worker of one call.
void ChangeOnWorker(const TWP_UnitPtr& record) {
    const QString key = WallpaperKey(*record);
    QString dlFile;
    if (!GetWPFile(*record, dlFile, wfWallpaper)) {
        platform::DebugLog(
            QStringLiteral("wallpaper %1: the picture could not be obtained").arg(key));
        platform::RunOnGuiThread([&] { Finish(key, ChangeResult::NotObtained); });
        return;
    }
    bool shown = false;
    platform::RunOnGuiThread([&] {
        shown = IsOwnWallpaperShown() && ReadIniValue(ConfigFile(), kMain, kCurWP, "") == key;
        if (shown) {
            Finish(key, ChangeResult::AlreadyShown);
        }
    });
    if (shown) {
        return;
    }
    const auto prepared = PrepareWallpaperCopy(dlFile);
    const bool ran = platform::RunOnGuiThread([&] {
        const bool took = prepared && ApplyWallpaperCopy(*prepared);
        if (took) {
            if (!WriteIniValue(ConfigFile(), kMain, kCurWP, key)) {
                platform::DebugLog(
                    QStringLiteral("wallpaper %1: [Main] CurWP not written").arg(key));
            }
            NotifySuite(snWallpaperChanged, record->id, 0);
        }
        Finish(key, took ? ChangeResult::Applied : ChangeResult::NotApplied);
    });
    if (!ran && prepared) {
        QFile::remove(prepared->staged);
    }
}
} // namespace

void ChangeWPCur(const TWP_UnitPtr& record) {
    if (!record) {
        return;
    }
    (void)WallpaperEvents::instance(); // created on the GUI thread
    (void)ScreenSize();                // read afresh here for the worker
    WallpaperWorkers().start([record] { ChangeOnWorker(record); });
}

void SetPictureFileAsWallpaper(const QString& file) {
    (void)WallpaperEvents::instance();
    WallpaperWorkers().start([file] {
        const auto prepared = PrepareWallpaperCopy(file);
        const bool ran = platform::RunOnGuiThread([&] {
            const bool took = prepared && ApplyWallpaperCopy(*prepared);
            Q_EMIT WallpaperEvents::instance()->fileApplied(file, took);
        });
        if (!ran && prepared) {
            QFile::remove(prepared->staged);
        }
    });
}

} // namespace zarvelo
