#pragma once

// Base of the skinned controls: status tracking (normal, over, down, disabled,
// selected), the five state fonts, and the mouse events.
//
// Events of the kit are std::function members that the owner assigns; an
// unassigned event is not raised. Each receives the control as Sender first.
// Mouse coordinates are the control's own client coordinates unless the
// control says otherwise (TDDUIPanel reports them relative to its window).
//
// Controls that take the keyboard focus (buttons, check boxes, menu buttons,
// link labels) take it from the Tab key only, never from a mouse click; they
// show it with a dotted focus mark around the control, which differs from
// the mouse-over look, and are clicked with Enter or Space. Every control kind reports its role,
// name, state and press action through Qt's accessibility interface (skinaccessible.h).
//
// Thread contract: GUI thread only, like every QWidget.

#include "ui/skin/skinfonts.h"
#include "ui/skin/skinpicture.h"

#include <QPainter>
#include <QWidget>

#include <functional>
#include <optional>

namespace zarvelo {

class TDDUIWidget;

// Draws the kit's focus mark (a dotted frame) over what a control painted,
// when the control has the focus; declared right after the control's
// painter, it draws when the paint ends, whichever way it ends.
class TFocusMarkScope {
public:
    TFocusMarkScope(const TDDUIWidget& widget, QPainter& painter)
        : FWidget(widget), FPainter(painter) {}
    ~TFocusMarkScope();
    TFocusMarkScope(const TFocusMarkScope&) = delete;
    TFocusMarkScope& operator=(const TFocusMarkScope&) = delete;

private:
    const TDDUIWidget& FWidget;
    QPainter& FPainter;
};

class TDDUIWidget : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TDDUIWidget* Sender)>;
    using TMouseEvent = std::function<void(TDDUIWidget* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent =
        std::function<void(TDDUIWidget* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TDDUIWidget(QWidget* parent = nullptr);

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // The status the control is drawn in: disabled, then a fixed look, then
    // selected, then pressed with the mouse over it, then over, else normal.
    [[nodiscard]] TButtonStatus Status() const;
    [[nodiscard]] bool IsMouseOver() const { return FMouseOver; }
    // Fixes the look to one status (previews and screenshots); nullopt ends it.
    void SetForcedStatus(std::optional<TButtonStatus> status);

    [[nodiscard]] const TStateFonts& Fonts() const { return FFonts; }
    void SetFonts(const TStateFonts& fonts);
    // All five states in one font.
    void SetFont(const TDDUIFont& font);
    // The font of the current status.
    [[nodiscard]] const TDDUIFont& StateFont() const;

    // Acts as a left click would: the keyboard (Enter, Space) and the press
    // action of the accessibility interface use it. Nothing when disabled.
    void PerformClick();
    // The text the control shows (its caption), for the accessibility
    // interface; controls without text answer an empty text.
    [[nodiscard]] virtual QString ShownText() const { return {}; }
    // Whether the control draws the focus mark of the kit when it has the
    // focus (controls that mark focus their own way answer false).
    [[nodiscard]] virtual bool DrawsFocusMark() const { return focusPolicy() != Qt::NoFocus; }

protected:
    // Called on a left-button release over the control after a press on it.
    virtual void Clicked();
    // Called after the state fonts changed.
    virtual void FontsChanged() {}
    // The point reported to the mouse events for a point in widget coordinates.
    [[nodiscard]] virtual QPoint EventPoint(QPoint local) const { return local; }
    [[nodiscard]] bool IsPressed() const { return FPressed; }
    // The selected look of controls that have one.
    bool FSelected = false;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TStateFonts FFonts;
    std::optional<TButtonStatus> FForced;
    bool FMouseOver = false;
    bool FPressed = false;
};

} // namespace zarvelo
