// The address helpers under outside text: EncodeURL writes only its safe
// characters and decodes back to the UTF-8 bytes; UrlToPath gives segments
// that stay inside the folder they are joined to and decode back to the
// address's own pieces; the split and address-part helpers agree with their
// definitions.
//
// Input: one byte of choices, then text pieces separated by 0x01 (as UTF-8,
// or as raw UTF-16 when the choice says so, for lone surrogates).

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "net/urltext.h"

#include <QDir>

#include <string>

namespace {

using namespace zarvelo;

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

void CheckEncodeURL(const QString& text) {
    const QString encoded = EncodeURL(text);
    QByteArray decoded;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c == QLatin1Char('%')) {
            FUZZ_CHECK(i + 2 < encoded.size());
            const int hi = HexDigit(encoded[i + 1]);
            const int lo = HexDigit(encoded[i + 2]);
            FUZZ_CHECK(hi >= 0 && lo >= 0);
            decoded += char(hi * 16 + lo);
            i += 2;
        } else if (c == QLatin1Char('+')) {
            decoded += ' ';
        } else {
            FUZZ_CHECK((c.isLetterOrNumber() && c.unicode() < 0x80) ||
                       QStringLiteral("@*._-$!'()").contains(c));
            decoded += char(c.unicode());
        }
    }
    FUZZ_CHECK(decoded == text.toUtf8());
}

// A UrlToPath segment read back into the piece of the address it came from.
QString DecodeSegment(const QString& segment) {
    if (segment == QLatin1String("%")) {
        return QString();
    }
    QString out;
    for (qsizetype i = 0; i < segment.size(); ++i) {
        const QChar c = segment[i];
        const char16_t u = c.unicode();
        FUZZ_CHECK(u >= 0x20 && u != 0x7F && u != u'\\');
        if (c == QLatin1Char('%')) {
            FUZZ_CHECK(i + 2 < segment.size());
            const int hi = HexDigit(segment[i + 1]);
            const int lo = HexDigit(segment[i + 2]);
            FUZZ_CHECK(hi >= 0 && lo >= 0);
            out += QChar(char16_t(hi * 16 + lo));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void CheckUrlToPath(const QString& address) {
    const QString path = UrlToPath(address);
    FUZZ_CHECK(path == UrlToPath(address));
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    QString rest = scheme < 0 ? address : address.mid(scheme + 3);
    rest.replace(QLatin1Char(':'), QLatin1Char('_'));
    const QStringList pieces = rest.split(QLatin1Char('/'));
    const QStringList segments = path.split(QLatin1Char('/'));
    FUZZ_CHECK(pieces.size() == segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& s = segments[i];
        FUZZ_CHECK(!s.isEmpty() && s != QLatin1String(".") && s != QLatin1String(".."));
        FUZZ_CHECK(DecodeSegment(s) == pieces[i]);
    }
    const QString base = QStringLiteral("/cache/web/");
    FUZZ_CHECK(QDir::cleanPath(base + path).startsWith(base));
}

void CheckSplit(const QString& text, const QString& separator, int index) {
    const QStringList pieces = SplitText(text, separator);
    FUZZ_CHECK(!pieces.isEmpty());
    if (separator.isEmpty()) {
        FUZZ_CHECK(pieces == QStringList{text});
    } else {
        FUZZ_CHECK(pieces.join(separator) == text);
    }
    FUZZ_CHECK(SplitItem(text, separator, index) == pieces.value(index));
    FUZZ_CHECK(SplitItemFromEnd(text, separator, index) ==
               (index < pieces.size() ? pieces[pieces.size() - 1 - index] : QString()));
    // The standard library's search (QString::lastIndexOf reads the text's
    // terminating zero as a character, so a "\0" separator would be found).
    const auto found = text.toStdU16String().rfind(separator.toStdU16String());
    FUZZ_CHECK(LastPos(separator, text) == (found == std::u16string::npos ? 0 : int(found) + 1));
}

void CheckAddressParts(const QString& address, const QString& query) {
    const QString withQuery = AddUrlParams(address, query);
    if (address.contains(QLatin1Char('?'))) {
        FUZZ_CHECK(withQuery == address);
    } else {
        FUZZ_CHECK(withQuery.startsWith(address));
        FUZZ_CHECK(withQuery.endsWith(QLatin1Char('?') + query));
        FUZZ_CHECK(withQuery.size() - address.size() - query.size() <= 2);
    }
    const QString name = UrlFileName(address);
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('?')));
    const QString base = UrlBasePath(address);
    FUZZ_CHECK(address.startsWith(base));
    const QString path = address.left(
        address.indexOf(QLatin1Char('?')) < 0 ? address.size() : address.indexOf(QLatin1Char('?')));
    FUZZ_CHECK(path.contains(QLatin1Char('/')) ? base.endsWith(QLatin1Char('/')) : base == path);
    FUZZ_CHECK(!path.contains(QLatin1Char('/')) || base + name == path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    const auto text = [&] {
        const QByteArray bytes = in.piece();
        return (choices & 1) != 0 ? fuzz::Utf16Of(bytes) : QString::fromUtf8(bytes);
    };
    const QString first = text();
    const QString second = text().left(16);
    CheckEncodeURL(first);
    CheckUrlToPath(first);
    CheckSplit(first, second, choices >> 4);
    CheckAddressParts(first, second);
    return 0;
}
