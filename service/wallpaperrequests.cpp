#include "service/wallpaperrequests.h"

#include "platform/debuglog.h"
#include "service/listpick.h"
#include "service/workers.h"
#include "wallpaper/changewp.h"

#include <limits>

namespace zarvelo {

TWallpaperRequests::TWallpaperRequests(QObject* parent) : QObject(parent) {
    fetchers_.setMaxThreadCount(1);
}

TWallpaperRequests::~TWallpaperRequests() {
    fetchers_.clear();
    fetchers_.waitForDone();
}

bool TWallpaperRequests::Request(qint64 id) {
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
        fetchers_, this, [id] { return FetchWallpaperRecord(qint32(id)); },
        [this, id](std::optional<TListPick> pick) {
            --pending_;
            if (pick) {
                ChangeWPCur(pick->record);
            }
            Q_EMIT fetched(id, pick.has_value());
        });
    return true;
}

} // namespace zarvelo
