#pragma once

// The viewer page's picture source: obtains a picture variant of a record
// (GetWPFile) and fits it into a box (LoadPicFit) on a worker of its own
// pool, and hands the fitted picture to the GUI thread. Each worker keeps
// its connection to the server open between its fetches.
//
// Fitted viewer pictures (wfView880) and strip pictures (wfThumb79) are kept
// in a small cache costed by size, so a step to a prefetched neighbour shows
// its picture at once. A request for a picture that is already being fetched
// waits for that fetch instead of starting another one.
//
// Thread contract: every member is called on the GUI thread, and `done`
// callbacks run there, always after the call that asked (never nested in
// it). The workers take values only (a shared record, the kind, the box).
// The destructor drops waiting fetches and waits for running ones; their
// results are then discarded.

#include "catalogue/wpunit.h"
#include "wallpaper/wpfile.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <map>
#include <vector>

namespace zarvelo {

class TViewerPictures : public QObject {
    Q_OBJECT
public:
    // The picture, null when it could not be obtained or read.
    using TDone = std::function<void(const QImage& picture)>;

    explicit TViewerPictures(QObject* parent = nullptr);
    ~TViewerPictures() override;
    TViewerPictures(const TViewerPictures&) = delete;
    TViewerPictures& operator=(const TViewerPictures&) = delete;

    // Obtains the record's picture of that kind fitted into the box; `done`
    // runs on the GUI thread once it is there (or failed).
    void Fetch(const TWP_UnitPtr& record, TWPFileKind kind, QSize box, TDone done);
    // Fetch for the cache only (the viewer picture of a neighbour).
    void Prefetch(const TWP_UnitPtr& record, TWPFileKind kind, QSize box);
    // The cached picture; null when not cached.
    [[nodiscard]] QImage Cached(const TWP_Unit& record, TWPFileKind kind, QSize box) const;
    // Whether a fetch of this picture is under way.
    [[nodiscard]] bool InFlight(const TWP_Unit& record, TWPFileKind kind, QSize box) const;
    // Forgets every cached picture (benchmarks measure cold steps).
    void ClearCache() { FCache.clear(); }

Q_SIGNALS:
    // A fetch ended (ok: the picture was obtained and read).
    void fetched(const QString& key, int kind, bool ok);

private:
    [[nodiscard]] static QString Key(const TWP_Unit& record, TWPFileKind kind, QSize box);
    void Arrived(const QString& key, TWPFileKind kind, const QImage& picture);

    QThreadPool FPool;
    QCache<QString, QImage> FCache; // cost: kilobytes
    std::map<QString, std::vector<TDone>> FWaiting;
};

} // namespace zarvelo
