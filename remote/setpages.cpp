/*
 * Builds the configuration page addresses, fetches them through the web cache and answers keys
 * from the fetched files in priority order. SetPageUrls decides which pages apply, and GetSetPages
 * turns their addresses into local paths. TSetPageReader keeps one snapshot per non-empty path and
 * searches them in order. The ReadSet helpers repeat the whole chain for every key.
 */
#include "remote/setpages.h"

#include "net/webcache.h"
#include "settings/servers.h"
#include "settings/settings.h"

namespace zarvelo {

namespace {

QString Fetch(const QString& url) {
    // An unused page has an empty address and is not fetched at all.
    return url.isEmpty() ? QString() : GetCachedFile(url);
}

} // namespace

TSetPages SetPageUrls(const QString& serverBase, const QString& oemName,
                      const QString& oemChannel) {
    TSetPages urls;
    urls.general = serverBase + QStringLiteral("/set/wpsets.html");
    if (oemName != QLatin1String(kPartnerOEMName)) {
        return urls;
    }
    // With a channel, only the channel page is set and the OEM page stays empty, so it is never
    // consulted; channel "c1" gives <base>/set/wpsets_<name>_c1.html.
    if (oemChannel.isEmpty()) {
        urls.oem = serverBase + QStringLiteral("/set/wpsets_%1.html").arg(oemName);
    } else {
        urls.channel =
            serverBase + QStringLiteral("/set/wpsets_%1_%2.html").arg(oemName, oemChannel);
    }
    return urls;
}

TSetPages GetSetPages() {
    const TSetPages urls = SetPageUrls(ConfigServer(), OEMName(), OEMChannel());
    TSetPages files;
    files.general = Fetch(urls.general);
    files.channel = Fetch(urls.channel);
    files.oem = Fetch(urls.oem);
    return files;
}

TSetPageReader::TSetPageReader(const TSetPages& pages) {
    for (const QString* path : {&pages.channel, &pages.oem, &pages.general}) {
        if (!path->isEmpty()) {
            pages_.emplace_back(*path);
        }
    }
}

std::optional<QString> TSetPageReader::value(const QString& section, const QString& key) const {
    for (const platform::IniSnapshot& page : pages_) {
        // The first page that has the key wins even when its text is empty; later pages are not
        // consulted.
        if (std::optional<QString> text = page.value(section, key)) {
            return text;
        }
    }
    return std::nullopt;
}

QString TSetPageReader::readString(const QString& section, const QString& key,
                                   const QString& def) const {
    return value(section, key).value_or(def);
}

qint64 TSetPageReader::readInt(const QString& section, const QString& key, qint64 def) const {
    const std::optional<QString> text = value(section, key);
    // A present but unparsable text yields def; the search does not fall through to a later page
    // that might hold a number.
    return text ? ParseSetInt(*text).value_or(def) : def;
}

bool TSetPageReader::readBool(const QString& section, const QString& key, bool def) const {
    const std::optional<QString> text = value(section, key);
    if (!text) {
        return def;
    }
    const std::optional<qint64> number = ParseSetInt(*text);
    // For example, "0x0" gives false, "7" gives true and "yes" gives def.
    return number ? *number != 0 : def;
}

std::optional<qint64> ParseSetInt(const QString& text) {
    bool ok = false;
    qint64 number = 0;
    // The prefix is matched without regard to case, so "0X1f" gives 31; "0x" alone leaves an empty
    // rest and fails, as does empty text.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        number = text.mid(2).toLongLong(&ok, 16);
    } else {
        number = text.toLongLong(&ok, 10);
    }
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool ReadSetBool(const QString& section, const QString& key, bool def) {
    return TSetPageReader(GetSetPages()).readBool(section, key, def);
}

QString ReadSetString(const QString& section, const QString& key, const QString& def) {
    return TSetPageReader(GetSetPages()).readString(section, key, def);
}

qint64 ReadSetInt(const QString& section, const QString& key, qint64 def) {
    return TSetPageReader(GetSetPages()).readInt(section, key, def);
}

} // namespace zarvelo
