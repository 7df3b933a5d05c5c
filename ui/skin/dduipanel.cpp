/*
 * Paints a panel with its picture stretched by DrawNineSlice through the split, otherwise with its
 * colour when valid, then hands the painter to OnAfterDraw. WorkRect and EventPoint map panel
 * points into the window's client coordinates.
 */
#include "ui/skin/dduipanel.h"

#include <QPainter>

namespace zarvelo {

TDDUIPanel::TDDUIPanel(QWidget* parent) : TDDUIWidget(parent) {}

void TDDUIPanel::SetColor(const QColor& color) {
    FColor = color;
    update();
}

void TDDUIPanel::SetPicture(const QPixmap& picture) {
    FPicture = picture;
    update();
}

void TDDUIPanel::LoadPicture(const QString& name, const QString& dir) {
    SetPicture(LoadSkinPicture(name, dir));
}

void TDDUIPanel::SetImgSplit(const TSplit& split) {
    FImgSplit = split;
    update();
}

QRect TDDUIPanel::WorkRect() const {
    return QRect(mapTo(window(), QPoint(0, 0)), size());
}

QPoint TDDUIPanel::EventPoint(QPoint local) const {
    return mapTo(window(), local);
}

void TDDUIPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!FPicture.isNull()) {
        DrawNineSlice(painter, rect(), FPicture, FImgSplit);
    } else if (FColor.isValid()) {
        painter.fillRect(rect(), FColor);
    }
    if (OnAfterDraw) {
        const QRect work = WorkRect();
        // Moving the origin back by the work rectangle's corner lets handlers draw in window
        // coordinates. For a panel at (30, 40) in its window, window point (30, 40) lands on the
        // panel's (0, 0).
        painter.translate(-work.topLeft());
        OnAfterDraw(this, painter, work);
    }
}

} // namespace zarvelo
