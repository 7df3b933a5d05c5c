/*
 * Fetches catalogue wallpapers by id on a single worker and hands each found record to
 * ChangeWPCur, reporting the outcome through two signals. Request counts each accepted fetch in
 * pending_ until its callback runs on the GUI thread. A found record then moves into changing_
 * under its wallpaper key, and OnFinished takes it out when WallpaperEvents reports that key's
 * change as finished.
 */
#include "service/wallpaperrequests.h"

#include "platform/debuglog.h"
#include "service/listpick.h"
#include "service/workers.h"
#include "wallpaper/changewp.h"
#include "wallpaper/wpfile.h"

#include <limits>

namespace zarvelo {

namespace {

struct TFetched {
    std::optional<TListPick> pick;
    QString thumbFile;
};

} // namespace

TWallpaperRequests::TWallpaperRequests(QObject* parent) : QObject(parent) {
    // One thread runs the fetches one after another; later requests wait in the pool's queue.
    fetchers_.setMaxThreadCount(1);
    connect(WallpaperEvents::instance(), &WallpaperEvents::changeFinished, this,
            &TWallpaperRequests::OnFinished);
}

TWallpaperRequests::~TWallpaperRequests() {
    // clear drops queued fetches that have not started; waitForDone waits for the running one,
    // whose queued callback then finds this object gone and does nothing.
    fetchers_.clear();
    fetchers_.waitForDone();
}

bool TWallpaperRequests::Request(qint64 id) {
    // The upper bound makes the qint32 cast below lossless.
    if (id < 1 || id > std::numeric_limits<qint32>::max()) {
        platform::DebugLog(QStringLiteral("set wallpaper: id %1 refused").arg(id));
        return false;
    }
    if (pending_ >= kMaxPending) {
        platform::DebugLog(QStringLiteral("set wallpaper: %1 requests wait already; %2 refused")
                               .arg(pending_)
                               .arg(id));
        return false;
    }
    ++pending_;
    platform::DebugLog(QStringLiteral("set wallpaper: %1 asked for").arg(id));
    RunThenCallback(
        fetchers_, this,
        [id] {
            TFetched got{FetchWallpaperRecord(qint32(id)), QString()};
            if (got.pick) {
                QString thumb;
                if (GetWPFile(*got.pick->record, thumb, wfThumb205)) {
                    got.thumbFile = thumb;
                }
            }
            return got;
        },
        [this, id](TFetched got) {
            // pending_ falls when the fetch returns, not when the change ends, so kMaxPending
            // limits waiting fetches only.
            --pending_;
            if (got.pick) {
                const TWP_UnitPtr& record = got.pick->record;
                changing_.insert(WallpaperKey(*record), TPending{id, record->tag, got.thumbFile});
                ChangeWPCur(record);
            } else {
                Q_EMIT requestEnded(id, false, QString(), QString());
            }
            Q_EMIT fetched(id, got.pick.has_value());
        });
    return true;
}

void TWallpaperRequests::OnFinished(const QString& key, ChangeResult result) {
    const auto it = changing_.constFind(key);
    // Changes started elsewhere, for example by the viewer, have no entry and are ignored.
    if (it == changing_.cend()) {
        return;
    }
    const TPending done = *it;
    changing_.erase(it);
    // AlreadyShown counts as applied, since the desktop shows the wallpaper either way.
    const bool applied = result == ChangeResult::Applied || result == ChangeResult::AlreadyShown;
    Q_EMIT requestEnded(done.id, applied, done.name, done.thumbFile);
}

} // namespace zarvelo
