#include "wallpaper/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cstdint>

namespace zarvelo {

namespace {
std::atomic<uint64_t> lastSize{0};
std::atomic<uint64_t> overrideSize{0};

uint64_t Pack(QSize s) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(s.width())) << 32) |
           static_cast<uint32_t>(s.height());
}
QSize Unpack(uint64_t v) {
    return QSize(static_cast<int>(v >> 32), static_cast<int>(v & 0xffffffffU));
}
} // namespace

QSize ScreenSize() {
    if (const uint64_t fixed = overrideSize.load()) {
        return Unpack(fixed);
    }
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size() * screen->devicePixelRatio();
            lastSize.store(Pack(size));
            return size;
        }
    }
    return Unpack(lastSize.load());
}

void SetScreenSizeOverride(QSize size) {
    overrideSize.store(size.isEmpty() ? 0 : Pack(size));
}

} // namespace zarvelo
