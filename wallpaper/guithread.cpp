#include "wallpaper/guithread.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace zarvelo {

QThreadPool& WallpaperWorkers() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(16);
        return p;
    }();
    return *pool;
}

} // namespace zarvelo
