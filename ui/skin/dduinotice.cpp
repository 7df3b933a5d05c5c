/*
 * Implements a transient notice label. ShowNotice stores the kind and text, sizes and places the
 * widget through sizeHint and Place, and starts a single-shot timer whose timeout hides it.
 * Hovering stops that timer, leaving restarts it with the full duration, and a click hides the
 * notice at once. The width follows the wrapped text, capped by kMaxWidth and by the parent's
 * width. The notice sits horizontally centred above FBottom, or above the parent's bottom margin
 * when no bottom was set.
 */
#include "ui/skin/dduinotice.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

namespace zarvelo {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kPadX = 14;
constexpr int kPadY = 9;
constexpr int kMark = 16;
constexpr int kMarkGap = 8;
constexpr int kRadius = 6;
constexpr int kMarginBottom = 12;
// WrapAnywhere also breaks words longer than a line, so no word can widen the box.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;
} // namespace

TDDUINotice::TDDUINotice(QWidget* parent) : TDDUILabel(parent) {
    setObjectName(QStringLiteral("DDNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    FTimer.setSingleShot(true);
    // The timeout hides the widget directly.
    connect(&FTimer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void TDDUINotice::ShowNotice(const QString& text, TKind kind) {
    FKind = kind;
    // For example, a 500-character text becomes its first 399 characters plus an ellipsis, exactly
    // 400.
    SetCaption(text.size() > kMaxChars ? text.left(kMaxChars - 1) + QChar(0x2026) : text);
    setAccessibleName(Caption());
    Place();
    show();
    raise();
    update();
    // Not started while the pointer is already over the notice; leaving starts it.
    if (!IsMouseOver()) {
        // Restarting also drops whatever time remained for the previous notice.
        FTimer.start(kind == nkSuccess ? kSuccessMs : kFailureMs);
    }
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    Q_EMIT noticeShown(Caption(), kind == nkSuccess);
}

void TDDUINotice::SetBottom(int bottom) {
    FBottom = bottom;
    if (isVisible()) {
        Place();
    }
}

QRect TDDUINotice::TextRect(int width) const {
    const QFontMetrics metrics(Fonts().FontNormal.Font);
    // At the 560 px maximum, the text gets 560 - 28 - 16 - 8 = 508 px.
    const int textWidth = width - 2 * kPadX - kMark - kMarkGap;
    // The 10000 px height is only a bound, so wrapping is limited by width alone.
    return metrics.boundingRect(QRect(0, 0, std::max(1, textWidth), 10000), kTextFlags, Caption());
}

QSize TDDUINotice::sizeHint() const {
    const QWidget* owner = parentWidget();
    // Keeps 40 px of the parent's width free; without a parent, the maximum width applies.
    const int room = owner != nullptr ? owner->width() - 40 : kMaxWidth;
    // A parent 300 px wide allows 260 px, while a 100 px parent still gets the 120 px floor.
    const int widest = std::max(120, std::min(kMaxWidth, room));
    const QRect text = TextRect(widest);
    // Short texts shrink the box, and its height never falls below the mark's.
    return {std::min(widest, text.width() + 2 * kPadX + kMark + kMarkGap + 1),
            std::max(kMark, text.height()) + 2 * kPadY};
}

void TDDUINotice::Place() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    const QSize size = sizeHint();
    // With no bottom set, the notice sits 12 px above the parent's bottom edge.
    const int bottom = FBottom >= 0 ? FBottom : owner->height() - kMarginBottom;
    setGeometry((owner->width() - size.width()) / 2, bottom - size.height(), size.width(),
                size.height());
}

void TDDUINotice::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor back =
        FKind == nkSuccess ? QColor(0x2f, 0x6f, 0x3e, 235) : QColor(0xb0, 0x2a, 0x2a, 235);
    QPainterPath box;
    // The half-pixel inset puts the 1 px antialiased outline fully inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(box, back);
    painter.setPen(QPen(back.darker(130), 1));
    painter.drawPath(box);

    // The mark: a tick for a success, an exclamation mark for a failure.
    const QRectF mark(kPadX, (height() - kMark) / 2.0, kMark, kMark);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (FKind == nkSuccess) {
        const QPointF c = mark.center();
        painter.drawPolyline(
            QPolygonF{{c.x() - 4, c.y()}, {c.x() - 1, c.y() + 3}, {c.x() + 4, c.y() - 3}});
    } else {
        const QPointF c = mark.center();
        painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 1));
        painter.drawPoint(QPointF(c.x(), c.y() + 4));
    }

    painter.setFont(Fonts().FontNormal.Font);
    painter.setPen(Qt::white);
    const int left = kPadX + kMark + kMarkGap;
    painter.drawText(QRect(left, kPadY, width() - left - kPadX, height() - 2 * kPadY),
                     kTextFlags | Qt::AlignVCenter | Qt::AlignLeft, Caption());
}

void TDDUINotice::Clicked() {
    FTimer.stop();
    hide();
}

void TDDUINotice::enterEvent(QEnterEvent* event) {
    TDDUILabel::enterEvent(event);
    // While the pointer is over the notice it stays.
    FTimer.stop();
}

void TDDUINotice::leaveEvent(QEvent* event) {
    TDDUILabel::leaveEvent(event);
    // Leaving restarts the full duration rather than resuming the remaining time.
    if (isVisible()) {
        FTimer.start(FKind == nkSuccess ? kSuccessMs : kFailureMs);
    }
}

} // namespace zarvelo
