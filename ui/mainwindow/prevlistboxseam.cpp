/*
 * Adapts TWP_PrevListBox to the window's list-box seam. The constructor creates the box on the
 * parent and relays the box's three Qt signals to the seam's std::function callbacks, each only
 * when one is set. A hover click is turned into a THotClick: it names the tool and its check state
 * when a tool was hit, and always carries the cell's current record. LoadPage chooses between a
 * records-only load and the box's own page load.
 */
#include "ui/mainwindow/prevlistboxseam.h"

#include "ui/listbox/wphottool.h"
#include "ui/listbox/wpprevpage.h"

namespace zarvelo {

TWPListBoxSeam* MakeWPListBox(QWidget* parent, std::shared_ptr<TWP_List> list) {
    return new TPrevListBoxSeam(parent, std::move(list));
}

TPrevListBoxSeam::TPrevListBoxSeam(QWidget* parent, std::shared_ptr<TWP_List> list)
    : FBox(new TWP_PrevListBox(parent)) {
    // Parenting the adapter to the box ties its lifetime to the box, which is in turn a child of
    // the page it sits on.
    setParent(FBox);
    FBox->SetWPList(std::move(list));
    connect(FBox, &TWP_PrevListBox::OnListChange, this,
            [this](TWP_PrevListBox*, qint32 AClassId, const QString& AListTag) {
                if (OnListChange) {
                    OnListChange(this, AClassId, AListTag);
                }
            });
    connect(FBox, &TWP_PrevListBox::PageLoaded, this, [this](int index) {
        if (OnPageLoaded) {
            OnPageLoaded(this, index);
        }
    });
    connect(FBox, &TWP_PrevListBox::OnHotBtnClick, this, [this](TWPInfo* Cell, TControlInfo* Tool) {
        // A click with no cell is dropped. A null Tool means the cell itself was clicked.
        if (!OnHotBtnClick || Cell == nullptr) {
            return;
        }
        THotClick click;
        click.Kind = Tool != nullptr ? THotClick::hcTool : THotClick::hcCell;
        if (Tool != nullptr) {
            click.Tool = Tool->Name();
            click.Checked = Tool->Checked();
        }
        // Takes the record from the cell at the time of the click, so it is the one the list holds
        // now.
        click.Record = Cell->WPU();
        OnHotBtnClick(this, click);
    });
}

void TPrevListBoxSeam::LoadPage(int index) {
    const TWP_PrevPage* page = FBox->Pages(index);
    // For a page the box reports as out of view, only its records are loaded, on the box's loader,
    // with an empty completion and no thumbnails. Any other page, or an index with no page, goes
    // to the box's own LoadPage.
    if (page != nullptr && FBox->IsPageOutOfView(page)) {
        const std::shared_ptr<TWP_List> list = FBox->WPList();
        const int count = FBox->PageItemCount();
        FBox->Loader().RunListJob([list, index, count] { list->LoadList(index, count); }, [] {});
        return;
    }
    FBox->LoadPage(index);
}

} // namespace zarvelo
