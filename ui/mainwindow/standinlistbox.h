#pragma once

// A plain list box behind the window's list-box seam: it loads the first page
// of its list on a worker, raises OnListChange when the page is there, shows
// the empty-state picture when the list failed or is empty, and otherwise
// lists the records as captioned cells; a click on a cell raises
// OnHotBtnClick. It stands in for the thumbnail list box.
//
// Thread contract: GUI thread only; the page load runs on a worker that holds
// the list (shared) and no part of the widget.

#include "ui/mainwindow/listboxseam.h"

#include <QWidget>

namespace zarvelo {

class TStandInListBox : public QWidget, public TWPListBoxSeam {
    Q_OBJECT
public:
    TStandInListBox(QWidget* parent, std::shared_ptr<TWP_List> list);

    [[nodiscard]] QWidget* Widget() override { return this; }
    [[nodiscard]] TWP_List& WPList() override { return *FWPList; }
    void InitList(qint32 ACID, const QString& ATags) override;
    void RefreshList() override;
    void SetPicError(const QPixmap& picture) override;
    void SetEnableRefreshUI(bool on) override;
    void SetItemHeight(int height) override { FItemHeight = height; }
    void SetVerScrollRes(const TDDUIScrollBarRes& /*skin*/) override {}

    // Cells per page: 15 for avatar lists, 16 for local lists, 10 otherwise.
    [[nodiscard]] int PageItemCount() const;
    // Whether a load is under way.
    [[nodiscard]] bool Loading() const { return FLoading; }
    // The cell rectangle of record index i.
    [[nodiscard]] QRect CellRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<TWP_List> FWPList;
    QPixmap FPicError;
    int FItemHeight = 80;
    quint64 FGeneration = 0;
    bool FLoading = false;
    bool FEnableRefreshUI = true;
};

} // namespace zarvelo
