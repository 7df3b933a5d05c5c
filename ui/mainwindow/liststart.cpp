/*
 * Holds the pure decisions of catalogue browsing. It builds TListStart values for the category
 * bar, the tag menu, the colour pop-up and the search edit, and decides whether a start would only
 * reload the list already on show. It also makes server text fit one line, shortens category
 * captions and formats the local tab captions. ReadLocalCounts is the only function here that
 * reads files.
 */
#include "ui/mainwindow/liststart.h"

#include "catalogue/wplist.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QStringList>

namespace zarvelo {

// An empty search is skipped even when nothing is loaded. Any other start is skipped only if the
// same id and text are already on show and loaded without error. This lets a click on the same
// list retry one that failed.
bool SkipListStart(const TShownList& shown, const TListStart& start) {
    if (start.cid == cidSearch && start.tags.isEmpty()) {
        return true;
    }
    return shown.loadedOk && shown.cid == start.cid && shown.tags == start.tags;
}

bool IsAvatarCategoryName(const QString& name) {
    return name.contains(QStringLiteral("头像"));
}

TListStart RecommendStart() {
    return {cidRecommend, QString(), false};
}

TListStart CategoryStart(qint32 categoryId, const QString& categoryName, const QString& tag) {
    return {categoryId, tag, IsAvatarCategoryName(categoryName)};
}

TListStart ColourStart(const QString& colourIndex) {
    return {cidColour, colourIndex, false};
}

TListStart SearchStart(const QString& keywords) {
    // The avatar flag is nullopt, so a search leaves the list's avatar flag as it is.
    return {cidSearch, keywords, std::nullopt};
}

QString OneLineText(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        const ushort u = c.unicode();
        // Replaces C0 controls, DEL, C1 controls and the Unicode line and paragraph separators one
        // for one with a blank, so the length is unchanged. Every other character, directional
        // controls included, is kept.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

QString CategoryCaption(const QString& name) {
    const QString line = OneLineText(name);
    // Counts whole code points, so a surrogate pair counts as one. A four-character name such as
    // "风景壁纸" becomes "风景", while a three-character name is kept whole.
    const QList<uint> points = line.toUcs4();
    if (points.size() <= 3) {
        return line;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 2);
}

QString AllTabCaption(int count) {
    return QCoreApplication::translate("TListStart", "全部(%1)").arg(count);
}
QString FavTabCaption(int count) {
    return QCoreApplication::translate("TListStart", "收藏(%1)").arg(count);
}
QString HistoryTabCaption(int count) {
    return QCoreApplication::translate("TListStart", "足迹(%1)").arg(count);
}
QString HeadTabCaption(int count) {
    return QCoreApplication::translate("TListStart", "头像(%1)").arg(count);
}

TLocalCounts ReadLocalCounts() {
    TLocalCounts counts;
    counts.favourites = TWP_List::GetFileCount(FavFile());
    counts.history = TWP_List::GetFileCount(HisFile());
    counts.avatars = TWP_List::GetFileCount(HeadFile());
    // The "all" count is taken over the favourite and history files together through
    // GetFilesCount, not by adding the two counts above.
    counts.all = TWP_List::GetFilesCount({FavFile(), HisFile()});
    return counts;
}

} // namespace zarvelo
