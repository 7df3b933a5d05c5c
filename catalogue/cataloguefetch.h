#pragma once

// The one place where the catalogue asks for a server document: through the
// web cache. nullopt when there is neither a response nor a cached copy.
//
// Thread contract: any thread; blocks for the length of the request.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zarvelo {

[[nodiscard]] std::optional<QByteArray> FetchCatalogueDocument(const QString& url);

} // namespace zarvelo
