/*
 * Builds the statistics page address and loads it once in a page with no view. Start without an
 * address builds the address from the current settings. The overload with an address creates the
 * page at most once, and it remembers when the engine cannot start, so that later calls do
 * nothing.
 */
#include "ui/web/statsbrowser.h"

#include "net/urltext.h"
#include "platform/debuglog.h"
#include "platform/webengine.h"
#include "settings/servers.h"
#include "settings/settings.h"
#include "ui/web/webbrowserex.h"

namespace zarvelo {

QString StatisticsPageAddress(const QString& serverBase, const QString& oemName,
                              const QString& setupInfo) {
    QString query;
    if (!oemName.isEmpty()) {
        query = QStringLiteral("oem=") + EncodeURL(oemName);
    }
    if (!setupInfo.isEmpty()) {
        // The pair is added even without an OEM name: oem "" and setup "x" give the query "&x".
        query += QLatin1Char('&') + EncodeURL(setupInfo);
    }
    return AddUrlParams(serverBase + QStringLiteral("/tj/app.html"), query);
}

TStatsBrowser::TStatsBrowser(QObject* parent) : QObject(parent) {}

void TStatsBrowser::Start() {
    if (Started()) {
        return;
    }
    Start(QUrl(StatisticsPageAddress(ConfigServer(), OEMName(), SetupInfo())));
}

void TStatsBrowser::Start(const QUrl& address) {
    if (Started() || FRefused) {
        return;
    }
    if (!platform::WebEngineCanStart()) {
        // Remembered, so the engine check is not repeated on each later call.
        FRefused = true;
        return;
    }
    FPage = new TWebPageEx(this);
    FPage->setObjectName(QStringLiteral("WB_Tj"));
    connect(FPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) {
            platform::DebugLog(QStringLiteral("statistics page failed to load"));
        }
        // Emitted for every finished load, both success and failure.
        Q_EMIT loaded(ok);
    });
    FPage->load(address);
}

} // namespace zarvelo
