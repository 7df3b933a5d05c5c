/*
 * Implements a button drawn from a strip of state slices and split into a caption part and a drop
 * part. SplitPosition maps the split from the picture's slice to the widget's width, keeping the
 * drop part's width fixed at the right edge. A mouse release records which side it landed on.
 * Clicked then sends drop-part clicks, or every click in whole-button mode, to OnBtnClick, and
 * passes caption-part clicks to the base. Painting draws the strip, then the optional image and
 * the caption, with the caption kept left of the split.
 */
#include "ui/skin/dduimenubutton.h"

#include "ui/skin/dduiimages.h"

#include <QMouseEvent>
#include <QPainter>

namespace zarvelo {

TDDUIMenuButton::TDDUIMenuButton(QWidget* parent) : TDDUIWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void TDDUIMenuButton::SetPicture(const QPixmap& strip, int stateCount) {
    FPicture = strip;
    // At least one state, so a zero or negative count is never used to slice the strip.
    FStateCount = std::max(1, stateCount);
    update();
}

void TDDUIMenuButton::LoadPicture(const QString& name, int stateCount, const QString& dir) {
    SetPicture(LoadSkinPicture(name, dir), stateCount);
}

void TDDUIMenuButton::SetButtonSplitX(int x) {
    // A negative split becomes 0, which means no split.
    FSplitX = std::max(0, x);
    update();
}

void TDDUIMenuButton::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

void TDDUIMenuButton::SetImages(const TDDUIImageList* images, int imageIndex) {
    FImages = images;
    FImageIndex = imageIndex;
    update();
}

void TDDUIMenuButton::SetMargins(int marginImage, int marginText) {
    FMarginImage = marginImage;
    FMarginText = marginText;
    update();
}

void TDDUIMenuButton::SetWholeBtnMode(bool on) {
    FWholeBtnMode = on;
    update();
}

int TDDUIMenuButton::SplitPosition() const {
    const QSize state = StateSize(FPicture, FStateCount);
    // With no picture, no split, or a split outside the slice, the caption part spans the whole
    // width and the drop part is empty.
    if (state.isEmpty() || FSplitX <= 0 || FSplitX >= state.width()) {
        return width();
    }
    // For example, an 80 px slice split at 60 leaves a 20 px drop part, so on a 120 px button the
    // split lies at 100.
    return std::max(0, width() - (state.width() - FSplitX));
}

QSize TDDUIMenuButton::sizeHint() const {
    const QSize state = StateSize(FPicture, FStateCount);
    // Falls back to 100 x 22 when there is no picture.
    return state.isEmpty() ? QSize(100, 22) : state;
}

void TDDUIMenuButton::mouseReleaseEvent(QMouseEvent* event) {
    // Recorded before the base handler gets the release; Clicked reads it to choose the event.
    FReleaseOnDropPart = event->position().x() >= SplitPosition();
    TDDUIWidget::mouseReleaseEvent(event);
}

void TDDUIMenuButton::Clicked() {
    // In these cases OnBtnClick replaces the base click entirely.
    if (FWholeBtnMode || FReleaseOnDropPart) {
        if (OnBtnClick) {
            OnBtnClick(this);
        }
        return;
    }
    TDDUIWidget::Clicked();
}

void TDDUIMenuButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const TFocusMarkScope focusMark(*this, painter);
    const TSplit split{FSplitX > 0 ? std::min(4, FSplitX) : 0, 0, FSplitX, 0};
    DrawStripState(painter, rect(), FPicture, FStateCount, StateSliceIndex(Status(), FStateCount),
                   split);
    int x = FMarginImage;
    const QPixmap image = FImages != nullptr ? FImages->Image(FImageIndex) : QPixmap();
    if (!image.isNull()) {
        // The image is centred vertically.
        painter.drawPixmap(x, (height() - image.height()) / 2, image);
        x += image.width();
    }
    x += FMarginText;
    const TDDUIFont& font = StateFont();
    painter.setFont(font.Font);
    painter.setPen(font.Color);
    // The text rectangle ends at the split, so the caption never runs into the drop part; its
    // width is clamped at 0.
    painter.drawText(QRect(x, 0, std::max(0, SplitPosition() - x), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
}

} // namespace zarvelo
