/*
 * Wraps the gsettings command for reading, writing and listing keys, each call a blocking process
 * run. It also converts strings to and from the single-quoted GVariant text that gsettings prints
 * and reads.
 */
#include "platform/gsettings.h"

#include "platform/commandrunner.h"

#include <QStringList>

namespace zarvelo::platform {

// Only backslash and single quote are escaped: it's becomes 'it\'s'.
QString GVariantQuote(const QString& text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

std::optional<QString> GVariantUnquote(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 2) {
        return std::nullopt;
    }
    const QChar quote = t.front();
    // Both ends must carry the same quote sign, so a text opened with ' and closed with " is
    // rejected.
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || t.back() != quote) {
        return std::nullopt;
    }
    QString out;
    for (qsizetype i = 1; i < t.size() - 1; ++i) {
        QChar c = t[i];
        // A backslash right before the closing quote is kept as it is. Any other escape drops the
        // backslash and keeps the next character, with n, t and u translated.
        if (c == QLatin1Char('\\') && i + 1 < t.size() - 1) {
            c = t[++i];
            switch (c.unicode()) {
            case 'n':
                c = QLatin1Char('\n');
                break;
            case 't':
                c = QLatin1Char('\t');
                break;
            case 'u':
                if (i + 4 < t.size() - 1) {
                    bool ok = false;
                    const auto code = t.mid(i + 1, 4).toUShort(&ok, 16);
                    if (ok) {
                        c = QChar(code);
                        i += 4;
                    }
                }
                break;
            default:
                break;
            }
        }
        out += c;
    }
    return out;
}

std::optional<QString> GSettingsGet(const QString& schema, const QString& key) {
    const auto r = RunCommand(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!r.ok()) {
        return std::nullopt;
    }
    return QString::fromUtf8(r.out).trimmed();
}

bool GSettingsSet(const QString& schema, const QString& key, const QString& value) {
    return RunCommand(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value})
        .ok();
}

bool GSettingsHasKey(const QString& schema, const QString& key) {
    const auto r = RunCommand(QStringLiteral("gsettings"), {QStringLiteral("list-keys"), schema});
    // The key must match a whole line of the list-keys output exactly.
    return r.ok() && QString::fromUtf8(r.out).split(QLatin1Char('\n')).contains(key);
}

} // namespace zarvelo::platform
