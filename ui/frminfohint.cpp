/*
 * Builds the related-links pop-up and the main window's switch for it. The constructor loads the
 * skinned frame once and keeps its picture in FSkin. Each ShowAt rebuilds one label per link,
 * sizes the window to fit the labels, reshapes it from FSkin and shows it. A label's click reaches
 * LinkClick with only its index, and the address is looked up in FWP at click time.
 */
#include "ui/frminfohint.h"

#include "catalogue/wpunit.h"
#include "platform/webaddress.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduiform.h"
#include "ui/skin/dduilabel.h"

#include "ui/skin/skinshape.h"
#include <QCoreApplication>

namespace zarvelo {

namespace {
constexpr int kLabelLeft = 10;
constexpr int kLabelTop = 10;
constexpr int kLabelHeight = 25;
// Labels sit 35 px apart, so each 25 px label is followed by a 10 px gap.
constexpr int kLabelStep = 35;
constexpr int kBottomMargin = 10;
} // namespace

TFrm_ZIR_InfoHint::TFrm_ZIR_InfoHint(QWidget* owner, const QString& skinDir)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      DDFrm(new TDDUIForm(this)) {
    // FormCreate.
    setObjectName(QStringLiteral("TFrm_ZIR_InfoHint"));
    setAccessibleName(QCoreApplication::translate("TFrm_InfoHint", "相关链接"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kMinHeight);
    DDFrm->FormBtns = 0;
    DDFrm->CanMove = false;
    DDFrm->CanMoveAny = false;
    DDFrm->ImgFrame = QStringLiteral("Viewer_Hint_Bkg.png");
    DDFrm->FormSplit = TSplit{9, 29, 200, 118};
    DDFrm->LoadSkin(skinDir);
    FSkin = LoadSkinPicture(DDFrm->ImgFrame, skinDir);
}

void TFrm_ZIR_InfoHint::ShowAt(QPoint point, std::shared_ptr<const TWP_Unit> record) {
    if (record == nullptr || record->rdata.isEmpty()) {
        return;
    }
    const int width = kWidth;
    // The labels of the previous showing are deleted first, so a second showing never keeps links
    // of an earlier record.
    for (TDDUILabel* label : FLabels) {
        delete label;
    }
    FLabels.clear();
    const TStateFonts fonts = LinkFonts();
    // A record made elsewhere may hold more links than the pop-up has room for.
    const int count = int(std::min<qsizetype>(record->rdata.size(), kMaxRelatedLinks));
    for (int i = 0; i < count; ++i) {
        auto* label = new TDDUILabel(DDFrm);
        label->setObjectName(QStringLiteral("DDLbl_%1").arg(i));
        label->setGeometry(kLabelLeft, kLabelTop + i * kLabelStep, kWidth, kLabelHeight);
        label->SetFonts(fonts);
        label->SetAlignment(Qt::AlignLeft);
        label->SetHoverLook(true);
        label->setCursor(Qt::PointingHandCursor);
        label->SetCaption(record->rdata.at(i).title);
        label->setAccessibleName(record->rdata.at(i).title);
        // The lambda captures the index, not the link; LinkClick checks it against FWP's list when
        // clicked.
        label->OnClick = [this, i](TDDUIWidget*) { LinkClick(i); };
        label->show();
        FLabels.push_back(label);
    }
    // Stored only after the early return above, so a record without links leaves the previous
    // record and labels untouched.
    FWP = std::move(record);
    // The height comes from the last label. With 3 links its top is 10 + 2 × 35 = 80, giving 80 +
    // 25 + 10 = 115. With 1 link it is 10 + 25 + 10 = 45, raised to kMinHeight 50.
    const int height = std::max(FLabels.back()->y() + kLabelHeight + kBottomMargin, kMinHeight);
    // The right edge lands on point.x(), so the pop-up opens to the left of that point.
    setGeometry(point.x() - width, point.y() - 10, width, height);
    DDFrm->Redraw();
    // Reshaped on every showing because the window's height changes with the number of links.
    SetSkinShape(*this, FSkin, DDFrm->FormSplit);
    show();
}

void TFrm_ZIR_InfoHint::LinkClick(int index) const {
    if (FWP != nullptr && index >= 0 && index < FWP->rdata.size()) {
        platform::OpenWebAddress(FWP->rdata.at(index).url);
    }
}

void ShowInfoPopup(bool show, TDDUIButton& infoButton, TFrm_ZIR_InfoHint* popup,
                   const std::shared_ptr<const TWP_Unit>& record, QWidget* mainWindow) {
    if (show) {
        infoButton.SetSelected(true);
        if (popup != nullptr) {
            // The pop-up shows without activating, so activateWindow afterwards hands the keyboard
            // focus back to the main window.
            popup->ShowAt(infoButton.mapToGlobal(QPoint(0, 0)), record);
            if (mainWindow != nullptr) {
                mainWindow->activateWindow();
            }
        }
    } else {
        infoButton.SetSelected(false);
        // Only a visible pop-up is hidden; switching off twice does nothing more.
        if (popup != nullptr && popup->isVisible()) {
            popup->hide();
        }
    }
    infoButton.update();
}

} // namespace zarvelo
