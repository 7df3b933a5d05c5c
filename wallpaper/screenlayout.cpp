#include "wallpaper/screenlayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace zarvelo {

namespace {
ScreenArea AreaOf(const QScreen& screen) {
    const qreal ratio = screen.devicePixelRatio();
    const QRect logical = screen.geometry();
    return ScreenArea{screen.name(),
                      QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                            qRound(logical.width() * ratio), qRound(logical.height() * ratio))};
}
} // namespace

std::vector<ScreenArea> ReadScreenAreas() {
    std::vector<ScreenArea> areas;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return areas;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        areas.push_back(AreaOf(*primary));
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary && screen != nullptr &&
            static_cast<int>(areas.size()) < kMaxScreens) {
            areas.push_back(AreaOf(*screen));
        }
    }
    return areas;
}

QRect SpanRect(const std::vector<ScreenArea>& screens) {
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

QImage ComposeSpanned(const QImage& source, const std::vector<ScreenArea>& screens) {
    const QRect span = SpanRect(screens);
    if (source.isNull() || span.isEmpty() || span.width() > kMaxSpanSide ||
        span.height() > kMaxSpanSide) {
        return QImage();
    }
    QImage composed(span.size(), QImage::Format_RGB32);
    composed.fill(Qt::black);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ScreenArea& screen : screens) {
        painter.drawImage(screen.pixels.translated(-span.topLeft()), source);
    }
    return composed;
}

} // namespace zarvelo
