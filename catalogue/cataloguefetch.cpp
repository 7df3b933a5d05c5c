/*
 * Passes each catalogue document request straight to the web cache's GetCachedStream.
 */
#include "catalogue/cataloguefetch.h"

#include "net/webcache.h"

namespace zarvelo {

std::optional<QByteArray> FetchCatalogueDocument(const QString& url) {
    return GetCachedStream(url);
}

} // namespace zarvelo
