#pragma once

// The records the service sets as wallpaper: one record of an automatic-change
// list by its position, and one catalogue record by its id.
//
// Each answer keeps the list that holds the record alive, because the picture
// code asks the record's list what kind of list it is (avatars).
//
// Thread contract: any thread; both block for their network and file reads,
// so they run on workers.

#include "catalogue/wplist.h"

#include <memory>
#include <optional>
#include <vector>

namespace zarvelo {

struct TListPick {
    std::shared_ptr<TWP_List> list;
    TWP_UnitPtr record;
    qint64 position = 0; // where the record stands in the list
    qint64 count = 0;    // positions the list is known to hold (at least position + 1)
};

// The record at `position` of the list with this id and text; a position past
// the end of the list starts again at its first record. nullopt when the list
// is empty or cannot be loaded. Local lists are read whole; server lists one
// page of 10 records; the partner list ("手气", one record per page) by its
// page number.
[[nodiscard]] std::optional<TListPick> PickListRecord(qint32 id, const QString& tags,
                                                      qint64 position);
// Up to `count` records one after the other from `position` on, for screens
// that each show their own: the first as PickListRecord gives it, each next
// one after the one before. Stops early when the list starts again at the
// first record picked (a list shorter than count) or a record cannot be
// picked. Empty when the first cannot be picked.
[[nodiscard]] std::vector<TListPick> PickListRecords(qint32 id, const QString& tags,
                                                     qint64 position, int count);

// The catalogue record with this id, asked of the catalogue server with
// "/api/wallpaper?id=N". nullopt (logged) for an id the server does not know
// or when it does not answer.
[[nodiscard]] std::optional<TListPick> FetchWallpaperRecord(qint32 id);

// Whether the list with this id is asked of the catalogue server (every list
// but the local ones).
[[nodiscard]] bool ListNeedsServer(qint32 id);
// Whether the catalogue server answers at all (any HTTP answer to its
// category address counts).
[[nodiscard]] bool CatalogueServerAnswers();

} // namespace zarvelo
