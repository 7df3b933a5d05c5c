/*
 * Reads the server base addresses from section [Servers] of the config file on each call, falling
 * back to kDefaultServer whenever the file, key or value is unusable. StatisticsPageWanted reads
 * the same section as an integer flag.
 */
#include "settings/servers.h"

#include "platform/debuglog.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QUrl>

namespace zarvelo {

namespace {

QString ServerBase(const char* key) {
    const QString def = QString::fromLatin1(kDefaultServer);
    const QString file = ConfigFile();
    if (file.isEmpty()) {
        return def;
    }
    const QString k = QString::fromLatin1(key);
    const auto text = platform::IniFile(file).value(QStringLiteral("Servers"), k);
    if (!text || text->isEmpty()) {
        return def;
    }
    // StrictMode refuses a malformed address instead of repairing it; the scheme is compared in
    // lower case, so "HTTPS" passes.
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        platform::DebugLog(
            QStringLiteral("settings: [Servers] %1=%2 is not an http(s) address; using %3")
                .arg(k, *text, def));
        return def;
    }
    QString base = url.toString();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

} // namespace

QString CatalogueServer() {
    return ServerBase("Catalogue");
}
QString ConfigServer() {
    return ServerBase("Config");
}
QString StatsServer() {
    return ServerBase("Stats");
}

bool StatisticsPageWanted() {
    const QString file = ConfigFile();
    if (file.isEmpty()) {
        return false;
    }
    const auto text =
        platform::IniFile(file).value(QStringLiteral("Servers"), QStringLiteral("StatsPage"));
    bool number = false;
    // Base 0 also accepts "0x1" and "010"; text that is not an integer gives false.
    const int value = text ? text->trimmed().toInt(&number, 0) : 0;
    return number && value != 0;
}

} // namespace zarvelo
