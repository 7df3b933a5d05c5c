#include "wallpaper/screen.h"

#include <QGuiApplication>
#include <QPointer>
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

QGuiApplication* GuiApp() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

bool OnGuiThread() {
    const QGuiApplication* app = GuiApp();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Reads the primary screen; GUI thread only.
QSize ReadPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->size() * screen->devicePixelRatio() : QSize();
    lastSize.store(Pack(size));
    return size;
}

// Follows one screen at a time: the primary one. Lives on the GUI thread,
// owned by the application object.
class ScreenWatcher : public QObject {
public:
    explicit ScreenWatcher(QGuiApplication* app) : QObject(app) {
        connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenWatcher::Follow);
        Follow(QGuiApplication::primaryScreen());
    }

private:
    void Follow(QScreen* screen) {
        if (followed_) {
            disconnect(followed_, nullptr, this, nullptr);
        }
        followed_ = screen;
        if (screen != nullptr) {
            // A new pixel ratio comes with a new logical geometry or dots per
            // inch; Qt has no signal of its own for it.
            connect(screen, &QScreen::geometryChanged, this, &ReadPrimaryScreen);
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ReadPrimaryScreen);
            connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ReadPrimaryScreen);
        }
        ReadPrimaryScreen();
    }

    QPointer<QScreen> followed_;
};
} // namespace

void WatchPrimaryScreen() {
    if (!OnGuiThread()) {
        return;
    }
    static const ScreenWatcher* const watcher = new ScreenWatcher(GuiApp());
    (void)watcher;
}

QSize ScreenSize() {
    if (const uint64_t fixed = overrideSize.load()) {
        return Unpack(fixed);
    }
    if (OnGuiThread()) {
        return ReadPrimaryScreen();
    }
    return Unpack(lastSize.load());
}

void SetScreenSizeOverride(QSize size) {
    overrideSize.store(size.isEmpty() ? 0 : Pack(size));
}

} // namespace zarvelo
