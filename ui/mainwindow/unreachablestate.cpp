/*
 * Draws a white panel that covers the list box while the server cannot be reached. It is a sibling
 * of the list box (its parent is the content's parent) and copies the content's geometry. Show
 * plans a single-shot retry with a growing delay and starts a one-second countdown that Tick
 * writes into the detail line. The retry timer or the button leads to RetryNow, which stops both
 * timers and emits retry(). Hide clears FOn, so the next Show starts again at FirstDelayMs.
 */
#include "ui/mainwindow/unreachablestate.h"

#include "ui/skin/skinfonts.h"

#include <algorithm>

namespace zarvelo {

namespace {
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;
} // namespace

TUnreachableState::TUnreachableState(QWidget* content)
    : TDDUIPanel(content->parentWidget()), DDLbl_Title(new TDDUILabel(this)),
      DDLbl_Detail(new TDDUILabel(this)), DDBtn_Retry(new TDDUIButton(this)), FContent(content) {
    setObjectName(QStringLiteral("DDPnl_Unreachable"));
    setAccessibleName(tr("无法连接到壁纸服务器"));
    SetColor(Qt::white);
    DDLbl_Title->setObjectName(QStringLiteral("DDLbl_UnreachableTitle"));
    DDLbl_Title->SetFont({SkinFont(14, true), QColor(0x33, 0x33, 0x33)});
    DDLbl_Title->SetAlignment(Qt::AlignHCenter);
    DDLbl_Title->SetCaption(tr("无法连接到壁纸服务器"));
    DDLbl_Detail->setObjectName(QStringLiteral("DDLbl_UnreachableDetail"));
    DDLbl_Detail->SetFont({SkinFont(10), QColor(0x66, 0x66, 0x66)});
    DDLbl_Detail->SetAlignment(Qt::AlignHCenter);
    DDBtn_Retry->setObjectName(QStringLiteral("DDBtn_Retry"));
    DDBtn_Retry->LoadPicture(QStringLiteral("Btn_Cates.png"), 3);
    DDBtn_Retry->SetSplit(25, 34);
    DDBtn_Retry->SetCaption(tr("立即重试"));
    DDBtn_Retry->setAccessibleName(tr("立即重试"));
    DDBtn_Retry->setCursor(Qt::PointingHandCursor);
    DDBtn_Retry->OnClick = [this](TDDUIWidget*) { RetryNow(); };
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TUnreachableState::RetryNow);
    FCountdown.setInterval(1000);
    connect(&FCountdown, &QTimer::timeout, this, &TUnreachableState::Tick);
    setGeometry(content->geometry());
    hide();
}

void TUnreachableState::Show() {
    // The first Show while the panel is off uses FirstDelayMs. Each Show while it is still on
    // doubles the delay, up to kMaxDelayMs. Starting at 3000 this gives 3000, 6000, 12000, 24000,
    // 48000 and then 60000.
    FDelayMs = FOn ? std::min(2 * FDelayMs, kMaxDelayMs) : FirstDelayMs;
    FOn = true;
    // Rounds up to whole seconds: 3000 gives 3 and 2500 also gives 3.
    FSecondsLeft = (FDelayMs + 999) / 1000;
    // Tick runs once at once, so the line shows the full count before the first countdown tick.
    // With 3 s it shows 3, then 2 and 1 a second apart, then "正在重试…".
    Tick();
    FTimer.start(FDelayMs);
    FCountdown.start();
    // The geometry is read again on each Show, so the panel follows any move or resize of the list
    // since it was built.
    setGeometry(FContent->geometry());
    raise();
    show();
    // The keyboard lands on the button instead of on a list with nothing in it.
    if (FContent->hasFocus()) {
        DDBtn_Retry->setFocus(Qt::OtherFocusReason);
    }
}

void TUnreachableState::Hide() {
    FOn = false;
    FTimer.stop();
    FCountdown.stop();
    // Focus goes back to the list only when the retry button had it.
    if (DDBtn_Retry->hasFocus()) {
        FContent->setFocus(Qt::OtherFocusReason);
    }
    hide();
}

void TUnreachableState::Tick() {
    DDLbl_Detail->SetCaption(FSecondsLeft > 0
                                 ? tr("请检查网络连接。%1 秒后自动重试。").arg(FSecondsLeft)
                                 : tr("正在重试…"));
    DDLbl_Detail->setAccessibleName(DDLbl_Detail->Caption());
    if (FSecondsLeft > 0) {
        --FSecondsLeft;
    }
}

void TUnreachableState::RetryNow() {
    FTimer.stop();
    FCountdown.stop();
    // Zero seconds makes Tick show the retrying text. No new retry is planned here: the window's
    // next Show plans it, doubling the delay because FOn is still true.
    FSecondsLeft = 0;
    Tick();
    Q_EMIT retry();
}

void TUnreachableState::LayOut() {
    // Lays the controls out around the vertical middle: the title 60 px above it, the detail 26 px
    // above it and the button 6 px below it, each centred across the width.
    const int middle = height() / 2;
    DDLbl_Title->setGeometry(0, middle - 60, width(), 28);
    DDLbl_Detail->setGeometry(0, middle - 26, width(), 20);
    DDBtn_Retry->setGeometry((width() - kButtonWidth) / 2, middle + 6, kButtonWidth, kButtonHeight);
}

void TUnreachableState::resizeEvent(QResizeEvent* event) {
    TDDUIPanel::resizeEvent(event);
    LayOut();
}

} // namespace zarvelo
