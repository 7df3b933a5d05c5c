#pragma once

// The thumbnail fetch of a design that asks for one picture at a time, each
// on a new connection: the baseline the list box's kept and multiplexed
// connections are measured against.

#include "net/http.h"
#include "ui/listbox/thumbloader.h"
#include "wallpaper/wpfile.h"

namespace zarvelo::bench {

inline TThumbLoader::TFetch OneConnectionEachFetch() {
    return [](TWP_Unit& unit, TWPFileKind kind, QSize cell) -> std::optional<QImage> {
        HttpKeepConnections(false);
        QString path;
        return GetWPFile(unit, path, kind)
                   ? DecodeThumbnail(path, cell, ThumbnailBound(unit, kind, cell))
                   : std::nullopt;
    };
}

} // namespace zarvelo::bench
