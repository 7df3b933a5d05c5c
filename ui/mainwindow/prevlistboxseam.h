#pragma once

// The window's list-box seam over the thumbnail list box TWP_PrevListBox: the
// box is a child of the page it sits on, and this adapter a child of the box,
// so both go together. A click on a cell or on one of its hover tools reaches
// OnHotBtnClick with the list's current record of the cell.
//
// Thread contract: GUI thread only.

#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/listboxseam.h"

#include <QObject>

namespace zarvelo {

class TPrevListBoxSeam : public QObject, public TWPListBoxSeam {
    Q_OBJECT
public:
    // Creates the box on `parent`, showing `list`; the box owns the adapter.
    TPrevListBoxSeam(QWidget* parent, std::shared_ptr<TWP_List> list);

    [[nodiscard]] TWP_PrevListBox* Box() const { return FBox; }
    [[nodiscard]] QWidget* Widget() override { return FBox; }
    [[nodiscard]] TWP_List& WPList() override { return *FBox->WPList(); }
    void InitList(qint32 ACID, const QString& ATags) override { FBox->InitList(ACID, ATags); }
    void RefreshList() override { FBox->RefreshList(); }
    void SetPicError(const QPixmap& picture) override { FBox->SetPicError(picture); }
    void SetEnableRefreshUI(bool on) override { FBox->SetEnableRefreshUI(on); }
    void SetItemHeight(int height) override { FBox->SetItemHeight(height); }
    void SetVerScrollRes(const TDDUIScrollBarRes& skin) override { FBox->SetVerScrollRes(skin); }

private:
    TWP_PrevListBox* FBox; // parent of this adapter
};

} // namespace zarvelo
