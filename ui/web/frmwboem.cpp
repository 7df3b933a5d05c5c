#include "ui/web/frmwboem.h"

#include "net/urltext.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/webaddress.h"
#include "platform/webengine.h"
#include "ui/web/webbrowserex.h"

#include <QFileInfo>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>

namespace zarvelo {

namespace {
const QString kErrorPage = QStringLiteral("external/LinkError.html");
// Chromium's code for a load that was cancelled (a newer navigation took
// over): not a failure of the address.
constexpr int kAbortedCode = -3;
} // namespace

QString PartnerStamp(const QDateTime& now) {
    const QDate date = now.date();
    const QTime time = now.time();
    return QStringLiteral("%1%2%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute() > 30 ? 1 : 0);
}

QString PartnerAddress(const QString& url, const QDateTime& now) {
    return AddUrlParams(url, PartnerStamp(now));
}

QUrl LinkErrorPageUrl(const QString& appDir, const QString& failed) {
    QUrl page = QUrl::fromLocalFile(appDir + kErrorPage);
    page.setQuery(QStringLiteral("Url=") + EncodeURL(failed), QUrl::StrictMode);
    return page;
}

TFrm_ZIR_WB_OEM::TFrm_ZIR_WB_OEM(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      WB_Main(platform::WebEngineCanStart() ? new TWebBrowserEx(this) : nullptr) {
    setObjectName(QStringLiteral("TFrm_ZIR_WB_OEM"));
    setAccessibleName(QStringLiteral("partner page"));
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    if (WB_Main == nullptr) {
        return; // no web pages in this process: the window stays empty
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(WB_Main);

    // FormCreate: scroll bars off, own pop-up menu on with none assigned.
    WB_Main->setObjectName(QStringLiteral("WB_Main"));
    WB_Main->SetShowScrollBars(false);
    WB_Main->SetUseCustomCtxMenu(true);

    TWebPageEx* page = WB_Main->PageEx();
    page->AllowLocalFile(AppDir() + kErrorPage);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
            info.errorCode() != kAbortedCode) {
            WB_MainNavigateError(info.url());
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                platform::DebugLog(QStringLiteral("partner page: render process ended (%1, %2)")
                                       .arg(static_cast<int>(status))
                                       .arg(exitCode));
            });
    page->OnNavigation = [this](const QUrl& url, QWebEnginePage::NavigationType type,
                                bool isMainFrame) {
        if (type != QWebEnginePage::NavigationTypeLinkClicked || !isMainFrame || SameSite(url)) {
            return true;
        }
        platform::OpenWebAddress(url);
        return false;
    };
    page->OnNewWindow = [](const QUrl& url) { platform::OpenWebAddress(url); };
}

void TFrm_ZIR_WB_OEM::PlaceBelow(const QWidget& panel) {
    move(panel.mapToGlobal(QPoint(3, panel.height() + 3)));
    resize(kWidth, kHeight);
}

void TFrm_ZIR_WB_OEM::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFrm_ZIR_WB_OEM::FormShow() {
    if (WB_Main == nullptr) {
        return;
    }
    WB_Main->setUrl(QUrl(QStringLiteral("about:blank")));
    // The address comes from the server: only a web page is shown, never a
    // local file or a script address.
    const QUrl address(PartnerAddress(Url, Clock()));
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        platform::DebugLog(
            QStringLiteral("partner page refused (not an http or https address): %1").arg(Url));
        return;
    }
    FLoaded = address;
    WB_Main->setUrl(address);
}

bool TFrm_ZIR_WB_OEM::SameSite(const QUrl& url) const {
    const QUrl home(Url);
    return url.scheme().compare(home.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(home.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               home.port(home.scheme() == QLatin1String("https") ? 443 : 80);
}

void TFrm_ZIR_WB_OEM::WB_MainNavigateError(const QUrl& failed) {
    const QString failedText = failed.toString();
    const QString errorPage = AppDir() + kErrorPage;
    // The failed load is the partner page itself: Url as it was sent, with
    // its stamp when Url had no query of its own.
    const bool partnerPage = failed == QUrl(Url) || failed == FLoaded;
    if (!partnerPage || failedText.contains(kErrorPage) || !QFileInfo(errorPage).isFile()) {
        return;
    }
    platform::DebugLog(QStringLiteral("partner page failed to load: %1").arg(failedText));
    // After the engine has finished with the failed navigation (it commits
    // its own error page in the same step).
    QMetaObject::invokeMethod(
        this,
        [this, page = LinkErrorPageUrl(AppDir(), Url), failed] {
            WB_Main->setUrl(page);
            Q_EMIT errorPageShown(failed);
        },
        Qt::QueuedConnection);
}

} // namespace zarvelo
