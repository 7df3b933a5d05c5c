/*
 * Runs thumbnail fetching and list work on two thread pools and reports back to the GUI thread.
 * Submit adds picture jobs to the queue in the shared State and starts worker loops up to the
 * worker limit. Each RunPictureWorker loop takes the job nearest the view, skips stale
 * generations, cancels out-of-reach pages and runs the fetch outside the lock. The default fetch,
 * FetchAndDecode, locates the file, checks it with LooksWhole and decodes it through
 * DecodeThumbnail. Results and list completions are queued to the context object's thread.
 */
#include "ui/listbox/thumbloader.h"

#include "net/http.h"
#include "platform/debuglog.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace zarvelo {

namespace {

constexpr int kIdleWorkerMs = 1500;

void Log(const QString& line) {
    platform::DebugLog(QStringLiteral("thumbnails: ") + line);
}

// How far from the end of a JPEG its EOI marker is looked for (some writers
// pad the file with zero bytes).
constexpr qint64 kTailBytes = 64 * 1024;

// A JPEG ends with its EOI marker and a PNG with its IEND chunk: a file cut
// short decodes to a picture with a grey or missing bottom, which must count
// as a failed fetch. Reads only the head and the tail of the file.
bool LooksWhole(QFile& file) {
    // peek leaves the read position unchanged and only the tail read moves it. The final seek(0)
    // rewinds the file for the decoder; a failed rewind also counts as not whole.
    const QByteArray head = file.peek(4);
    const qint64 size = file.size();
    // A file shorter than the tail window is read in full from its start.
    const qint64 tailStart = std::max<qint64>(0, size - kTailBytes);
    if (!file.seek(tailStart)) {
        return false;
    }
    const QByteArray tail = file.read(size - tailStart);
    const bool whole = [&] {
        if (head.startsWith("\xFF\xD8")) {
            qsizetype end = tail.size();
            // Trailing zero bytes are skipped, but never past the first two, so a tail of only
            // zeros fails the check.
            while (end > 2 && tail.at(end - 1) == '\0') {
                --end;
            }
            return end >= 2 && tail.at(end - 2) == '\xFF' && tail.at(end - 1) == '\xD9';
        }
        if (head.startsWith("\x89PNG")) {
            // An IEND chunk is a zero length, its type and a four-byte CRC, so it fills exactly
            // the last 12 bytes of a whole PNG.
            return tail.size() >= 12 &&
                   tail.right(12).startsWith(QByteArrayLiteral("\0\0\0\0IEND"));
        }
        // Any other format is not checked here and passes.
        return true;
    }();
    return whole && file.seek(0);
}

std::optional<QImage> FetchAndDecode(TWP_Unit& unit, TWPFileKind kind, QSize box) {
    QString path;
    // When the file cannot be had, nothing is logged or removed.
    if (!GetWPFile(unit, path, kind)) {
        return std::nullopt;
    }
    QString why;
    std::optional<QImage> image = DecodeThumbnail(path, box, ThumbnailBound(unit, kind, box), &why);
    if (!image) {
        // A damaged or oversized cache file would fail every later load too.
        Log(QStringLiteral("removed %1: %2").arg(path, why));
        QFile::remove(path);
    }
    return image;
}

} // namespace

TPictureBound ThumbnailBound(const TWP_Unit& unit, TWPFileKind kind, QSize box) {
    // Only the wfThumb422 kind with a non-empty rtag takes the wallpaper bound; every other
    // combination is bounded by the box.
    return kind == wfThumb422 && !unit.rtag.isEmpty() ? kWallpaperPictureBound : BoundForBox(box);
}

std::optional<QImage> DecodeThumbnail(const QString& file, QSize box, TPictureBound bound,
                                      QString* why) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why != nullptr) {
            *why = f.errorString();
        }
        return std::nullopt;
    }
    // An empty file is rejected before LooksWhole, which would let it pass because it matches
    // neither signature.
    if (f.size() == 0 || !LooksWhole(f)) {
        if (why != nullptr) {
            *why = QStringLiteral("not a whole picture");
        }
        return std::nullopt;
    }
    // why is passed on to ReadBoundedPicture, so the reason for a refused picture comes from
    // there.
    const QImage image = ReadBoundedPicture(&f, bound, box, why);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The result has one of two 32-bit formats, premultiplied when the picture has alpha.
    return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                   : image.convertToFormat(QImage::Format_RGB32);
}

struct TThumbLoader::State {
    std::mutex Lock;
    std::deque<TThumbJob> Queue;
    // Runners and Running are read and changed only under Lock.
    int Runners = 0; // worker loops started and not ended
    int Running = 0; // fetches under way
    TFetch Fetch = &FetchAndDecode;
};

TThumbLoader::TThumbLoader(QObject* context, TResultHandler onResult, int workers)
    : FContext(context), FOnResult(std::move(onResult)), FWorkers(std::max(1, workers)),
      FState(std::make_shared<State>()) {
    // Picture workers are capped at FWorkers. The list pool has a single thread, so list jobs run
    // one after another. Both pools let idle threads end after 1.5 seconds.
    FPicturePool.setMaxThreadCount(FWorkers);
    FPicturePool.setExpiryTimeout(kIdleWorkerMs);
    FListPool.setMaxThreadCount(1);
    FListPool.setExpiryTimeout(kIdleWorkerMs);
}

