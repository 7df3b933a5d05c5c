/*
 * Wires the main window's pop-ups to the process-wide TWindowPopupLinks and to the viewer page's
 * InfoPopup. The hints and info-hint windows are made at once as children of the main window. The
 * partner web window and the statistics browser are made only on the first call of their link. The
 * destructor clears both hook sets, because every stored lambda captures this.
 */
#include "app/popuplinks.h"

#include "ui/frmhints.h"
#include "ui/frminfohint.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/viewerpage.h"
#include "ui/mainwindow/windowlinks.h"
#include "ui/web/frmwboem.h"
#include "ui/web/statsbrowser.h"

#include <QUrl>

namespace zarvelo {

TWindowPopUps::TWindowPopUps(TFrm_ZIR_List& window)
    : FWindow(window), FHints(new TFrm_ZIR_Hints(&window)),
      FInfoHint(new TFrm_ZIR_InfoHint(&window)) {
    FHints->Controler = window.DDBtn_CColor;
    if (TViewerPage* page = window.ViewerPage()) {
        page->InfoPopup = [this](bool show, TDDUIButton& info, const TWP_UnitPtr& record) {
            ShowInfoPopup(show, info, FInfoHint, record, &FWindow);
        };
    }

    TWindowPopupLinks& links = WindowPopupLinks();
    links.CloseHintBubble = [this] {
        if (FHints->isVisible()) {
            FHints->close();
        }
    };
    links.ShowPartnerWindow = [this](QPoint screenPos, QSize size, const QString& url) {
        // QPointer turns null if the partner window was destroyed, so it is remade; otherwise the
        // same window is reused with a new URL and geometry.
        if (FPartner.isNull()) {
            FPartner = new TFrm_ZIR_WB_OEM(&FWindow);
        }
        FPartner->Url = url;
        FPartner->setGeometry(QRect(screenPos, size));
        FPartner->show();
    };
    // Hiding keeps the window for the next ShowPartnerWindow call.
    links.HidePartnerWindow = [this] {
        if (!FPartner.isNull()) {
            FPartner->hide();
        }
    };
    links.LoadStatisticsPage = [this](const QString& url) {
        // Later requests call Start again on the same browser.
        if (!FStats) {
            FStats = std::make_unique<TStatsBrowser>();
        }
        FStats->Start(QUrl(url));
    };
}

TWindowPopUps::~TWindowPopUps() {
    if (TViewerPage* page = FWindow.ViewerPage()) {
        page->InfoPopup = nullptr;
    }
    // A default-constructed set leaves every link empty once this object is gone.
    WindowPopupLinks() = TWindowPopupLinks();
}

} // namespace zarvelo
