#pragma once

// Base addresses of the servers, without a trailing '/'. Each is read anew on
// every call from section [Servers] of ConfigFile() (keys Catalogue, Config,
// Stats); a missing key, or a value that is not an http or https address with
// a host, gives the default "http://127.0.0.1:8737" (the refused value is
// logged).
//
// Thread contract: any thread.

#include <QString>

namespace zarvelo {

inline constexpr const char* kDefaultServer = "http://127.0.0.1:8737";

[[nodiscard]] QString CatalogueServer();
[[nodiscard]] QString ConfigServer();
[[nodiscard]] QString StatsServer();
// Whether the main window loads the statistics page: [Servers] StatsPage, an
// integer where anything but 0 is true; off when missing, so that no web
// engine runs before a web page is needed.
[[nodiscard]] bool StatisticsPageWanted();

} // namespace zarvelo
