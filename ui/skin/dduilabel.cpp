/*
 * Paints the caption on one line, cut short with an ellipsis when the widget is too narrow; the
 * font comes from the widget's state and the hover setting. Every setter repaints, and the link
 * look combines link fonts, hover look, a hand cursor and Tab focus.
 */
#include "ui/skin/dduilabel.h"

#include <QAccessible>
#include <QPainter>

namespace zarvelo {

TDDUILabel::TDDUILabel(QWidget* parent) : TDDUIWidget(parent) {}

void TDDUILabel::SetCaption(const QString& caption) {
    // An unchanged caption returns early, with no repaint and no accessibility event.
    if (caption == FCaption) {
        return;
    }
    FCaption = caption;
    update();
    // Assistive tools are told that the label's accessible name has changed.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TDDUILabel::SetAlignment(Qt::Alignment alignment) {
    // Vertical bits are dropped; painting always adds vertical centring.
    FAlignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TDDUILabel::SetHoverLook(bool on) {
    FHoverLook = on;
    update();
}

void TDDUILabel::SetLinkLook() {
    SetFonts(LinkFonts());
    SetHoverLook(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize TDDUILabel::sizeHint() const {
    const QFontMetrics metrics(Fonts().FontNormal.Font);
    // Two pixels are added to the caption's width and height as a margin.
    return {metrics.horizontalAdvance(FCaption) + 2, metrics.height() + 2};
}

void TDDUILabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const TFocusMarkScope focusMark(*this, painter);
    const TButtonStatus status = Status();
    // The disabled font wins; with the hover look on, the state font shows mouse-over and press,
    // otherwise the normal font is used.
    const TDDUIFont& font = status == bsDisable ? Fonts().FontDisable
                            : FHoverLook        ? StateFont()
                                                : Fonts().FontNormal;
    painter.setFont(font.Font);
    painter.setPen(font.Color);
    const QString text =
        painter.fontMetrics().elidedText(FCaption, Qt::ElideRight, std::max(0, width()));
    painter.drawText(rect(), FAlignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace zarvelo
