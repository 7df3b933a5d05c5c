#pragma once

// The mark of an album cell: a dark band along the bottom of the picture with
// "专辑" and the album's name, so an album cannot be taken for a wallpaper.
// Drawn by the thumbnail list and by the viewer page's strip.
//
// Thread contract: GUI thread only (fonts).

#include <QRect>
#include <QString>

class QPainter;

namespace zarvelo {

// The text of the badge: "专辑 · " and the name on one line.
[[nodiscard]] QString AlbumBadgeText(const QString& albumName);
// Draws the badge over the picture in `cell`; the band's height follows the
// cell (small for the strip, a line of text for list cells).
void DrawAlbumBadge(QPainter& painter, const QRect& cell, const QString& albumName);

} // namespace zarvelo
