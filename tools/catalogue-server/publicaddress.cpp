/*
 * Checks Host header values and operator addresses against one host pattern before they are used.
 * IsHost() is the shared gate: it caps the length at kMaxHostLength and anchors the pattern to the
 * whole text, so no extra characters pass. HostNameOf() strips the port and lower-cases the name
 * for IsServedHost(), which accepts loopback names and the configured public host. BaseFromHost()
 * and ParsePublicUrl() build link prefixes from checked text only.
 */
#include "tools/catalogue-server/publicaddress.h"

#include <QRegularExpression>

namespace zarvelo::server {

namespace {

constexpr std::size_t kMaxHostLength = 255;

// A host name or IPv4 address (letters, digits, '-', '.', '_'), or an IPv6
// address in brackets, with an optional port of up to five digits.
const QRegularExpression& HostPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(?:[A-Za-z0-9._-]+|\[[0-9A-Fa-f:.]+\])(?::[0-9]{1,5})?\z)"));
    return pattern;
}

// The length test comes first, so text longer than 255 characters is rejected before the regular
// expression runs.
bool IsHost(const QString& host) {
    return !host.isEmpty() && std::size_t(host.size()) <= kMaxHostLength &&
           HostPattern().match(host).hasMatch();
}

} // namespace

std::optional<QString> HostNameOf(std::string_view host) {
    const QString text = QString::fromLatin1(host.data(), qsizetype(host.size()));
    if (!IsHost(text)) {
        return std::nullopt;
    }
    // The port follows the last ':' after the name (or after the ']').
    const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
    // Outside brackets the pattern allows at most one ':', the port's. "Example.org:8080" gives
    // colon 11 and "example.org"; "[::1]:8080" searches from index 4 and keeps "[::1]".
    const qsizetype colon = text.indexOf(QLatin1Char(':'), close < 0 ? 0 : close);
    return (colon < 0 ? text : text.left(colon)).toLower();
}

bool IsServedHost(const QString& name, const QString& publicHost) {
    static const QRegularExpression loopbackV4(
        QStringLiteral(R"(\A127\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})\z)"));
    // The comparison is exact, so publicHost must already be in HostNameOf's lower-case form.
    if (name == QLatin1String("localhost") || name == QLatin1String("[::1]") ||
        (!publicHost.isEmpty() && name == publicHost)) {
        return true;
    }
    const auto match = loopbackV4.match(name);
    if (!match.hasMatch()) {
        return false;
    }
    // The pattern admits up to three digits per part, so this loop rejects values like
    // 127.0.0.300.
    for (int i = 1; i <= 3; ++i) {
        if (match.captured(i).toInt() > 255) {
            return false;
        }
    }
    return true;
}

std::optional<QString> BaseFromHost(std::string_view host) {
    const QString text = QString::fromLatin1(host.data(), qsizetype(host.size()));
    if (!IsHost(text)) {
        return std::nullopt;
    }
    // The port and the original letter case are kept, so links use the address exactly as the
    // client sent it.
    return QStringLiteral("http://") + text;
}

std::optional<QString> ParsePublicUrl(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(https?)://([^/]+)((?:/[A-Za-z0-9._~/-]*)?)\z)"));
    const auto match = pattern.match(text);
    // IsHost() also rejects the user-info form "user@host", since '@' is not in the host pattern.
    if (!match.hasMatch() || !IsHost(match.captured(2))) {
        return std::nullopt;
    }
    QString base = text;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

} // namespace zarvelo::server
