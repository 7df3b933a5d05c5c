#include "ui/mainwindow/viewerpictures.h"

#include "net/http.h"
#include "wallpaper/fitbitmap.h"

#include <QMetaObject>

namespace zarvelo {

namespace {
// About a dozen viewer pictures and every strip picture near them.
constexpr int kCacheKilobytes = 24 * 1024;
constexpr int kWorkers = 4;

bool Cacheable(TWPFileKind kind) {
    return kind == wfView880 || kind == wfThumb79;
}
} // namespace

TViewerPictures::TViewerPictures(QObject* parent) : QObject(parent), FCache(kCacheKilobytes) {
    FPool.setMaxThreadCount(kWorkers);
}

TViewerPictures::~TViewerPictures() {
    FPool.clear();
    FPool.waitForDone();
}

QString TViewerPictures::Key(const TWP_Unit& record, TWPFileKind kind, QSize box) {
    return QStringLiteral("%1|%2|%3x%4")
        .arg(WallpaperKey(record))
        .arg(int(kind))
        .arg(box.width())
        .arg(box.height());
}

QImage TViewerPictures::Cached(const TWP_Unit& record, TWPFileKind kind, QSize box) const {
    const QImage* image = FCache.object(Key(record, kind, box));
    return image != nullptr ? *image : QImage();
}

bool TViewerPictures::InFlight(const TWP_Unit& record, TWPFileKind kind, QSize box) const {
    return FWaiting.count(Key(record, kind, box)) > 0;
}

void TViewerPictures::Prefetch(const TWP_UnitPtr& record, TWPFileKind kind, QSize box) {
    if (record == nullptr || FCache.contains(Key(*record, kind, box))) {
        return;
    }
    Fetch(record, kind, box, nullptr);
}

void TViewerPictures::Fetch(const TWP_UnitPtr& record, TWPFileKind kind, QSize box, TDone done) {
    if (record == nullptr) {
        if (done) {
            QMetaObject::invokeMethod(
                this, [done = std::move(done)] { done(QImage()); }, Qt::QueuedConnection);
        }
        return;
    }
    const QString key = Key(*record, kind, box);
    if (const QImage* cached = FCache.object(key)) {
        if (done) {
            QMetaObject::invokeMethod(
                this, [done = std::move(done), picture = *cached] { done(picture); },
                Qt::QueuedConnection);
        }
        return;
    }
    const auto waiting = FWaiting.find(key);
    if (waiting != FWaiting.end()) {
        if (done) {
            waiting->second.push_back(std::move(done));
        }
        return;
    }
    std::vector<TDone>& waiters = FWaiting[key];
    if (done) {
        waiters.push_back(std::move(done));
    }
    FPool.start([this, record, kind, box, key] {
        // A worker keeps its connection to the server between fetches: a
        // step to a picture not fetched ahead then costs one round trip,
        // not a connection set-up as well.
        HttpKeepConnections(true);
        QImage picture;
        QString file;
        if (GetWPFile(*record, file, kind) &&
            !LoadPicFit(picture, box.width(), box.height(), file)) {
            picture = QImage();
        }
        // In a window larger than the viewer picture, it grows with the
        // window (up to twice its size), here on the worker.
        if (kind == wfView880 && !picture.isNull() && picture.width() < box.width() &&
            picture.height() < box.height()) {
            const QSize grown =
                picture.size().scaled(box.boundedTo(2 * picture.size()), Qt::KeepAspectRatio);
            picture = picture.scaled(grown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // The pool is joined by the destructor, so the object is alive here;
        // the queued call is dropped when it is gone by the time it runs.
        QMetaObject::invokeMethod(
            this, [this, key, kind, picture] { Arrived(key, kind, picture); },
            Qt::QueuedConnection);
    });
}

void TViewerPictures::Arrived(const QString& key, TWPFileKind kind, const QImage& picture) {
    if (!picture.isNull() && Cacheable(kind)) {
        FCache.insert(key, new QImage(picture),
                      std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
    }
    std::vector<TDone> waiters;
    const auto it = FWaiting.find(key);
    if (it != FWaiting.end()) {
        waiters = std::move(it->second);
        FWaiting.erase(it);
    }
    for (const TDone& done : waiters) {
        done(picture);
    }
    Q_EMIT fetched(key, int(kind), !picture.isNull());
}

} // namespace zarvelo
