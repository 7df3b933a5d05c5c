/*
 * Builds the heading text over the catalogue list from the facts the window passes in. WhatIsShown
 * names the list: the recommend, search and colour ids get fixed wording, and any other id is
 * worded as a category, or as an album when the album flag is set. ListHeading then appends the
 * count, but only when the list loaded. Server texts go through OneLineText first.
 */
#include "ui/mainwindow/listheading.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "ui/mainwindow/liststart.h"

#include <QCoreApplication>

namespace zarvelo {

namespace {
QString WhatIsShown(const TListHeadingFacts& f) {
    const QString tags = OneLineText(f.tags);
    switch (f.cid) {
    case cidRecommend:
        return QCoreApplication::translate("ListHeading", "推荐");
    case cidSearch:
        return QCoreApplication::translate("ListHeading", "搜索“%1”").arg(tags);
    case cidColour: {
        bool ok = false;
        const int index = f.tags.toInt(&ok);
        // A colour name is added only when the text is a number from 0 to ColorCount - 1. A text
        // such as "abc" gives ok false and the bare "颜色".
        return ok && index >= 0 && index < ColorCount
                   ? QCoreApplication::translate("ListHeading", "颜色：%1").arg(ColorName(index))
                   : QCoreApplication::translate("ListHeading", "颜色");
    }
    default:
        break;
    }
    const QString category = OneLineText(f.categoryName);
    if (f.album) {
        return category.isEmpty()
                   ? QCoreApplication::translate("ListHeading", "专辑「%1」").arg(tags)
                   : QCoreApplication::translate("ListHeading", "专辑「%1」 · %2")
                         .arg(tags, category);
    }
    // With no tag the heading is just the category name, which may itself be empty. With both it
    // reads like "风景 › 海边".
    if (tags.isEmpty()) {
        return category;
    }
    return category.isEmpty() ? tags : category + QStringLiteral(" › ") + tags;
}
} // namespace

QString ListHeading(const TListHeadingFacts& facts) {
    const QString what = WhatIsShown(facts);
    // A list that failed to load gets no count.
    if (!facts.loadedOk) {
        return what;
    }
    const QString count = QCoreApplication::translate("ListHeading", "共 %1 张").arg(facts.total);
    // When nothing names the list, the count stands alone.
    return what.isEmpty() ? count : what + QStringLiteral(" · ") + count;
}

} // namespace zarvelo
