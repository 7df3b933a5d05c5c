#pragma once

// The background work of a thumbnail list box: pictures fetched and decoded
// on a bounded set of workers, list pages asked for on one list worker.
//
// Picture jobs wait in one queue ordered by the distance of their page from
// the page in view (nearest first), then by submission. A worker takes the
// next job, and drops it instead when its generation is no longer the current
// one (the list was replaced) or when its page lies more than two pages from
// the page in view; a dropped job is reported as cancelled. Workers keep
// their HTTP connections between jobs (over HTTP/2 they share one per host);
// idle workers end after a short time. Decoding runs on the workers.
//
// List jobs run one after the other on the list worker, in submission order
// (the list serialises its loads anyway).
//
// Results reach the owner's GUI thread as queued calls bound to the context
// object: nothing is delivered after it is gone. The destructor drops the
// queued jobs and waits for the running ones, so no job outlives the loader.
//
// Thread contract: create, use and destroy on the GUI thread; the fetch
// function runs on the workers.

#include "imaging/boundedpicture.h"
#include "wallpaper/wpfile.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zarvelo {

struct TThumbJob {
    quint64 Generation = 0; // of the list shown
    int Page = 0;           // index of the page that asked
    quint64 Session = 0;    // of the page's load
    int Record = 0;         // position in the list
    TWPFileKind Kind = wfThumb205;
    QSize Box;        // the cell the picture goes into
    TWP_UnitPtr Unit; // the record itself (a shared hold)
};

struct TThumbResult {
    TThumbJob Job;
    enum class Status { Ok, Failed, Cancelled } State = Status::Failed;
    QImage Image; // on Ok, at most the size of the job's box
};

class TThumbLoader {
public:
    // Obtains and decodes one picture, scaled down to fit the box; nullopt
    // when it cannot be had.
    using TFetch =
        std::function<std::optional<QImage>(TWP_Unit& unit, TWPFileKind kind, QSize box)>;
    using TResultHandler = std::function<void(TThumbResult result)>;

    // A page's worth: the thumbnails of a page are asked for at once, which
    // over HTTP/2 makes them streams of one connection and one round trip.
    static constexpr int kDefaultWorkers = 10;
    // A page further than this from the pages in view is not loaded.
    static constexpr int kPagesInReach = 2;

    TThumbLoader(QObject* context, TResultHandler onResult, int workers = kDefaultWorkers);
    ~TThumbLoader();
    TThumbLoader(const TThumbLoader&) = delete;
    TThumbLoader& operator=(const TThumbLoader&) = delete;

    // Replaces the fetch (tests); the default is GetWPFile + DecodeThumbnail.
    void SetFetch(TFetch fetch);

    void Submit(TThumbJob job);
    // The page in view; std::nullopt when every page is in view (no scroll
    // bar).
    void SetViewPage(std::optional<int> page);
    // The number of pages in view from the view page on (a tall window shows
    // several); each counts as the page in view.
    void SetViewSpan(int pages);
    // Jobs of older generations are dropped from here on.
    void SetGeneration(quint64 generation);
    [[nodiscard]] quint64 Generation() const { return FGeneration.load(); }

    // Runs work on the list worker, then done on the GUI thread (unless the
    // context is gone).
    void RunListJob(std::function<void()> work, std::function<void()> done);

    // The number of transfers that ran at once at most (diagnostics).
    [[nodiscard]] int PeakRunning() const { return FPeak.load(); }

private:
    struct State;
    void RunPictureWorker();
    [[nodiscard]] bool InReach(int page) const;
    // Pages between the page and the pages in view (0: in view).
    [[nodiscard]] int DistanceFromView(int page) const;

    QPointer<QObject> FContext;
    TResultHandler FOnResult;
    int FWorkers;
    std::shared_ptr<State> FState;
    std::atomic<quint64> FGeneration{0};
    std::atomic<int> FViewPage{-1}; // -1: every page in view
    std::atomic<int> FViewSpan{1};
    std::atomic<int> FPeak{0};
    QThreadPool FPicturePool;
    QThreadPool FListPool;
};

// The bound on the declared size of a record's picture of that kind for a
// cell box (imaging/boundedpicture.h): a thumbnail is made for its cell
// (BoundForBox); an album's big cell shows the album's wallpaper itself
// (kWallpaperPictureBound).
[[nodiscard]] TPictureBound ThumbnailBound(const TWP_Unit& unit, TWPFileKind kind, QSize box);

// Reads a downloaded thumbnail scaled down to fit the cell box; nullopt when
// the file is not a whole picture (unreadable, a JPEG or PNG cut short) or
// declares a picture over the bound.
[[nodiscard]] std::optional<QImage> DecodeThumbnail(const QString& file, QSize box,
                                                    TPictureBound bound, QString* why = nullptr);

} // namespace zarvelo
