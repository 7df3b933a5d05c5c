#include "ui/frmhints.h"

#include "platform/paths.h"
#include "settings/settings.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduiform.h"
#include "ui/skin/skinshape.h"

#include <QCoreApplication>
#include <QHideEvent>

namespace zarvelo {

namespace {
const QString kExper = QStringLiteral("Exper");
const QString kNewTipColor = QStringLiteral("NewTip_Color");
constexpr int kCloseMargin = 4;
} // namespace

TFrm_ZIR_Hints::TFrm_ZIR_Hints(QWidget* owner, const QString& skinDir)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      DDFrm(new TDDUIForm(this)), DDBtn_Close(new TDDUIButton(this)) {
    // FormCreate.
    setObjectName(QStringLiteral("TFrm_ZIR_Hints"));
    setAccessibleName(QCoreApplication::translate("TFrm_Hints", "按颜色找壁纸"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    DDFrm->FormBtns = 0;
    DDFrm->CanMove = false;
    DDFrm->CanMoveAny = false;
    DDFrm->ImgFrame = QStringLiteral("Tip_bkg.png");
    DDFrm->LoadSkin(skinDir);
    // The bubble's shape, so its corners stay clear on screens without
    // compositing too.
    SetSkinShape(*this, LoadSkinPicture(DDFrm->ImgFrame, skinDir), DDFrm->FormSplit);

    DDBtn_Close->setObjectName(QStringLiteral("DDBtn_Close"));
    DDBtn_Close->setAccessibleName(QCoreApplication::translate("TFrm_Hints", "关闭"));
    DDBtn_Close->SetAutoSize(true);
    DDBtn_Close->LoadPicture(QStringLiteral("Tip_Close.png"), 2, skinDir);
    // Beside the bubble's text, in its body below the arrow.
    DDBtn_Close->move(kWidth - DDBtn_Close->width() - kCloseMargin,
                      (kHeight + 6 - DDBtn_Close->height()) / 2);
    DDBtn_Close->raise();
    DDBtn_Close->OnClick = [this](TDDUIWidget*) { close(); };

    Tmr.setInterval(10);
    connect(&Tmr, &QTimer::timeout, this, &TFrm_ZIR_Hints::TmrTimer);
    if (!ReadIniValue(ConfigFile(), kExper, kNewTipColor, false)) {
        Tmr.start();
    }
}

void TFrm_ZIR_Hints::TmrTimer() {
    if (Controler == nullptr) {
        return;
    }
    // Its corner under the middle of the control's lower edge: the bubble
    // points at the control and leaves the row beside it (the search edit)
    // readable.
    const QPoint corner = Controler->mapToGlobal(QPoint(0, 0));
    move(corner.x() + Controler->width() / 2, corner.y() + Controler->height());
    if (!isVisible()) {
        show();
    }
}

void TFrm_ZIR_Hints::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

void TFrm_ZIR_Hints::FormHide() {
    if (!Tmr.isActive()) {
        return;
    }
    Tmr.stop();
    WriteIniValue(ConfigFile(), kExper, kNewTipColor, true);
}

} // namespace zarvelo
