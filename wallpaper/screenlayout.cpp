/*
 * Reads the desktop's screens as physical-pixel rectangles and draws pictures onto them.
 * ReadScreenAreas returns a mutex-guarded test override when one is set; otherwise it asks Qt,
 * primary first, capped at kMaxScreens. SpanRect unites the rectangles. ComposeSpanned paints each
 * source into its screen's place on a black canvas of that span, while PictureForScreen stretches
 * one picture to one size.
 */
#include "wallpaper/screenlayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace zarvelo {

namespace {
std::mutex overrideLock;
std::vector<ScreenArea> screensOverride;

// Position and size are scaled and rounded separately: logical 1280 × 720 at (1280, 0) with ratio
// 1.5 gives 1920 × 1080 at (1920, 0). The origin stays logical.
ScreenArea AreaOf(const QScreen& screen) {
    const qreal ratio = screen.devicePixelRatio();
    const QRect logical = screen.geometry();
    return ScreenArea{screen.name(),
                      QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                            qRound(logical.width() * ratio), qRound(logical.height() * ratio)),
                      logical.topLeft()};
}
} // namespace

void SetScreenAreasOverride(std::vector<ScreenArea> screens) {
    const std::lock_guard guard(overrideLock);
    screensOverride = std::move(screens);
}

std::vector<ScreenArea> ReadScreenAreas() {
    {
        // An empty override falls through to the real screens.
        const std::lock_guard guard(overrideLock);
        if (!screensOverride.empty()) {
            return screensOverride;
        }
    }
    std::vector<ScreenArea> areas;
    // Without a QGuiApplication there are no screens to ask, so the list is empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return areas;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        areas.push_back(AreaOf(*primary));
    }
    // The primary screen was added first and is skipped here, and the cap counts it too.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary && screen != nullptr &&
            static_cast<int>(areas.size()) < kMaxScreens) {
            areas.push_back(AreaOf(*screen));
        }
    }
    return areas;
}

QRect SpanRect(const std::vector<ScreenArea>& screens) {
    // A null QRect is ignored by united(), so an empty list gives a null span. The span starts at
    // negative coordinates when a screen lies left of or above the origin.
    QRect span;
    for (const ScreenArea& screen : screens) {
        span = span.united(screen.pixels);
    }
    return span;
}

QImage PictureForScreen(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) {
        return QImage();
    }
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ComposeSpanned(const std::vector<QImage>& sources, const std::vector<ScreenArea>& screens) {
    const QRect span = SpanRect(screens);
    const bool anyNull =
        std::any_of(sources.begin(), sources.end(), [](const QImage& s) { return s.isNull(); });
    // Extra sources beyond the number of screens are ignored.
    if (sources.empty() || anyNull || span.isEmpty() || span.width() > kMaxSpanSide ||
        span.height() > kMaxSpanSide) {
        return QImage();
    }
    QImage composed(span.size(), QImage::Format_RGB32);
    composed.fill(Qt::black);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Screens are drawn in list order, so where they overlap the later one wins. Each rectangle is
    // shifted so the span's corner becomes (0, 0): a screen at (-1920, 0) in a span from (-1920,
    // 0) is drawn at (0, 0).
    for (size_t i = 0; i < screens.size(); ++i) {
        painter.drawImage(screens[i].pixels.translated(-span.topLeft()),
                          sources[i < sources.size() ? i : 0]);
    }
    return composed;
}

QImage ComposeSpanned(const QImage& source, const std::vector<ScreenArea>& screens) {
    // A one-element list makes every screen fall back to this picture.
    return ComposeSpanned(std::vector<QImage>{source}, screens);
}

} // namespace zarvelo
