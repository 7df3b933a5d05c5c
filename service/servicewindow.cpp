#include "service/servicewindow.h"

#include "catalogue/catalogueurls.h"
#include "platform/debuglog.h"
#include "platform/webaddress.h"
#include "service/autostate.h"
#include "service/settingswindow.h"
#include "service/wallpaperrequests.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"

#include <QUrl>

namespace zarvelo {

TFrm_ZIR_Srv::TFrm_ZIR_Srv(TAutoChanger::TClock clock, QObject* parent)
    : QObject(parent), changer_(new TAutoChanger(std::move(clock), AutoStateFile(), this)),
      requests_(new TWallpaperRequests(this)) {}

TFrm_ZIR_Srv::~TFrm_ZIR_Srv() {
    registration_.reset();
    settingsWindow_.reset();
}

bool TFrm_ZIR_Srv::Register() {
    registration_ = platform::TheSuiteBus().registerWindow(
        platform::SuiteText(suite::kClassService), platform::SuiteText(suite::kCaption),
        [this](quint32 msg, qint64 wParam, qint64 lParam, bool) {
            AnswerMessage(msg, wParam, lParam);
        },
        [this] {
            if (settingsWindow_ != nullptr && settingsWindow_->isVisible()) {
                settingsWindow_->Open();
            }
        });
    return registration_ != nullptr;
}

void TFrm_ZIR_Srv::Start() {
    SyncAutostartEntry(Settings().AutoStart());
    changer_->Start(Settings());
}

void TFrm_ZIR_Srv::AnswerMessage(quint32 msg, qint64 wParam, qint64 lParam) {
    switch (msg) {
    case suite::MSG_SET_WALLPAPER:
        requests_->Request(wParam);
        break;
    case suite::MSG_SETTINGS_CHANGED:
        Settings().RefreshSetting();
        SyncAutostartEntry(Settings().AutoStart());
        changer_->SettingsChanged(Settings());
        if (settingsWindow_ != nullptr) {
            settingsWindow_->Refresh();
        }
        break;
    case suite::MSG_OPEN_SETTINGS_PAGE:
        OpenSettingsPage();
        break;
    case suite::MSG_OPEN_FEEDBACK_PAGE:
        OpenFeedbackPage();
        break;
    case suite::MSG_CLOSE_APP:
        if (wParam == suite::CloseGuardW && lParam == suite::CloseGuardL) {
            platform::DebugLog(QStringLiteral("service: asked to close"));
            Q_EMIT closeRequested();
        } else {
            platform::DebugLog(QStringLiteral("service: close request without the guard pair "
                                              "(%1, %2) ignored")
                                   .arg(wParam)
                                   .arg(lParam));
        }
        break;
    default:
        break;
    }
}

void TFrm_ZIR_Srv::OpenSettingsPage() {
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<TSettingsWindow>();
    }
    settingsWindow_->Open();
}

void TFrm_ZIR_Srv::OpenFeedbackPage() {
    platform::OpenWebAddress(QUrl(CatalogueUrl(UrlFeedback)));
}

} // namespace zarvelo
