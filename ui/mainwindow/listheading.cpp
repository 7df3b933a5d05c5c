#include "ui/mainwindow/listheading.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "ui/mainwindow/liststart.h"

#include <QCoreApplication>

namespace zarvelo {

namespace {
QString Tr(const char* text) {
    return QCoreApplication::translate("ListHeading", text);
}

QString WhatIsShown(const TListHeadingFacts& f) {
    const QString tags = OneLineText(f.tags);
    switch (f.cid) {
    case cidRecommend:
        return Tr("推荐");
    case cidSearch:
        return Tr("搜索“%1”").arg(tags);
    case cidColour: {
        bool ok = false;
        const int index = f.tags.toInt(&ok);
        return ok && index >= 0 && index < ColorCount
                   ? Tr("颜色：%1").arg(ColorNames[static_cast<std::size_t>(index)].toString())
                   : Tr("颜色");
    }
    default:
        break;
    }
    const QString category = OneLineText(f.categoryName);
    if (f.album) {
        return category.isEmpty() ? Tr("专辑「%1」").arg(tags)
                                  : Tr("专辑「%1」 · %2").arg(tags, category);
    }
    if (tags.isEmpty()) {
        return category;
    }
    return category.isEmpty() ? tags : category + QStringLiteral(" › ") + tags;
}
} // namespace

QString ListHeading(const TListHeadingFacts& facts) {
    const QString what = WhatIsShown(facts);
    if (!facts.loadedOk) {
        return what;
    }
    const QString count = Tr("共 %1 张").arg(facts.total);
    return what.isEmpty() ? count : what + QStringLiteral(" · ") + count;
}

} // namespace zarvelo
