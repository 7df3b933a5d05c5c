/*
 * Creates the single event object on the first call, registering ChangeResult for queued signals
 * and parenting the object to the application.
 */
#include "wallpaper/wallpaperevents.h"

#include "wallpaper/guithread.h"

#include <QCoreApplication>

namespace zarvelo {

WallpaperEvents* WallpaperEvents::instance() {
    static WallpaperEvents* const events = [] {
        qRegisterMetaType<ChangeResult>();
        return new WallpaperEvents(QCoreApplication::instance());
    }();
    return events;
}

} // namespace zarvelo
