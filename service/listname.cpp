/*
 * Turns a list id and its text into the name the status icon and the settings menu show, using
 * category names fetched from the catalogue server for ids that are not fixed lists.
 */
#include "service/listname.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"

#include <QCoreApplication>

namespace zarvelo {

QString AutoListName(qint32 id, const QString& tags, const std::vector<TCategoryName>& categories) {
    switch (id) {
    case cidRecommend:
        return QCoreApplication::translate("TAutoListName", "推荐");
    case cidSearch:
        return QCoreApplication::translate("TAutoListName", "找壁纸 - %1").arg(tags);
    case cidLocalAll:
        return QCoreApplication::translate("TAutoListName", "我的壁纸 - 全部");
    case cidFavourites:
        return QCoreApplication::translate("TAutoListName", "我的壁纸 - 收藏");
    case cidHistory:
        return QCoreApplication::translate("TAutoListName", "我的壁纸 - 足迹");
    case cidLayila:
        return QCoreApplication::translate("TAutoListName", "手气");
    case cidColour: {
        bool ok = false;
        int index = tags.toInt(&ok);
        if (!ok || index < 0 || index >= ColorCount) {
            // A text that is not a number, or is out of range, falls back to colour index 1.
            index = 1;
        }
        return QCoreApplication::translate("TAutoListName", "颜色 - %1").arg(ColorName(index));
    }
    default:
        break;
    }
    QString name = QCoreApplication::translate("TAutoListName", "分类 %1").arg(id);
    for (const TCategoryName& c : categories) {
        if (c.id == id) {
            name = c.name;
            break;
        }
    }
    // Example: id 7 named "Animals" with tags "cat" gives "Animals - cat"; with empty tags it
    // gives just "Animals".
    return tags.isEmpty() ? name : name + QStringLiteral(" - ") + tags;
}

std::vector<TCategoryName> LoadCategoryNames() {
    const TWP_Cate cate(CatalogueUrl(UrlCategory));
    std::vector<TCategoryName> names;
    for (int i = 0; i < cate.Count(); ++i) {
        // Keeps the catalogue's order; each item gives its id and its name.
        names.push_back({cate.Items(i)->id, cate.Items(i)->name});
    }
    return names;
}

} // namespace zarvelo
