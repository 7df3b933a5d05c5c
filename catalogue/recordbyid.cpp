/*
 * Asks the catalogue for one record by id through a single-record TWP_List load, and returns the
 * list together with its record.
 */
#include "catalogue/recordbyid.h"

#include "catalogue/catalogueurls.h"
#include "platform/debuglog.h"

namespace zarvelo {

std::optional<TRecordById> FetchRecordById(qint32 id) {
    auto list = std::make_shared<TWP_List>();
    list->AddFromUrl(CatalogueUrl(u"/api/wallpaper?id=%d&start=0&count=1", {qint64(id)}), 0);
    TWP_UnitPtr record = list->Count() > 0 ? list->Items(0) : nullptr;
    // An empty list, an empty url or a record with a different id all count as not found.
    if (!record || record->url.isEmpty() || record->id != id) {
        platform::DebugLog(QStringLiteral("the catalogue has no wallpaper %1 (errno %2)")
                               .arg(id)
                               .arg(list->Errno()));
        return std::nullopt;
    }
    return TRecordById{std::move(list), std::move(record)};
}

} // namespace zarvelo
