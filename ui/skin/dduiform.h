#pragma once

// Skinned window frame: covers the client area of its parent window (and
// follows its size), makes that window borderless, and draws the frame
// picture stretched by FormSplit, the logo, the caption and the caption
// buttons (close for WbiMenu, minimise for WbiMinimize, maximise / restore
// for WbiMaximize), each drawn from a strip of BtnCaptionStateCount states,
// BtnTopFix from the top and BtnRightFix from the right edge (negative:
// inwards).
//
// The window is dragged by the caption band (the part above FormSplit.Top)
// when CanMove is on, by any free point of the frame when CanMoveAny is on
// too. With SupportReSize on, grips along the window's edges and corners
// (over the window's other children, a few pixels wide, hidden while the
// window is maximised) resize it: through the window manager where it
// offers that (startSystemResize), else by following the mouse. With
// WbiMaximize a double click on the free caption band maximises or restores
// the window, as the caption button does; the keyboard has the window
// manager's own keys. OnMouseMove (the frame's "DduiFormMouseMove") reports
// every mouse move over the frame's free surface.
//
// Without a frame picture the frame fills white.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

#include <vector>

namespace zarvelo {

class TDDUIButton;

enum TWindowBtn { WbiMenu = 1, WbiMinimize = 2, WbiMaximize = 4 };

class TFormGrip;

class TDDUIForm : public TDDUIWidget {
    Q_OBJECT
public:
    explicit TDDUIForm(QWidget* parent);

    // Skin files, loaded by LoadSkin.
    QString ImgFrame;
    QString ImgLogo;
    QString ImgClose;
    QString ImgMin;
    QString ImgMax;
    QString ImgRestore;
    TSplit FormSplit;
    int BtnCaptionStateCount = 2;
    int BtnTopFix = 0;
    int BtnRightFix = 0;
    int LogoLeftFix = 0;
    int LogoTopFix = 0;
    int TitleLeftFix = 0;
    int TitleTopFix = 0;
    int FormBtns = WbiMenu | WbiMinimize;
    TDDUIFont CaptionFont = FrameCaptionFont();
    bool CanMove = true;
    bool CanMoveAny = false;
    bool SupportReSize = false;

    // Loads the pictures named above from the skin folder (SkinDir() when dir
    // is empty) and lays out the caption buttons.
    void LoadSkin(const QString& dir = QString());
    // Lays out the caption buttons and repaints (after changing fields).
    void Redraw();

    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    [[nodiscard]] TDDUIButton* CloseButton() const { return FClose; }
    [[nodiscard]] TDDUIButton* MinButton() const { return FMin; }
    [[nodiscard]] TDDUIButton* MaxButton() const { return FMax; }
    // Maximises the window, or restores it when it is maximised.
    void ToggleMaximized();
    // Width of a caption button: its picture width / BtnCaptionStateCount.
    [[nodiscard]] int CaptionButtonWidth(const TDDUIButton* button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] Qt::Edges EdgesAt(QPoint pos) const;
    // The maximise button's look and name for the window's state.
    void ShowMaximizedState();
    void LayOutGrips();

    QPixmap FFramePicture;
    QPixmap FLogoPicture;
    QString FCaption;
    TDDUIButton* FClose; // child
    TDDUIButton* FMin;   // child
    TDDUIButton* FMax;   // child
    QPixmap FMaxPicture;
    QPixmap FRestorePicture;
    std::vector<TFormGrip*> FGrips; // children of the window
    bool FDragging = false;
    QPoint FDragOffset;
};

} // namespace zarvelo
