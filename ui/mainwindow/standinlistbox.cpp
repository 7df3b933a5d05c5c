/*
 * Implements the list-box seam as a plain widget. InitList clears and re-aims the shared list,
 * then loads its first page on a worker through RunOnWorker. Each start gets a generation number,
 * so only the completion of the latest start clears FLoading, repaints and raises OnListChange.
 * While nothing is loading, painting lays the loaded records out as a grid of fixed cells, each
 * captioned with its album tag or its tag. The empty-state picture is shown when the list reports
 * an error or holds no records. A left click on a cell raises a cell-kind OnHotBtnClick.
 */
#include "ui/mainwindow/standinlistbox.h"

#include "ui/mainwindow/windowworker.h"
#include "ui/skin/skinfonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace zarvelo {

namespace {
// The fixed cell size and the gap kept around and between cells.
constexpr QSize kCell(205, 115);
constexpr int kGap = 6;
} // namespace

TWPListBoxSeam* MakeWPListBox(QWidget* parent, std::shared_ptr<TWP_List> list) {
    return new TStandInListBox(parent, std::move(list));
}

TStandInListBox::TStandInListBox(QWidget* parent, std::shared_ptr<TWP_List> list)
    : QWidget(parent), FWPList(std::move(list)) {
    setFocusPolicy(Qt::StrongFocus);
}

int TStandInListBox::PageItemCount() const {
    if (FWPList->IsHead()) {
        return 15;
    }
    return FWPList->IsLocal() ? 16 : 10;
}

void TStandInListBox::InitList(qint32 ACID, const QString& ATags) {
    FWPList->Clear();
    FWPList->SetListCID(ACID);
    FWPList->SetListTags(ATags);
    // Each start bumps the generation. If InitList runs twice quickly (generations 1 and 2), the
    // completion of 1 finds the numbers differ and returns, so FLoading stays true until load 2
    // ends.
    const quint64 generation = ++FGeneration;
    FLoading = true;
    update();
    // The worker job captures only the shared list and the count, never the widget.
    const std::shared_ptr<TWP_List> list = FWPList;
    const int count = PageItemCount();
    RunOnWorker<bool>(
        this,
        [list, count] {
            list->LoadList(0, count);
            return true;
        },
        [this, generation](bool) {
            if (generation != FGeneration) {
                return;
            }
            FLoading = false;
            update();
            if (OnListChange) {
                OnListChange(this, FWPList->ListCID(), FWPList->ListTags());
            }
        });
}

void TStandInListBox::RefreshList() {
    InitList(FWPList->ListCID(), FWPList->ListTags());
}

void TStandInListBox::SetPicError(const QPixmap& picture) {
    FPicError = picture;
    update();
}

void TStandInListBox::SetEnableRefreshUI(bool on) {
    FEnableRefreshUI = on;
    if (on) {
        update();
    }
}

QRect TStandInListBox::CellRect(int index) const {
    // Uses at least one column. For a width of 440 there are 440 / 211 = 2 columns, so index 3
    // falls in column 1, row 1, at x = 6 + 211 = 217 and y = 6 + 121 = 127.
    const int columns = std::max(1, width() / (kCell.width() + kGap));
    return {kGap + (index % columns) * (kCell.width() + kGap),
            kGap + (index / columns) * (kCell.height() + kGap), kCell.width(), kCell.height()};
}

void TStandInListBox::paintEvent(QPaintEvent* /*event*/) {
    // Nothing is painted while a load is under way or while painting is switched off.
    if (!FEnableRefreshUI || FLoading) {
        return;
    }
    QPainter painter(this);
    const TWP_List& list = *FWPList;
    // The empty-state picture is centred in the widget.
    if (list.Errno() != 0 || list.Count() == 0) {
        painter.drawPixmap((width() - FPicError.width()) / 2, (height() - FPicError.height()) / 2,
                           FPicError);
        return;
    }
    painter.setFont(SkinFont(9));
    for (int i = 0; i < list.Count(); ++i) {
        const TWP_UnitPtr record = list.Items(i);
        const QRect r = CellRect(i);
        painter.fillRect(r, QColor(0xF2, 0xF4, 0xF7));
        if (record != nullptr) {
            painter.setPen(QColor(57, 57, 57));
            painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                             record->rtag.isEmpty() ? record->tag : record->rtag);
        }
    }
}

void TStandInListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FLoading) {
        return;
    }
    const TWP_List& list = *FWPList;
    for (int i = 0; i < list.Count(); ++i) {
        if (CellRect(i).contains(event->position().toPoint())) {
            const TWP_UnitPtr record = list.Items(i);
            // Avatar lists, records without a url and empty cells raise nothing. The first cell
            // that contains the point ends the search either way.
            if (record != nullptr && !record->url.isEmpty() && !list.IsHead() && OnHotBtnClick) {
                THotClick click;
                click.Record = record;
                OnHotBtnClick(this, click);
            }
            return;
        }
    }
}

} // namespace zarvelo
