/*
 * Builds the badge text and paints it as a translucent black band across the bottom of a cell,
 * with the white text elided to fit.
 */
#include "ui/listbox/albumbadge.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace zarvelo {

QString AlbumBadgeText(const QString& albumName) {
    QString name = albumName;
    // A server text on one line.
    for (QChar& c : name) {
        // Control characters and Unicode line and paragraph separators become spaces, so a server
        // name cannot break the badge over several lines.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    const QString album = QCoreApplication::translate("AlbumBadge", "专辑");
    name = name.trimmed();
    // A name that is blank after trimming gives the bare word, with no trailing separator.
    return name.isEmpty() ? album : album + QStringLiteral(" · ") + name;
}

void DrawAlbumBadge(QPainter& painter, const QRect& cell, const QString& albumName) {
    painter.save();
    QFont font = painter.font();
    // A line of 12 px text on list cells, 9 px on the strip's small ones.
    font.setPixelSize(cell.height() >= 80 ? 12 : 9);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // A 100 px cell gets min(50, line height + 8); a 60 px cell gets min(30, line height + 2). The
    // band never covers more than half the cell.
    const int band = std::min(cell.height() / 2, metrics.height() + (cell.height() >= 80 ? 8 : 2));
    // cell.bottom() + 1 is the row just below the cell, so the band ends on the cell's last row.
    const QRect strip(cell.left(), cell.bottom() + 1 - band, cell.width(), band);
    painter.fillRect(strip, QColor(0, 0, 0, 150));
    // The side margin is 8 px on cells at least 120 wide and 3 px on narrower ones.
    const int margin = cell.width() >= 120 ? 8 : 3;
    const QRect text = strip.adjusted(margin, 0, -margin, 0);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(AlbumBadgeText(albumName), Qt::ElideRight, text.width()));
    painter.restore();
}

} // namespace zarvelo
