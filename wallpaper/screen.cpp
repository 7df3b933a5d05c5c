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

QGuiApplication* GuiApp() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

bool OnGuiThread() {
    const QGuiApplication* app = GuiApp();
    return app != nullptr && QThread::currentThread() == app->thread();
}

QSize PhysicalSize(const QScreen& screen) {
    return screen.size() * screen.devicePixelRatio();
}

// Reads the screen the wallpaper size is chosen for: the one with the most
// physical pixels (the primary one on a tie), so that one download covers
// every screen. GUI thread only.
QSize ReadScreens() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    QSize size = primary != nullptr ? PhysicalSize(*primary) : QSize();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize other = PhysicalSize(*screen);
        if (static_cast<qint64>(other.width()) * other.height() >
            static_cast<qint64>(size.width()) * size.height()) {
            size = other;
        }
    }
    lastSize.store(Pack(size));
    return size;
}

// Follows every screen: added, removed, a new primary one, a screen's
// geometry or pixel density. Lives on the GUI thread, owned by the
// application object.
class ScreenWatcher : public QObject {
public:
    explicit ScreenWatcher(QGuiApplication* app) : QObject(app) {
        connect(app, &QGuiApplication::primaryScreenChanged, this, &ReadScreens);
        connect(app, &QGuiApplication::screenAdded, this, &ScreenWatcher::Follow);
        connect(app, &QGuiApplication::screenRemoved, this, [](QScreen*) {
            // Read after the screen left the list.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { ReadScreens(); }, Qt::QueuedConnection);
        });
        for (QScreen* screen : QGuiApplication::screens()) {
            Follow(screen);
        }
        ReadScreens();
    }

private:
    void Follow(QScreen* screen) {
        // A new pixel ratio comes with a new logical geometry or dots per
        // inch; Qt has no signal of its own for it.
        connect(screen, &QScreen::geometryChanged, this, &ReadScreens);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ReadScreens);
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ReadScreens);
        ReadScreens();
    }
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
        return ReadScreens();
    }
    return Unpack(lastSize.load());
}

void SetScreenSizeOverride(QSize size) {
    overrideSize.store(size.isEmpty() ? 0 : Pack(size));
}

} // namespace zarvelo
