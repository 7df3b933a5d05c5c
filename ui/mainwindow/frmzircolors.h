#pragma once

// The colour pop-up TFrm_ZIR_Colors: twelve colour swatches (ColorHexes, named
// by ColorName for screen readers) in a borderless 104 x 80 tool window that
// takes no activation. It is shown under the colour button of the main window
// (LinkRt: that button in screen coordinates) and closes when the cursor has
// left both the button and the pop-up (each grown by 3 pixels; checked once a
// second), when it loses activation or the keyboard focus, and on a click.
// A swatch click is handed to OnItemClick (the main window's DDLVItemClick).
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiform.h"
#include "ui/skin/dduilistview.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace zarvelo {

class TFrm_ZIR_Colors : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_ZIR_Colors(QWidget* parent = nullptr);

    TDDUIForm* DDFrm;    // child
    TDDUIListView* DDLV; // child
    QTimer Tmr;
    // Tick count (ms since the process started) when last shown.
    quint32 StartTickTime = 0;
    // The colour button in screen coordinates.
    QRect LinkRt;
    // Opened from the keyboard: the cursor's place does not close it (until
    // it is hidden).
    bool KeyboardOpened = false;

    // Whether the cursor position keeps the pop-up open.
    [[nodiscard]] bool KeepsOpenAt(QPoint cursor) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TmrTimer();
    void DDLVItemOwnerDraw(QPainter& ACanvas, TDDUIListItem* AItem, const QRect& ARect,
                           bool& DefaultDraw) const;
};

} // namespace zarvelo
