#pragma once

// Skinned vertical scroll bar and its skin.
//
// The bar's position is in pixels of the scrolled content (0 … Max, where
// Max = content height - page height). Dragging the slider, clicking the
// track (a page up or down) and the wheel change it: each change raises
// OnScroll with the new position, and the bar takes the value the handler
// leaves in ScrollPos. Releasing the mouse after a press on the bar raises
// OnScrollMouseUp. SetPosition raises nothing.
//
// The skin: a track picture (TrackStateCount states, split by TrackSplit)
// stretched over the bar, and a slider strip (SliderStateCount states:
// normal, over, down, disabled; split by SliderSplit, usually along the
// vertical axis only) stretched to the slider's length. The bar is as wide
// as one slider state. There are no arrow buttons.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

namespace zarvelo {

struct TDDUIScrollBarRes {
    QPixmap TrackPicture;
    int TrackStateCount = 1;
    TSplit TrackSplit;
    QPixmap SliderPicture;
    int SliderStateCount = 4;
    TSplit SliderSplit;

    // Loads both pictures from the skin folder (SkinDir() when dir is empty).
    void Load(const QString& trackName, const QString& sliderName, const QString& dir = QString());
    // Width of the bar: one slider state, else one track state, else 10.
    [[nodiscard]] int BarWidth() const;
};

class TDDUIScrollBar : public TDDUIWidget {
    Q_OBJECT
public:
    using TScrollEvent = std::function<void(class TDDUIScrollBar* Sender, int& ScrollPos)>;
    using TScrollNotify = std::function<void(class TDDUIScrollBar* Sender)>;

    explicit TDDUIScrollBar(QWidget* parent = nullptr);

    TScrollEvent OnScroll;
    TScrollNotify OnScrollMouseUp;

    void SetSkin(const TDDUIScrollBarRes& skin);
    [[nodiscard]] const TDDUIScrollBarRes& Skin() const { return FSkin; }
    // Content range: Max = contentHeight - pageHeight (at least 0).
    void SetRange(int contentHeight, int pageHeight);
    [[nodiscard]] int Max() const { return FMax; }
    [[nodiscard]] int PageSize() const { return FPage; }
    [[nodiscard]] int Position() const { return FPosition; }
    // Sets the position (clamped to 0 … Max) without raising OnScroll.
    void SetPosition(int position);
    // Moves as the user would: clamps, raises OnScroll, takes its result.
    void ScrollTo(int position);
    // Slider rectangle in the bar's coordinates.
    [[nodiscard]] QRect SliderRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int SliderLength() const;

    TDDUIScrollBarRes FSkin;
    int FMax = 0;
    int FPage = 0;
    int FPosition = 0;
    bool FDragging = false;
    bool FBarPressed = false;
    int FDragStartY = 0;
    int FDragStartPosition = 0;
};

} // namespace zarvelo
