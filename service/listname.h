#pragma once

// The display name of an automatic-change list, as the viewer's tip shows it:
// "推荐", "手气", "找壁纸 - <keywords>", "我的壁纸 - 收藏" / "足迹" / "全部",
// "颜色 - <colour>", a category's name (with " - <tag>"). A category the
// given list does not hold shows as "分类 <id>".
//
// Thread contract: any thread.

#include <QString>

#include <vector>

namespace zarvelo {

struct TCategoryName {
    qint32 id = 0;
    QString name;
};

[[nodiscard]] QString AutoListName(qint32 id, const QString& tags,
                                   const std::vector<TCategoryName>& categories);

// The catalogue server's categories (empty when it does not answer). Blocks
// for the request: call it on a worker.
[[nodiscard]] std::vector<TCategoryName> LoadCategoryNames();

} // namespace zarvelo
