#include "wallpaper/wallpaperevents.h"

#include <QCoreApplication>

namespace zarvelo {

WallpaperEvents* WallpaperEvents::instance() {
    static WallpaperEvents* const events = new WallpaperEvents(QCoreApplication::instance());
    return events;
}

} // namespace zarvelo
