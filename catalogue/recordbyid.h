#pragma once

// One catalogue record by its id, asked of the catalogue server with
// "/api/wallpaper?id=N", together with the list that holds it: the picture
// code asks a record's list what kind of list it is (avatars), so the list
// lives as long as the record is used.
//
// Thread contract: any thread; blocks for the network, so it runs on workers.

#include "catalogue/wplist.h"

#include <memory>
#include <optional>

namespace zarvelo {

struct TRecordById {
    std::shared_ptr<TWP_List> list;
    TWP_UnitPtr record;
};

// nullopt (logged) for an id the server does not know or when it does not
// answer.
[[nodiscard]] std::optional<TRecordById> FetchRecordById(qint32 id);

} // namespace zarvelo
