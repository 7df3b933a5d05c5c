/*
 * Keeps a vertical bar's position inside 0…Max and maps it to a slider whose length and offset are
 * proportional to page and range. The mouse and the wheel go through ScrollTo, which asks OnScroll
 * for the final value. SetRange and SetPosition only clamp and repaint. TDDUIScrollBarRes holds
 * the track and slider pictures and derives the bar's width from them.
 */
#include "ui/skin/dduiscrollbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zarvelo {

namespace {
constexpr int kMinSliderLength = 20;
constexpr int kWheelStep = 60;
} // namespace

void TDDUIScrollBarRes::Load(const QString& trackName, const QString& sliderName,
                             const QString& dir) {
    TrackPicture = LoadSkinPicture(trackName, dir);
    SliderPicture = LoadSkinPicture(sliderName, dir);
}

int TDDUIScrollBarRes::BarWidth() const {
    QSize size = StateSize(SliderPicture, SliderStateCount);
    if (size.isEmpty()) {
        size = StateSize(TrackPicture, TrackStateCount);
    }
    return size.isEmpty() ? 10 : size.width();
}

TDDUIScrollBar::TDDUIScrollBar(QWidget* parent) : TDDUIWidget(parent) {}

void TDDUIScrollBar::SetSkin(const TDDUIScrollBarRes& skin) {
    FSkin = skin;
    update();
}

void TDDUIScrollBar::SetRange(int contentHeight, int pageHeight) {
    FPage = std::max(0, pageHeight);
    // Content shorter than the page gives Max 0. For example, content 1000 and page 300 give Max
    // 700, and the current position is clamped into the new range.
    FMax = std::max(0, contentHeight - FPage);
    FPosition = std::clamp(FPosition, 0, FMax);
    update();
}

void TDDUIScrollBar::SetPosition(int position) {
    FPosition = std::clamp(position, 0, FMax);
    update();
}

void TDDUIScrollBar::ScrollTo(int position) {
    int pos = std::clamp(position, 0, FMax);
    // An unchanged position raises no OnScroll.
    if (pos == FPosition) {
        return;
    }
    if (OnScroll) {
        OnScroll(this, pos);
    }
    // The handler may rewrite pos through its reference. SetPosition then clamps whatever value it
    // leaves.
    SetPosition(pos);
}

int TDDUIScrollBar::SliderLength() const {
    const int track = height();
    if (FMax <= 0 || FPage + FMax <= 0) {
        // With nothing to scroll, the slider fills the whole track.
        return track;
    }
    const QSize state = StateSize(FSkin.SliderPicture, FSkin.SliderStateCount);
    const int fixed =
        state.isEmpty() ? 0 : state.height() - (FSkin.SliderSplit.Bottom - FSkin.SliderSplit.Top);
    const int minimum = std::max(kMinSliderLength, fixed);
    // The 64-bit product avoids overflow. Track 200, page 100 and Max 300 give 200 × 100 / 400 =
    // 50.
    const qint64 length = static_cast<qint64>(track) * FPage / (FPage + FMax);
    // The lower bound is capped at the track height so that std::clamp stays valid on a bar
    // shorter than the minimum slider.
    return std::clamp(static_cast<int>(length), std::min(minimum, track), track);
}

QRect TDDUIScrollBar::SliderRect() const {
    const int length = SliderLength();
    const int room = height() - length;
    // The position is spread over the free room. With room 150, position 150 and Max 300, the
    // slider's top is 75.
    const int top = FMax > 0 ? static_cast<int>(static_cast<qint64>(room) * FPosition / FMax) : 0;
    return {0, top, width(), length};
}

void TDDUIScrollBar::mousePressEvent(QMouseEvent* event) {
    TDDUIWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // This flag makes OnScrollMouseUp follow only a left press on this bar.
    FBarPressed = true;
    const int y = event->position().toPoint().y();
    const QRect slider = SliderRect();
    if (slider.contains(event->position().toPoint())) {
        FDragging = true;
        FDragStartY = y;
        FDragStartPosition = FPosition;
    } else {
        // A press on the track moves a page toward the press, above or below the slider.
        ScrollTo(FPosition + (y < slider.top() ? -FPage : FPage));
    }
}

void TDDUIScrollBar::mouseMoveEvent(QMouseEvent* event) {
    TDDUIWidget::mouseMoveEvent(event);
    if (!FDragging) {
        return;
    }
    const int room = height() - SliderLength();
    // A slider that fills the track has no room to move, and this also avoids dividing by zero.
    if (room <= 0) {
        return;
    }
    const int dy = event->position().toPoint().y() - FDragStartY;
    // The drag offset is scaled from track pixels to content pixels. A 30-pixel drag with Max 300
    // and room 150 moves the position by 60.
    ScrollTo(FDragStartPosition + static_cast<int>(static_cast<qint64>(dy) * FMax / room));
}

void TDDUIScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    TDDUIWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !FBarPressed) {
        return;
    }
    FBarPressed = false;
    FDragging = false;
    update();
    if (OnScrollMouseUp) {
        OnScrollMouseUp(this);
    }
}

void TDDUIScrollBar::wheelEvent(QWheelEvent* event) {
    // A notch of 120 scrolls 60 pixels, upward for a positive delta.
    ScrollTo(FPosition - event->angleDelta().y() * kWheelStep / 120);
    event->accept();
}

void TDDUIScrollBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    DrawStripState(painter, rect(), FSkin.TrackPicture, FSkin.TrackStateCount, 0, FSkin.TrackSplit);
    // Over the bar the slider lights up; it looks pressed only while dragged.
    TButtonStatus status = Status();
    if (FDragging) {
        status = bsDown;
    } else if (status == bsDown) {
        status = bsOver;
    }
    // StateSliceIndex picks the slider strip's state for the adjusted status.
    DrawStripState(painter, SliderRect(), FSkin.SliderPicture, FSkin.SliderStateCount,
                   StateSliceIndex(status, FSkin.SliderStateCount), FSkin.SliderSplit);
}

} // namespace zarvelo
