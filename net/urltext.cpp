/*
 * Text helpers for addresses and separated lists: free functions over their arguments, with
 * 1-based positions. The split helpers share SplitText, UrlFileName and UrlBasePath first drop the
 * query, and UrlToPath and EncodeURL write escaped bytes through AppendHex as upper-case %XX.
 */
#include "net/urltext.h"

namespace zarvelo {

namespace {

QString WithoutQuery(const QString& address) {
    const qsizetype q = address.indexOf(QLatin1Char('?'));
    return q < 0 ? address : address.left(q);
}

bool StaysInEncodeURL(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '@':
    case '*':
    case '.':
    case '_':
    case '-':
    case '$':
    case '!':
    case '\'':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

void AppendHex(QString& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0x0F]);
}

// One folder or file name of UrlToPath, made safe to join below a folder.
QString SafeSegment(const QString& segment) {
    if (segment.isEmpty()) {
        return QStringLiteral("%");
    }
    if (segment == QLatin1String(".")) {
        return QStringLiteral("%2E");
    }
    if (segment == QLatin1String("..")) {
        return QStringLiteral("%2E%2E");
    }
    QString out;
    out.reserve(segment.size());
    for (const QChar c : segment) {
        const char16_t u = c.unicode();
        // Control characters, DEL, '%' and '\' are all below 0x80, so the cast to one byte is
        // exact. Escaping '%' keeps a literal "%2E" segment apart from an escaped ".".
        if (u < 0x20 || u == 0x7F || u == u'%' || u == u'\\') {
            AppendHex(out, static_cast<unsigned char>(u));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

int LastPos(const QString& sub, const QString& text) {
    // Tries each start from the last one that fits down to 1: LastPos("/", "a/b/c") starts at 5
    // and returns 4. An empty sub matches at the first try and gives text.size() + 1.
    for (qsizetype pos = text.size() - sub.size() + 1; pos >= 1; --pos) {
        if (QStringView(text).mid(pos - 1, sub.size()) == sub) {
            return static_cast<int>(pos);
        }
    }
    return 0;
}

QStringList SplitText(const QString& text, const QString& separator) {
    if (separator.isEmpty()) {
        return {text};
    }
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString SplitItem(const QString& text, const QString& separator, int index) {
    const QStringList pieces = SplitText(text, separator);
    return index >= 0 && index < pieces.size() ? pieces.at(index) : QString();
}

QString SplitItemFromEnd(const QString& text, const QString& separator, int index) {
    const QStringList pieces = SplitText(text, separator);
    return index >= 0 && index < pieces.size() ? pieces.at(pieces.size() - 1 - index) : QString();
}

QString EncodeURL(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    // The bytes are signed chars, so every byte of a multi-byte UTF-8 sequence fails
    // StaysInEncodeURL and is written %XX: "a b" gives "a+b", "é" gives "%C3%A9".
    for (const char c : bytes) {
        if (StaysInEncodeURL(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            AppendHex(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

QString UrlToPath(const QString& address) {
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    QString rest = scheme < 0 ? address : address.mid(scheme + 3);
    rest.replace(QLatin1Char(':'), QLatin1Char('_'));
    QStringList segments = rest.split(QLatin1Char('/'));
    for (QString& s : segments) {
        s = SafeSegment(s);
    }
    return segments.join(QLatin1Char('/'));
}

QString AddUrlParams(const QString& address, const QString& query) {
    if (address.contains(QLatin1Char('?'))) {
        return address;
    }
    const QString lower = address.toLower();
    if (address.endsWith(QLatin1Char('/')) || lower.endsWith(QLatin1String(".html")) ||
        lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".php")) ||
        lower.endsWith(QLatin1String(".asp"))) {
        return address + QLatin1Char('?') + query;
    }
    return address + QLatin1String("/?") + query;
}

QString UrlFileName(const QString& address) {
    return SplitItemFromEnd(WithoutQuery(address), QStringLiteral("/"), 0);
}

QString UrlBasePath(const QString& address) {
    const QString path = WithoutQuery(address);
    const int slash = LastPos(QStringLiteral("/"), path);
    return slash > 0 ? path.left(slash) : path;
}

} // namespace zarvelo