TThumbLoader::~TThumbLoader() {
    {
        // With the queue emptied under the lock, each worker ends at its next look at the queue.
        const std::lock_guard guard(FState->Lock);
        FState->Queue.clear();
        FGeneration = std::numeric_limits<quint64>::max();
    }
    // List jobs not yet started are removed. Then both pools are waited on, so no worker still
    // uses this loader's members once the destructor returns.
    FListPool.clear();
    FPicturePool.waitForDone();
    FListPool.waitForDone();
}

void TThumbLoader::SetFetch(TFetch fetch) {
    const std::lock_guard guard(FState->Lock);
    // Workers copy the fetch under this lock for each job, so a replacement applies from the next
    // job taken.
    FState->Fetch = std::move(fetch);
}

void TThumbLoader::Submit(TThumbJob job) {
    const std::lock_guard guard(FState->Lock);
    FState->Queue.push_back(std::move(job));
    // A loop ends only after finding the queue empty and lowering Runners under this same lock. So
    // a job pushed here is either taken by a running loop or gets a new loop, and at most FWorkers
    // loops run.
    if (FState->Runners < FWorkers) {
        ++FState->Runners;
        FPicturePool.start([this] { RunPictureWorker(); });
    }
}

void TThumbLoader::SetViewPage(std::optional<int> page) {
    // Written without the lock. Workers read it each time they choose a job, so a change reorders
    // what is still queued.
    FViewPage = page.value_or(-1);
}

void TThumbLoader::SetGeneration(quint64 generation) {
    const std::lock_guard guard(FState->Lock);
    FGeneration = generation;
    // Any job whose generation differs is removed, not only older ones. A job already taken by a
    // worker is checked again there.
    std::erase_if(FState->Queue,
                  [generation](const TThumbJob& j) { return j.Generation != generation; });
}

void TThumbLoader::SetViewSpan(int pages) {
    FViewSpan = std::max(1, pages);
}

int TThumbLoader::DistanceFromView(int page) const {
    const int view = FViewPage.load();
    if (view < 0) {
        return 0;
    }
    const int last = view + FViewSpan.load() - 1;
    // Example: view 5 with a span of 2 covers pages 5 and 6. Pages 3 and 8 are each 2 away and
    // still in reach, while page 9 is 3 away. With no view page, every page is at 0.
    return page < view ? view - page : std::max(0, page - last);
}

bool TThumbLoader::InReach(int page) const {
    return DistanceFromView(page) <= kPagesInReach;
}

void TThumbLoader::RunListJob(std::function<void()> work, std::function<void()> done) {
    QObject* context = FContext;
    // Each list job captures only the context pointer and its two functions, not the loader.
    FListPool.start([context, work = std::move(work), done = std::move(done)]() mutable {
        HttpKeepConnections(true);
        work();
        // done is queued to the context object's thread after work returns, so it never runs on
        // the list worker.
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
    });
}

void TThumbLoader::RunPictureWorker() {
    HttpKeepConnections(true);
    QObject* context = FContext;
    for (;;) {
        TThumbResult result;
        TFetch fetch;
        {
            std::unique_lock guard(FState->Lock);
            auto& queue = FState->Queue;
            if (queue.empty()) {
                // The loop ends here, having lowered Runners under the lock that Submit checks.
                --FState->Runners;
                return;
            }
            // The job nearest to the page in view; the earliest among equals.
            const auto distance = [this](const TThumbJob& j) { return DistanceFromView(j.Page); };
            // min_element keeps the first of equal distances, and the deque is in submission
            // order, so ties go to the earliest job. Distances come from the current view at each
            // pick.
            const auto next = std::min_element(
                queue.begin(), queue.end(),
                [&](const TThumbJob& a, const TThumbJob& b) { return distance(a) < distance(b); });
            result.Job = std::move(*next);
            queue.erase(next);
            if (result.Job.Generation != FGeneration.load()) {
                continue; // the list was replaced: nobody waits for it
            }
            if (!InReach(result.Job.Page)) {
                // An out-of-reach job is not fetched but is still delivered, as Cancelled.
                result.State = TThumbResult::Status::Cancelled;
            } else {
                ++FState->Running;
                // The peak is raised under the lock, so its read and store cannot interleave with
                // another worker's.
                FPeak = std::max(FPeak.load(), FState->Running);
                fetch = FState->Fetch;
            }
        }
        if (fetch) {
            // The fetch runs outside the lock, so other workers can pick jobs and Submit can queue
            // in the meantime.
            std::optional<QImage> image = fetch(*result.Job.Unit, result.Job.Kind, result.Job.Box);
            result.State = image ? TThumbResult::Status::Ok : TThumbResult::Status::Failed;
            if (image) {
                result.Image = std::move(*image);
            }
            const std::lock_guard guard(FState->Lock);
            --FState->Running;
        }
        result.Job.Unit.reset(); // released here, not on the GUI thread's queue
        QMetaObject::invokeMethod(
            context,
            [handler = FOnResult, r = std::move(result)]() mutable { handler(std::move(r)); },
            Qt::QueuedConnection);
    }
}

} // namespace zarvelo
