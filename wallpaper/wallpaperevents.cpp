#include "wallpaper/wallpaperevents.h"

#include "platform/guidispatch.h"
#include "wallpaper/guithread.h"

#include <QCoreApplication>

namespace zarvelo {

WallpaperEvents* WallpaperEvents::instance() {
    static WallpaperEvents* const events = [] {
        qRegisterMetaType<ChangeResult>();
        platform::WatchApplicationQuit();
        return new WallpaperEvents(QCoreApplication::instance());
    }();
    return events;
}

} // namespace zarvelo
