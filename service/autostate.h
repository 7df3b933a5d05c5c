#pragma once

// The automatic change's own file: TAutoState in the INI file
// DataDir() + "kvex_srv.dat", section [AutoChange] (keys ListId, ListTags,
// Position, Interval, NextChange in milliseconds since 1970 UTC). Values that
// are missing or not numbers read as "nothing kept". Section [Service] holds
// the service's own choices (the status icon, each screen's own wallpaper).
//
// Thread contract: any thread; each call reads or writes the file as it is now
// (the INI module's atomic writes).

#include "service/autoplan.h"

#include <QString>

namespace zarvelo {

[[nodiscard]] QString AutoStateFile();
[[nodiscard]] TAutoState LoadAutoState(const QString& file);
// False (logged) when the file could not be written.
bool SaveAutoState(const QString& file, const TAutoState& state);

// Whether the automatic change gives each screen a different wallpaper of its
// list ([Service] EachScreenOwn in AutoStateFile; off when missing).
[[nodiscard]] bool EachScreenOwnWallpaper();
void SetEachScreenOwnWallpaper(bool on);

} // namespace zarvelo
