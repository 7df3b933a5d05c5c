#pragma once

// What the catalogue page shows in place of its list when the server cannot be
// reached: a white panel over the list box that says so in words a user
// understands, with a "立即重试" button, and that asks for a retry by itself
// with a growing pause (3 s, 6 s, 12 s … up to a minute) while it is on.
//
// The window shows it (Show) for a list whose server gave no answer and hides
// it (Hide) when a list has loaded; retry() asks the window to load the list
// on show again. The pause starts over after Hide.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduibutton.h"
#include "ui/skin/dduilabel.h"
#include "ui/skin/dduipanel.h"

#include <QTimer>

namespace zarvelo {

class TUnreachableState : public TDDUIPanel {
    Q_OBJECT
public:
    static constexpr int kMaxDelayMs = 60'000;

    // Lies over `content` (the list box), a sibling of it; the keyboard goes
    // from the list to the retry button and back.
    explicit TUnreachableState(QWidget* content);

    // The first pause before an automatic retry; each further one doubles.
    int FirstDelayMs = 3000;

    // Shows the state (again) and plans the next automatic retry.
    void Show();
    void Hide();
    [[nodiscard]] bool IsOn() const { return FOn; }
    // The pause before the planned retry, 0 when none is planned.
    [[nodiscard]] int PlannedDelayMs() const { return FTimer.isActive() ? FDelayMs : 0; }

    TDDUILabel* DDLbl_Title;
    TDDUILabel* DDLbl_Detail;
    TDDUIButton* DDBtn_Retry;

Q_SIGNALS:
    void retry();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    void Tick();
    QWidget* FContent;
    void RetryNow();

    bool FOn = false;
    int FDelayMs = 0;
    int FSecondsLeft = 0;
    QTimer FTimer;     // the automatic retry
    QTimer FCountdown; // the seconds in the detail line
};

} // namespace zarvelo
