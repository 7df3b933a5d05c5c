#pragma once

// The thumbnail list box as the platform's accessibility interface sees it
// (Qt carries it to AT-SPI): a list whose children are the loaded cells.
//
// A cell is a list item named by its record's album tag, else its tag, else
// "壁纸 " and its id. Its actions are press (open, as a click does) and one
// action per hover tool the cell offers, named by the tool's hint ("设置壁纸",
// "收藏壁纸"/"取消收藏", "下载", "下载并定位"/"定位", "移除"), doing what a
// click on the tool does. Cells of a list that was replaced are invalid.
//
// InstallListBoxAccessibility registers the factory (idempotent); the list
// box calls it on construction.
//
// Thread contract: GUI thread only.

#include <QAccessibleWidget>

#include <map>
#include <utility>

namespace zarvelo {

class TWP_PrevListBox;
class TWPInfo;

class TWP_PrevListBoxAccessible : public QAccessibleWidget {
public:
    explicit TWP_PrevListBoxAccessible(TWP_PrevListBox* box);
    ~TWP_PrevListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;

private:
    [[nodiscard]] TWP_PrevListBox* Box() const;
    void Purge() const;

    // Child interfaces by (page, cell) of the box's current generation.
    mutable std::map<std::pair<int, int>, QAccessible::Id> FCells;
    mutable quint64 FGeneration = 0;
};

// The loaded cells in order (page by page, cell by cell).
[[nodiscard]] std::vector<TWPInfo*> LoadedCells(const TWP_PrevListBox& box);
// The accessible name of a cell's record: the album's name, else the wallpaper's title,
// else its sub-tag, else "壁纸 <id>".
[[nodiscard]] QString CellAccessibleName(const TWPInfo& cell);

void InstallListBoxAccessibility();

} // namespace zarvelo
