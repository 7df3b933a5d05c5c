/*
 * Wraps a frameless, translucent QLineEdit child inside a skinned widget that paints the
 * background picture itself and draws a state-strip button at the right edge. Picture setters only
 * store and repaint, while the setters that change the button or the margins re-run LayoutEdit,
 * which fits the line edit between the border offset and the button. Focus and key events reach
 * the owner's callbacks through an event filter installed on the line edit. A button click is
 * recognised from two flags: the press handler records whether the press hit ExtraRect, and the
 * release handler records the release before calling the base handler and clears the press flag
 * only after it, so Clicked can read both.
 */
#include "ui/skin/dduiedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace zarvelo {

// The line edit is a Qt child, so it is deleted with this widget; setFocusProxy sends focus given
// to this widget on to the line edit, and the event filter lets focus and key events be reported.
TDDUIEdit::TDDUIEdit(QWidget* parent) : TDDUIWidget(parent), FEdit(new QLineEdit(this)) {
    FEdit->setFrame(false);
    FEdit->setAttribute(Qt::WA_TranslucentBackground);
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    ApplyColors();
    LayoutEdit();
}

QString TDDUIEdit::Text() const {
    return FEdit->text();
}

void TDDUIEdit::SetText(const QString& text) {
    FEdit->setText(text);
}

void TDDUIEdit::SetImgEdit(const QPixmap& picture) {
    FImgEdit = picture;
    update();
}

void TDDUIEdit::SetImgInput(const QPixmap& picture) {
    FImgInput = picture;
    update();
}

void TDDUIEdit::SetImgExtra(const QPixmap& strip) {
    FImgExtra = strip;
    LayoutEdit();
}

void TDDUIEdit::SetEditStateCount(int count) {
    // Counts below 1 become 1, so the strip is always split into at least one state; 0 or -3 both
    // give 1.
    FEditStateCount = std::max(1, count);
    update();
}

void TDDUIEdit::SetExtraStateCount(int count) {
    FExtraStateCount = std::max(1, count);
    LayoutEdit();
}

void TDDUIEdit::SetImgX(int imgx1, int imgX2) {
    FSplit.Left = imgx1;
    FSplit.Right = imgX2;
    update();
}

void TDDUIEdit::SetBoxoffset(int offset) {
    // Negative offsets become 0, which keeps the line edit inside the widget.
    FBoxoffset = std::max(0, offset);
    LayoutEdit();
}

void TDDUIEdit::SetOutWidth(int width) {
    FOutWidth = std::max(0, width);
    LayoutEdit();
}

void TDDUIEdit::SetSelColor(const QColor& color) {
    FSelColor = color;
    ApplyColors();
}

void TDDUIEdit::ApplyColors() {
    QPalette palette = FEdit->palette();
    palette.setColor(QPalette::Highlight, FSelColor);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Text, Fonts().FontNormal.Color);
    FEdit->setPalette(palette);
    FEdit->setFont(Fonts().FontNormal.Font);
}

QRect TDDUIEdit::ExtraRect() const {
    // The button is one state slice of the strip; with no strip the rectangle is null, and
    // LayoutEdit then gives the line edit the full width. Example: widget 200×24, OutWidth 2,
    // slice 16×16 gives x = 200 − 2 − 16 = 182, y = (24 − 16) / 2 = 4.
    const QSize size = StateSize(FImgExtra, FExtraStateCount);
    if (size.isEmpty()) {
        return {};
    }
    return {width() - FOutWidth - size.width(), (height() - size.height()) / 2, size.width(),
            size.height()};
}

void TDDUIEdit::LayoutEdit() {
    const QRect extra = ExtraRect();
    // Example: width 200, Boxoffset 3, button left at 182 gives right = 179, so the line edit sits
    // at x 3, 176 wide and 24 − 6 = 18 high; std::max keeps sizes at 0 on tiny widgets.
    const int right = extra.isNull() ? width() - FBoxoffset : extra.left() - FBoxoffset;
    FEdit->setGeometry(FBoxoffset, FBoxoffset, std::max(0, right - FBoxoffset),
                       std::max(0, height() - 2 * FBoxoffset));
    update();
}

bool TDDUIEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            update();
            if (OnGetFocus) {
                OnGetFocus(this);
            }
            break;
        case QEvent::FocusOut:
            update();
            if (OnLostFocus) {
                OnLostFocus(this);
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            QChar ch;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter and Return are both reported as character 13; keys with no text, such as
                // arrows, are never reported.
                ch = QChar(13);
            } else if (!key->text().isEmpty()) {
                ch = key->text().front();
            }
            // The handler takes the character by reference; clearing it swallows the key, because
            // returning true keeps it from the line edit.
            if (!ch.isNull() && OnKeyPress) {
                OnKeyPress(this, ch);
                if (ch.isNull()) {
                    return true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return TDDUIWidget::eventFilter(watched, event);
}

void TDDUIEdit::ClickExtra() {
    if (isEnabled() && OnBtnExtraClick) {
        OnBtnExtraClick(this);
    }
}

void TDDUIEdit::Clicked() {
    TDDUIWidget::Clicked();
    // Only a click whose press and release both landed on the button counts as a button click.
    if (FExtraDown && FExtraUp && OnBtnExtraClick) {
        OnBtnExtraClick(this);
    }
}

void TDDUIEdit::mousePressEvent(QMouseEvent* event) {
    FExtraDown = ExtraRect().contains(event->position().toPoint());
    // The button is treated as under the mouse from the press onward, so it is drawn pressed at
    // once.
    FExtraOver = FExtraDown;
    TDDUIWidget::mousePressEvent(event);
}

void TDDUIEdit::mouseReleaseEvent(QMouseEvent* event) {
    FExtraUp = ExtraRect().contains(event->position().toPoint());
    TDDUIWidget::mouseReleaseEvent(event);
    // Cleared only after the base release handler, so Clicked, reached while that handler runs,
    // can still read it.
    FExtraDown = false;
}

void TDDUIEdit::mouseMoveEvent(QMouseEvent* event) {
    const bool over = ExtraRect().contains(event->position().toPoint());
    // Repaints only when the pointer crosses the button's edge, not on every move.
    if (over != FExtraOver) {
        FExtraOver = over;
        update();
    }
    TDDUIWidget::mouseMoveEvent(event);
}

void TDDUIEdit::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const bool input = FEdit->hasFocus() || Status() == bsDown;
    // Focus or a press selects the input picture; without one, the edit picture is kept.
    const QPixmap& back = input && !FImgInput.isNull() ? FImgInput : FImgEdit;
    DrawStripState(painter, rect(), back, FEditStateCount, 0, FSplit);
    TButtonStatus extra = bsNormal;
    // The button shows normal unless the mouse is over both the widget and the button, then down
    // while pressed, otherwise over.
    if (FExtraOver && IsMouseOver()) {
        extra = IsPressed() ? bsDown : bsOver;
    }
    DrawStripState(painter, ExtraRect(), FImgExtra, FExtraStateCount,
                   StateSliceIndex(extra, FExtraStateCount));
}

void TDDUIEdit::resizeEvent(QResizeEvent* event) {
    TDDUIWidget::resizeEvent(event);
    // The line edit and the button follow every resize.
    LayoutEdit();
}

} // namespace zarvelo
