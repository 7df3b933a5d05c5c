#pragma once

// The service's suite window TFrm_ZIR_Srv / "Zarvelo" on the session bus. It
// has no visible main window; it answers the suite's messages:
//   MSG_SET_WALLPAPER       wParam = wallpaper id: TWallpaperRequests
//   MSG_SETTINGS_CHANGED    Settings().RefreshSetting(); the autostart entry
//                           follows [Main] AutoStart; the automatic change
//                           plans again; an open settings window follows
//   MSG_OPEN_SETTINGS_PAGE  opens the settings window (centred over the point
//                           wParam kOpenOverPoint / lParam names, else on the
//                           screen under the mouse pointer)
//   MSG_OPEN_FEEDBACK_PAGE  opens the catalogue server's feedback page
//                           (CatalogueUrl(UrlFeedback)) in the user's browser
//   MSG_CLOSE_APP           with exactly CloseGuardW / CloseGuardL: ends the
//                           program; any other pair is ignored
//   anything else           nothing
// Restore raises an open settings window. Handlers never wait for the network
// or for another program: they hand work to workers and return.
//
// Start() also puts the service's icon in the desktop's status area
// (TStatusIcon) and tells the user through desktop notifications what the
// automatic change and web pages' requests need to be known (TServiceNotices).
//
// Thread contract: GUI thread only.

#include "platform/suitebus.h"
#include "service/autochanger.h"
#include "service/listname.h"

#include <QObject>
#include <QPoint>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace zarvelo {

class TServiceNotices;
class TSettingsWindow;
class TStatusIcon;
class TWallpaperRequests;
namespace platform {
class DesktopNotifications;
}

class TFrm_ZIR_Srv : public QObject {
    Q_OBJECT
public:
    explicit TFrm_ZIR_Srv(TAutoChanger::TClock clock, QObject* parent = nullptr);
    ~TFrm_ZIR_Srv() override;

    // Takes the suite window. False when another service owns it (or there
    // is no session bus): this program then ends at once.
    [[nodiscard]] bool Register();
    // Starts the automatic change (after Register).
    void Start();

    void AnswerMessage(quint32 msg, qint64 wParam, qint64 lParam);

    [[nodiscard]] TAutoChanger& Changer() { return *changer_; }
    [[nodiscard]] TWallpaperRequests& Requests() { return *requests_; }
    // The settings window once opened, else nullptr.
    [[nodiscard]] TSettingsWindow* SettingsWindow() const { return settingsWindow_.get(); }
    // The status icon once started, else nullptr.
    [[nodiscard]] TStatusIcon* StatusIcon() const { return statusIcon_.get(); }

Q_SIGNALS:
    // MSG_CLOSE_APP with the guard pair arrived.
    void closeRequested();

private:
    void OpenSettingsPage(std::optional<QPoint> over = {});
    void OpenFeedbackPage();
    void NameList();

    std::unique_ptr<platform::SuiteWindowRegistration> registration_;
    TAutoChanger* changer_;                         // child
    TWallpaperRequests* requests_;                  // child
    platform::DesktopNotifications* notifications_; // child
    TServiceNotices* notices_;                      // child
    std::unique_ptr<TStatusIcon> statusIcon_;
    std::unique_ptr<TSettingsWindow> settingsWindow_;
    std::vector<TCategoryName> categories_;
    QThreadPool loader_;
};

} // namespace zarvelo
