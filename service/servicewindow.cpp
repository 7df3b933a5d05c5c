/*
 * Holds the service's parts and routes the suite's messages to them. The constructor makes the
 * changer, the request handler, the notification sender and TServiceNotices as QObject children.
 * Register takes the suite window; Start then adds the status icon, wires the changer and the
 * requests to it, starts the changer and loads the category names on the one-thread loader_. The
 * status icon and the settings window are owned by unique_ptr and made only when needed.
 */
#include "service/servicewindow.h"

#include "catalogue/catalogueurls.h"
#include "platform/debuglog.h"
#include "platform/desktopnotifications.h"
#include "platform/webaddress.h"
#include "service/autostate.h"
#include "service/servicenotices.h"
#include "service/settingswindow.h"
#include "service/statusicon.h"
#include "service/wallpaperrequests.h"
#include "service/workers.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"

#include <QUrl>

namespace zarvelo {

// notices_ takes the changer and the request handler by reference, so it is built after them; the
// members are declared in that same order.
TFrm_ZIR_Srv::TFrm_ZIR_Srv(TAutoChanger::TClock clock, QObject* parent)
    : QObject(parent), changer_(new TAutoChanger(std::move(clock), AutoStateFile(), this)),
      requests_(new TWallpaperRequests(this)),
      notifications_(new platform::DesktopNotifications(
          QStringLiteral("Zarvelo"), QStringLiteral("org.zarvelo.Viewer"), this)),
      notices_(new TServiceNotices(*changer_, *requests_, *notifications_, this)) {
    // One thread, so category loads run one after another.
    loader_.setMaxThreadCount(1);
}

TFrm_ZIR_Srv::~TFrm_ZIR_Srv() {
    // The registration goes first, so no suite message is handled while the parts are torn down;
    // then any running category load is waited for.
    registration_.reset();
    statusIcon_.reset();
    settingsWindow_.reset();
    loader_.waitForDone();
}

bool TFrm_ZIR_Srv::Register() {
    registration_ = platform::TheSuiteBus().registerWindow(
        platform::SuiteText(suite::kClassService), platform::SuiteText(suite::kCaption),
        [this](quint32 msg, qint64 wParam, qint64 lParam, bool) {
            AnswerMessage(msg, wParam, lParam);
        },
        [this] {
            // Restore only raises a settings window that is already visible; it never creates one.
            if (settingsWindow_ != nullptr && settingsWindow_->isVisible()) {
                settingsWindow_->Open();
            }
        });
    return registration_ != nullptr;
}

void TFrm_ZIR_Srv::Start() {
    SyncAutostartEntry(Settings().AutoStart());
    statusIcon_ = std::make_unique<TStatusIcon>(*changer_);
    connect(statusIcon_.get(), &TStatusIcon::settingsRequested, this,
            [this] { OpenSettingsPage(); });
    connect(statusIcon_.get(), &TStatusIcon::quitRequested, this, &TFrm_ZIR_Srv::closeRequested);
    connect(changer_, &TAutoChanger::wallpaperSet, statusIcon_.get(),
            &TStatusIcon::SetCurrentWallpaper);
    connect(changer_, &TAutoChanger::planned, this, &TFrm_ZIR_Srv::NameList);
    connect(requests_, &TWallpaperRequests::requestEnded, statusIcon_.get(),
            [this](qint64, bool applied, const QString& name, const QString&) {
                if (applied) {
                    statusIcon_->SetCurrentWallpaper(name);
                }
            });
    changer_->Start(Settings());
    // Named once now, with no categories, so a category list shows its fallback name until the
    // load below returns and names it again.
    NameList();
    RunThenCallback(
        loader_, this, [] { return LoadCategoryNames(); },
        [this](std::vector<TCategoryName> names) {
            categories_ = std::move(names);
            NameList();
        });
}

void TFrm_ZIR_Srv::NameList() {
    if (statusIcon_ == nullptr) {
        return;
    }
    const TSet_Auto* entry = Settings().Items(0);
    // A missing entry 0 gives an empty list name.
    statusIcon_->SetListName(
        entry != nullptr ? AutoListName(entry->id(), entry->Tags(), categories_) : QString());
}

void TFrm_ZIR_Srv::AnswerMessage(quint32 msg, qint64 wParam, qint64 lParam) {
    switch (msg) {
    case suite::MSG_SET_WALLPAPER:
        requests_->Request(wParam);
        break;
    case suite::MSG_SETTINGS_CHANGED:
        // Reread first, because every following step reads Settings().
        Settings().RefreshSetting();
        SyncAutostartEntry(Settings().AutoStart());
        changer_->SettingsChanged(Settings());
        NameList();
        if (settingsWindow_ != nullptr) {
            settingsWindow_->Refresh();
        }
        break;
    case suite::MSG_OPEN_SETTINGS_PAGE:
        // lParam packs the point; PointX and PointY unpack its two coordinates.
        OpenSettingsPage(
            wParam == suite::kOpenOverPoint
                ? std::optional<QPoint>(QPoint(suite::PointX(lParam), suite::PointY(lParam)))
                : std::nullopt);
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

void TFrm_ZIR_Srv::OpenSettingsPage(std::optional<QPoint> over) {
    if (!settingsWindow_) {
        // Made on the first request and then kept, so later opens reuse the same window and the
        // categories it has loaded.
        settingsWindow_ = std::make_unique<TSettingsWindow>();
    }
    settingsWindow_->Open(over);
}

void TFrm_ZIR_Srv::OpenFeedbackPage() {
    platform::OpenWebAddress(QUrl(CatalogueUrl(UrlFeedback)));
}

} // namespace zarvelo
