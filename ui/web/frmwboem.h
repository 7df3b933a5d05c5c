#pragma once

// The partner web window TFrm_ZIR_WB_OEM: a borderless tool window owned by
// the main window, showing the partner's page in WB_Main (margins 5, scroll
// bars off, no context menu) on the partner tab.
//
// Each showing sends the browser to "about:blank" and then to Url with the
// time stamp (PartnerAddress); a Url that is not an http or https address
// (it comes from the server) is refused and logged, and the page stays blank. When the load of
// the partner page fails (Url as sent, with its stamp or without) and the program folder has
// "external/LinkError.html", that local page is shown with Url as its Url parameter. Links in the
// page to other sites (another scheme, host or port than Url), and pages that would open a new
// window, go to the user's browser (platform::OpenWebAddress, http and https only) instead. The
// page goes nowhere but to http and https addresses, in any frame (platform::TWebPage), and
// never hands an address of another scheme to a program of the desktop.
//
// The web engine starts when the window is created: create it when the
// partner tab is first chosen.
//
// Thread contract: GUI thread only.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace zarvelo {

class TWebBrowserEx;

// The stamp of a showing: day of the month and hour as two digits each, then
// "1" when the minute is above 30, else "0" ("07141" at 14:45 on the 7th).
[[nodiscard]] QString PartnerStamp(const QDateTime& now);
// Url with the stamp as its query (AddUrlParams): an address that has a query
// already stays as it is.
[[nodiscard]] QString PartnerAddress(const QString& url, const QDateTime& now);
// The local error page of the program folder appDir for a failed address:
// appDir + "external/LinkError.html?Url=" + EncodeURL(failed).
[[nodiscard]] QUrl LinkErrorPageUrl(const QString& appDir, const QString& failed);

class TFrm_ZIR_WB_OEM : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 890;
    static constexpr int kHeight = 540;

    explicit TFrm_ZIR_WB_OEM(QWidget* owner);

    // The browser (child); nullptr when the web engine cannot start in this
    // process (platform::WebEngineCanStart): the window then stays empty.
    TWebBrowserEx* WB_Main;
    // The partner page address ("OEM_Url_Big"), set before showing.
    QString Url;
    // The clock of the stamp (tests set their own).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // Places the window 890 × 540 at (3, panel height + 3) of the panel's
    // client area, in screen coordinates.
    void PlaceBelow(const QWidget& panel);

Q_SIGNALS:
    // The local error page was chosen for this failed address.
    void errorPageShown(const QUrl& failed);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void WB_MainNavigateError(const QUrl& failed);
    [[nodiscard]] bool SameSite(const QUrl& url) const;

    QUrl FLoaded; // the address of the last showing (Url with its stamp)
};

} // namespace zarvelo
