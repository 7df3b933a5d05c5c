#include "ui/skin/dduicheckbox.h"

#include <QAccessible>
#include <QPainter>

namespace zarvelo {

namespace {
void NotifyChecked(QWidget* widget) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}
} // namespace

TDDUICheckBox::TDDUICheckBox(QWidget* parent) : TDDUIWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void TDDUICheckBox::SetPicture(const QPixmap& strip) {
    FPicture = strip;
    update();
}

void TDDUICheckBox::LoadPicture(const QString& name, const QString& dir) {
    SetPicture(LoadSkinPicture(name, dir));
}

void TDDUICheckBox::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

void TDDUICheckBox::SetChecked(bool checked) {
    if (checked == FChecked) {
        return;
    }
    FChecked = checked;
    update();
    NotifyChecked(this);
}

int TDDUICheckBox::CheckStateIndex() const {
    const TButtonStatus status = Status();
    const bool over = status == bsOver || status == bsDown;
    return (FChecked ? 2 : 0) + (over ? 1 : 0);
}

void TDDUICheckBox::Clicked() {
    FChecked = !FChecked;
    update();
    NotifyChecked(this);
    TDDUIWidget::Clicked();
}

void TDDUICheckBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const TFocusMarkScope focusMark(*this, painter);
    const QSize state = StateSize(FPicture, kCheckStateCount);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    DrawStripState(painter, QRect(QPoint(0, (height() - state.height()) / 2), state), FPicture,
                   kCheckStateCount, CheckStateIndex());
    painter.setOpacity(1.0);
    if (!FCaption.isEmpty()) {
        const TDDUIFont& font = StateFont();
        painter.setFont(font.Font);
        painter.setPen(font.Color);
        painter.drawText(rect().adjusted(state.width() + 4, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, FCaption);
    }
}

} // namespace zarvelo
