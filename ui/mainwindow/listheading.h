#pragma once

// The one-line heading over the catalogue list: what the list shows (the
// recommended list, a category with its tag, an album, a colour, a search)
// and how many wallpapers it holds. A pure function over the facts the
// window knows, so the wording is tested on its own.
//
// Thread contract: any thread.

#include <QString>

namespace zarvelo {

struct TListHeadingFacts {
    qint32 cid = 0;
    QString tags;          // the list text: tag, colour index or keywords
    qint32 total = 0;      // wallpapers the server counts for the list
    bool loadedOk = false; // false: no count is shown
    QString categoryName;  // the category of cid; empty when none
    bool album = false;    // the list is an album opened from its cell
};

// For example "风景 › 海边 · 共 30 张", "专辑「海边」 · 风景 · 共 12 张",
// "颜色：绿 · 共 40 张", "搜索“海” · 共 12 张". Server texts are put on one
// line.
[[nodiscard]] QString ListHeading(const TListHeadingFacts& facts);

} // namespace zarvelo
