/*
 * Builds and sends the start-up report. A machine id is taken from the network adapters' hardware
 * addresses and joined with the application name, OEM name and setup text into one GET address on
 * the statistics server. That address is sent on the calling thread or on a detached thread, and
 * an empty address means nothing is sent.
 */
#include "remote/startupreport.h"

#include "net/base64.h"
#include "net/http.h"
#include "net/urltext.h"
#include "platform/debuglog.h"
#include "remote/setpages.h"
#include "settings/servers.h"
#include "settings/settings.h"

#include <QUrl>

#include <thread>

namespace zarvelo {

namespace {

QString Base64Text(const QString& text) {
    return QString::fromLatin1(EncodeBase64Text(text.toUtf8()));
}

bool IsHttpBase(const QString& base) {
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

std::optional<QString> GetAdapterAddress(const platform::NetworkAdapterSource& source, int n) {
    // Each call reads the adapter list afresh.
    const auto list = source.adapters();
    if (!list || list->empty()) {
        return std::nullopt;
    }
    if (n == -1) {
        return QString::number(list->size());
    }
    // An index out of range gives an empty text rather than nullopt, so GetMachineId goes on to
    // the next adapter.
    if (n < 0 || std::size_t(n) >= list->size()) {
        return QString();
    }
    QStringList bytes;
    for (const char b : (*list)[std::size_t(n)].hardwareAddress) {
        // Each byte becomes two upper-case hex digits, so a 6-byte address gives the 17-character
        // "00-1A-2B-3C-4D-5E".
        bytes.append(QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper());
    }
    return bytes.join(QLatin1Char('-'));
}

QString GetMachineId(const platform::NetworkAdapterSource& source) {
    const std::optional<QString> countText = GetAdapterAddress(source, -1);
    if (!countText) {
        return QStringLiteral("XXXXXXXXXXXX");
    }
    const int count = countText->toInt();
    for (int i = 0; i < count; ++i) {
        const std::optional<QString> address = GetAdapterAddress(source, i);
        if (!address) {
            return QStringLiteral("XXXXXXXXXXXX");
        }
        QString text = *address;
        text.remove(QLatin1Char('-'));
        // Only a 6-byte address leaves exactly 12 digits once the dashes are gone. Empty or other
        // lengths are skipped.
        if (text.size() == 12) {
            return text;
        }
    }
    return QStringLiteral("000000000000");
}

QString GetMachineId() {
    return GetMachineId(*platform::CreateSystemNetworkAdapters());
}

QString BuildStartupReportUrl(const TStartupReportInput& input) {
    if (!IsHttpBase(input.serverBase) || input.appName.isEmpty()) {
        return {};
    }
    QString name = input.appName;
    // The prefix is added only when the OEM name equals kPartnerOEMName exactly.
    if (input.oemName == QLatin1String(kPartnerOEMName)) {
        name = input.oemName + QLatin1Char('_') + input.appName;
    }
    // serverBase is joined as it stands, so a trailing '/' would give "//startup". The version and
    // machine id are only query-encoded, not Base64.
    return input.serverBase +
           QStringLiteral("/startup?appname=%1&version=%2&sid=%3&pos=%4")
               .arg(EncodeURL(Base64Text(name)), EncodeURL(QLatin1String(kReportVersion)),
                    EncodeURL(input.machineId), EncodeURL(Base64Text(input.setupInfo)));
}

QString BuildStartupReportUrl(const QString& appName) {
    return BuildStartupReportUrl({StatsServer(), appName, OEMName(), SetupInfo(), GetMachineId()});
}

void SendStartupReport(const QString& appName) {
    const QString url = BuildStartupReportUrl(appName);
    if (url.isEmpty()) {
        platform::DebugLog(QStringLiteral("start-up report: no address; nothing sent"));
        return;
    }
    (void)HttpGetText(url);
}

void StartStartupReport(const QString& appName) {
    // appName is copied into the lambda, so the worker keeps its own text after the caller
    // returns. Nothing joins the detached thread.
    std::thread([appName] { SendStartupReport(appName); }).detach();
}

} // namespace zarvelo
