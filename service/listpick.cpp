/*
 * Picks the wallpaper record for a position of an automatic-change list, choosing one of three
 * loaders by list id: local lists are read whole, the partner list one record per page, and other
 * server lists a page of ten. Each pick builds its own TWP_List, so PickListRecords loads the list
 * once per record, and every answer carries the list along with its record.
 */
#include "service/listpick.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/recordbyid.h"
#include "net/http.h"
#include "platform/debuglog.h"

namespace zarvelo {

namespace {

constexpr int kPageSize = 10;

bool IsLocalList(qint32 id) {
    return id <= cidLocalAll && id >= cidAvatars;
}

bool Usable(const TWP_UnitPtr& record) {
    return record && !record->url.isEmpty();
}

std::optional<TListPick> PickLocal(const std::shared_ptr<TWP_List>& list, qint64 position) {
    list->LoadList(0, 16); // a local list is read whole
    const int count = list->Count();
    for (int tried = 0; tried < count; ++tried) {
        // Walks forward from position, wrapping by modulo and skipping records without a URL; with
        // count 5 and position 7 it tries 2, 3, 4, 0, 1. An empty list runs no round and gives
        // nullopt.
        const qint64 pos = (position + tried) % count;
        if (TWP_UnitPtr record = list->Items(int(pos)); Usable(record)) {
            return TListPick{list, std::move(record), pos, count};
        }
    }
    return std::nullopt;
}

std::optional<TListPick> PickPartner(const std::shared_ptr<TWP_List>& list, qint64 position) {
    const qint64 pos = position % kMaxListPositions;
    list->LoadList(int(pos), 1); // one record per page, appended
    TWP_UnitPtr record = list->Count() > 0 ? list->Items(list->Count() - 1) : nullptr;
    if (!Usable(record)) {
        return std::nullopt;
    }
    return TListPick{list, std::move(record), pos, pos + 1};
}

std::optional<TListPick> PickServer(const std::shared_ptr<TWP_List>& list, qint64 position) {
    // Positions from kMaxListPositions on start again at 0; position 23 loads page 2 of ten and
    // takes record 23, and a missing record there retries once at 0.
    qint64 pos = position < kMaxListPositions ? position : 0;
    for (int round = 0; round < 2; ++round) {
        list->LoadList(int(pos / kPageSize), kPageSize);
        const qint64 total = std::min<qint64>(list->total(), kMaxListPositions);
        TWP_UnitPtr record = list->Items(int(pos));
        if (Usable(record)) {
            // count is at least pos + 1, even when the server's total is smaller or missing.
            return TListPick{list, std::move(record), pos, std::max(total, pos + 1)};
        }
        if (pos == 0) {
            break;
        }
        pos = 0; // past the end: start again at the first record
    }
    return std::nullopt;
}

} // namespace

std::optional<TListPick> PickListRecord(qint32 id, const QString& tags, qint64 position) {
    auto list = std::make_shared<TWP_List>();
    list->SetListCID(id);
    list->SetListTags(tags);
    list->SetIsLocal(IsLocalList(id));
    list->SetIsHead(id == cidAvatars);
    position = std::max<qint64>(0, position);
    if (IsLocalList(id)) {
        return PickLocal(list, position);
    }
    if (id == cidLayila) {
        return PickPartner(list, position);
    }
    return PickServer(list, position);
}

std::vector<TListPick> PickListRecords(qint32 id, const QString& tags, qint64 position, int count) {
    std::vector<TListPick> picks;
    for (int i = 0; i < count; ++i) {
        auto pick = PickListRecord(id, tags, picks.empty() ? position : picks.back().position + 1);
        // Stops where the list wraps back to the first pick: a local list of 3, from position 1
        // with count 4, picks 1, 2 and 0, then meets 1 again.
        if (!pick || (!picks.empty() && pick->position == picks.front().position)) {
            break;
        }
        picks.push_back(std::move(*pick));
    }
    return picks;
}

std::optional<TListPick> FetchWallpaperRecord(qint32 id) {
    std::optional<TRecordById> found = FetchRecordById(id);
    if (!found) {
        return std::nullopt;
    }
    return TListPick{std::move(found->list), std::move(found->record), 0, 1};
}

bool ListNeedsServer(qint32 id) {
    return !IsLocalList(id);
}

bool CatalogueServerAnswers() {
    THttpClient client;
    return HttpSend(client, QByteArrayLiteral("HEAD"), CatalogueUrl(UrlCategory));
}

} // namespace zarvelo
