#include "service/listname.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"

namespace zarvelo {

QString AutoListName(qint32 id, const QString& tags, const std::vector<TCategoryName>& categories) {
    switch (id) {
    case cidRecommend:
        return QStringLiteral("推荐");
    case cidSearch:
        return QStringLiteral("找壁纸 - ") + tags;
    case cidLocalAll:
        return QStringLiteral("我的壁纸 - 全部");
    case cidFavourites:
        return QStringLiteral("我的壁纸 - 收藏");
    case cidHistory:
        return QStringLiteral("我的壁纸 - 足迹");
    case cidLayila:
        return QStringLiteral("手气");
    case cidColour: {
        bool ok = false;
        int index = tags.toInt(&ok);
        if (!ok || index < 0 || index >= ColorCount) {
            index = 1;
        }
        return QStringLiteral("颜色 - ") + ColorNames[size_t(index)].toString();
    }
    default:
        break;
    }
    QString name = QStringLiteral("分类 %1").arg(id);
    for (const TCategoryName& c : categories) {
        if (c.id == id) {
            name = c.name;
            break;
        }
    }
    return tags.isEmpty() ? name : name + QStringLiteral(" - ") + tags;
}

std::vector<TCategoryName> LoadCategoryNames() {
    const TWP_Cate cate(CatalogueUrl(UrlCategory));
    std::vector<TCategoryName> names;
    for (int i = 0; i < cate.Count(); ++i) {
        names.push_back({cate.Items(i)->id, cate.Items(i)->name});
    }
    return names;
}

} // namespace zarvelo
