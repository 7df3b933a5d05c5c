#include "ui/skin/dduibutton.h"

#include <QAccessible>
#include <QPainter>

namespace zarvelo {

namespace {
constexpr int kGraphGap = 4;
constexpr int kCaptionMargin = 4; // both sides together
} // namespace

namespace {
void NotifyState(QWidget* widget, bool checkedChanged) {
    QAccessible::State changed;
    changed.checked = checkedChanged;
    changed.selected = checkedChanged;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}
} // namespace

TDDUIButton::TDDUIButton(QWidget* parent) : TDDUIWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void TDDUIButton::SetPicture(const QPixmap& strip) {
    FPicture = strip;
    ApplyAutoSize();
    update();
}

void TDDUIButton::SetStateCount(int count) {
    FStateCount = std::max(1, count);
    ApplyAutoSize();
    update();
}

void TDDUIButton::LoadPicture(const QString& name, int stateCount, const QString& dir) {
    FStateCount = std::max(1, stateCount);
    SetPicture(LoadSkinPicture(name, dir));
}

void TDDUIButton::SetSplit(int splitLeft, int splitRight) {
    FSplit.Left = splitLeft;
    FSplit.Right = splitRight;
    update();
}

int TDDUIButton::GraphRoom() const {
    return FGraph.isNull() ? 0 : FGraph.width() + kGraphGap;
}

int TDDUIButton::FittingWidth() const {
    if (FCaption.isEmpty()) {
        return FGraph.isNull() ? 0 : FGraph.width();
    }
    const TStateFonts& f = Fonts();
    int text = 0;
    for (const TDDUIFont* font :
         {&f.FontNormal, &f.FontOver, &f.FontDown, &f.FontDisable, &f.FontSelect}) {
        text = std::max(text, QFontMetrics(font->Font).horizontalAdvance(FCaption));
    }
    return GraphRoom() + text + kCaptionMargin;
}

void TDDUIButton::SetGraph(const QPixmap& graph) {
    FGraph = graph;
    update();
}

void TDDUIButton::SetCaption(const QString& caption) {
    if (caption == FCaption) {
        return;
    }
    FCaption = caption;
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TDDUIButton::SetAutoSize(bool on) {
    FAutoSize = on;
    ApplyAutoSize();
}

void TDDUIButton::ApplyAutoSize() {
    const QSize size = StateSize(FPicture, FStateCount);
    if (FAutoSize && !size.isEmpty()) {
        resize(size);
    }
}

void TDDUIButton::SetSelected(bool selected) {
    if (selected && FButtonTab && parentWidget() != nullptr) {
        const auto siblings =
            parentWidget()->findChildren<TDDUIButton*>(Qt::FindDirectChildrenOnly);
        for (TDDUIButton* other : siblings) {
            if (other != this && other->FButtonTab && other->FSelected) {
                other->FSelected = false;
                other->update();
                NotifyState(other, true);
            }
        }
    }
    const bool changed = FSelected != selected;
    FSelected = selected;
    update();
    if (changed) {
        NotifyState(this, true);
    }
}

void TDDUIButton::Clicked() {
    if (FButtonTab && !FSelected) {
        SetSelected(true);
        if (OnSelect) {
            OnSelect(this);
        }
    }
    TDDUIWidget::Clicked();
}

QSize TDDUIButton::sizeHint() const {
    const QSize size = StateSize(FPicture, FStateCount);
    return size.isEmpty() ? QSize(60, 24) : size;
}

void TDDUIButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const TFocusMarkScope focusMark(*this, painter);
    const TButtonStatus status = Status();
    // A strip without a disabled state is drawn faded when disabled, so a
    // button that does nothing never looks as if it would.
    if (status == bsDisable && static_cast<int>(bsDisable) >= FStateCount) {
        painter.setOpacity(0.35);
    }
    DrawStripState(painter, rect(), FPicture, FStateCount, StateSliceIndex(status, FStateCount),
                   FSplit);

    const TDDUIFont& font = StateFont();
    painter.setFont(font.Font);
    const int graphWidth = FGraph.isNull() ? 0 : FGraph.width();
    const int room = std::max(0, width() - GraphRoom() - kCaptionMargin);
    const QString caption = painter.fontMetrics().elidedText(FCaption, Qt::ElideRight, room);
    const int textWidth = caption.isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(caption);
    const int gap = (textWidth > 0 && graphWidth > 0) ? kGraphGap : 0;
    int x = (width() - graphWidth - gap - textWidth) / 2;
    if (!FGraph.isNull()) {
        painter.drawPixmap(x, (height() - FGraph.height()) / 2, FGraph);
        x += graphWidth + gap;
    }
    if (textWidth > 0) {
        painter.setPen(font.Color);
        painter.drawText(QRect(x, 0, textWidth + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }
}

} // namespace zarvelo
