#pragma once

// The hint bubble TFrm_ZIR_Hints: a 114 × 42 borderless bubble drawn from
// "Tip_bkg.png" with a close button ("Tip_Close.png", 2 states) that points
// once at the colour filter button.
//
// While [Exper] NewTip_Color of the settings file is not set, a 10 ms timer
// keeps the bubble's corner under the middle of Controler's lower edge (off
// the row of controls beside it) and shows it, so it
// appears right after the event loop starts and follows the main window. The
// first hiding, whatever causes it (its close button, or the main window
// calling close() when the mouse enters the colour button, a main tab is
// chosen or a wallpaper is opened), stops the timer and writes
// NewTip_Color = 1: the bubble never shows again, in this run or a later one.
//
// Thread contract: GUI thread only.

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zarvelo {

class TDDUIButton;
class TDDUIForm;

class TFrm_ZIR_Hints : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 114;
    static constexpr int kHeight = 42;

    // A top-level window; the skin comes from skinDir (SkinDir() when empty).
    explicit TFrm_ZIR_Hints(QWidget* owner = nullptr, const QString& skinDir = QString());

    TDDUIForm* DDFrm;         // child
    TDDUIButton* DDBtn_Close; // child
    QTimer Tmr;
    // The control the bubble points at (not owned).
    QPointer<QWidget> Controler;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void TmrTimer();
    void FormHide();
};

} // namespace zarvelo
