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

bool IsHost(const QString& host) {
    return !host.isEmpty() && std::size_t(host.size()) <= kMaxHostLength &&
           HostPattern().match(host).hasMatch();
}

} // namespace

std::optional<QString> BaseFromHost(std::string_view host) {
    const QString text = QString::fromLatin1(host.data(), qsizetype(host.size()));
    if (!IsHost(text)) {
        return std::nullopt;
    }
    return QStringLiteral("http://") + text;
}

std::optional<QString> ParsePublicUrl(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(https?)://([^/]+)((?:/[A-Za-z0-9._~/-]*)?)\z)"));
    const auto match = pattern.match(text);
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
