// Base64 text, cache names, gzip checks, header values and document times.
#include "net/base64.h"
#include "net/gzip.h"
#include "net/http.h"
#include "net/webcache.h"
#include "tests/support/httptestserver.h"

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// Each pair is an input and its exact encoding; the six non-empty inputs cover all three padding
// cases, since a length of 3k+1 ends in "==", 3k+2 in "=" and 3k in no padding.
TEST(Base64Test, Rfc4648VectorsAndLineBreaks) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(EncodeBase64Text(plain), QByteArray(encoded)) << plain;
    }
    // 57 bytes make exactly one line of 76 characters: CR LF follows it.
    const QByteArray line57 = EncodeBase64Text(QByteArray(57, 'a'));
    // 57 bytes are 19 groups of 3, giving 19 × 4 = 76 characters, and the two extra bytes are the
    // CR LF that ends the full line.
    EXPECT_EQ(line57.size(), 78);
    EXPECT_TRUE(line57.endsWith("\r\n"));
    // 58 bytes: a full line, CR LF, then the rest without a line end.
    const QByteArray line58 = EncodeBase64Text(QByteArray(58, 'a'));
    EXPECT_EQ(line58.indexOf("\r\n"), 76);
    EXPECT_FALSE(line58.endsWith("\r\n"));
    // The 58th byte forms one group with two pad characters, so the size is 76 characters, CR LF,
    // then 4 characters with no line end after them; 114 bytes are exactly two groups of 57, so
    // two CR LF pairs follow.
    EXPECT_EQ(line58.size(), 76 + 2 + 4);
    // Two full lines.
    EXPECT_EQ(EncodeBase64Text(QByteArray(114, 'a')).count("\r\n"), 2);
}

// The name must be the same on each call for one address and must change once the query changes,
// so two pages of one list get separate names.
TEST(CacheNameTest, Sha256OfTheWholeAddress) {
    EXPECT_EQ(GetCacheName(QStringLiteral("abc")),
              QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    // An empty QString is still hashed and gives a fixed 64-digit name rather than an empty one.
    EXPECT_EQ(GetCacheName(QString()),
              QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
    const QString a = QStringLiteral("http://h/list?page=1");
    EXPECT_EQ(GetCacheName(a), GetCacheName(a));
    EXPECT_NE(GetCacheName(a), GetCacheName(QStringLiteral("http://h/list?page=2")));
    // Every character counts, also those above 127.
    EXPECT_NE(GetCacheName(QString::fromUtf8("a红")), GetCacheName(QStringLiteral("a?")));
    EXPECT_NE(GetCacheName(QString::fromUtf8("a红")), GetCacheName(QString::fromUtf8("a绿")));
}

// Turns the test compressor's std::string into a QByteArray, passing the size explicitly so
// embedded zero bytes are kept.
QByteArray Gzip(const QByteArray& data) {
    const std::string z = test::GzipCompress(data.toStdString());
    return QByteArray(z.data(), static_cast<qsizetype>(z.size()));
}

TEST(GzipTest, InflatesValidStreamsWithOptionalFields) {
    const QByteArray text = QByteArray("{\"list\":[1,2,3]}").repeated(50);
    // kMaxDocumentBytes is the inflate limit; the result holds either data or an error text, and
    // the error is streamed into the failure message when data is missing.
    const GzipResult plain = InflateGzip(Gzip(text), kMaxDocumentBytes);
    ASSERT_TRUE(plain.data) << plain.error.toStdString();
    EXPECT_EQ(*plain.data, text);

    // The same stream with an extra field, a name, a comment and a header CRC.
    QByteArray z = Gzip(text);
    // The first 10 bytes are the fixed gzip header; byte 3 is its flag byte, and the bits set here
    // announce an extra field, a file name, a comment and a header CRC.
    QByteArray withFields = z.left(10);
    withFields[3] = char(0x04 | 0x08 | 0x10 | 0x02);
    // The optional fields must follow in flag order: a little-endian length of 3 with three bytes,
    // a zero-terminated name, a zero-terminated comment and two header CRC bytes. Those CRC bytes
    // are arbitrary, so success shows they are skipped, not checked; z.mid(10) then appends the
    // untouched deflate data and trailer.
    withFields += QByteArray("\x03\x00xyz", 5) + QByteArray("name\0", 5) +
                  QByteArray("comment\0", 8) + QByteArray("\x12\x34", 2) + z.mid(10);
    const GzipResult fields = InflateGzip(withFields, kMaxDocumentBytes);
    ASSERT_TRUE(fields.data) << fields.error.toStdString();
    EXPECT_EQ(*fields.data, text);

    // An empty input still yields a full stream with header and trailer, and it must inflate to
    // present but empty data, not to a missing result.
    const GzipResult empty = InflateGzip(Gzip(QByteArray()), kMaxDocumentBytes);
    ASSERT_TRUE(empty.data);
    EXPECT_TRUE(empty.data->isEmpty());
}

TEST(GzipTest, RefusesDamagedStreams) {
    const QByteArray z = Gzip(QByteArray("hello, world ").repeated(20));
    // changed copies z and overwrites one byte; a negative index counts from the end, so -8 is the
    // first byte of the stored CRC and -4 the first byte of the stored length.
    auto changed = [&](qsizetype at, char value) {
        QByteArray copy = z;
        copy[at < 0 ? copy.size() + at : at] = value;
        return copy;
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"wrong magic", changed(0, 0x1e)},
        {"method not deflate", changed(2, 7)},
        {"reserved flag", changed(3, char(0x20))},
        {"damaged CRC", changed(-8, char(z.at(z.size() - 8) ^ 0x01))},
        {"wrong length", changed(-4, char(z.at(z.size() - 4) + 1))},
        {"trailer cut", z.left(z.size() - 3)},
        {"data cut", z.left(z.size() / 2)},
        {"header only", z.left(10)},
        {"too short", QByteArray("\x1f\x8b", 2)},
        {"name without end", QByteArray("\x1f\x8b\x08\x08\0\0\0\0\0\x03name", 14)},
        {"garbage deflate", QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03\xff\xff\xff\xff", 14)},
    };
    // Each case must both leave data empty and give a non-empty error text.
    for (const auto& [what, data] : cases) {
        const GzipResult r = InflateGzip(data, kMaxDocumentBytes);
        EXPECT_FALSE(r.data) << what;
        EXPECT_FALSE(r.error.isEmpty()) << what;
    }
}

TEST(GzipTest, BombStopsAtTheCap) {
    // 64 MiB of zeros compress to about 64 KiB.
    const QByteArray bomb = Gzip(QByteArray(64 * 1024 * 1024, '\0'));
    // A small input makes sure any refusal comes from the inflated size, not from the compressed
    // one.
    ASSERT_LT(bomb.size(), 256 * 1024);
    const GzipResult r = InflateGzip(bomb, kMaxDocumentBytes);
    EXPECT_FALSE(r.data);
    // The error must name the size limit, which tells this refusal apart from a damaged-stream
    // error.
    EXPECT_TRUE(r.error.contains(QLatin1String("size limit")));
}

TEST(HeaderTest, GetHeaderValue) {
    const QString header = QStringLiteral("HTTP/1.1 200 OK\r\nDate: Tue, 01 Jun 2021 10:00:00 "
                                          "GMT\r\nContent-Type:  text/html \r\nX-Empty: \r\n");
    // Spaces after the colon and at the end of the value are trimmed: "  text/html " gives
    // "text/html".
    EXPECT_EQ(GetHeaderValue(QStringLiteral("Content-Type"), header), QStringLiteral("text/html"));
    EXPECT_EQ(GetHeaderValue(QStringLiteral("Date"), header),
              QStringLiteral("Tue, 01 Jun 2021 10:00:00 GMT"));
    EXPECT_EQ(GetHeaderValue(QStringLiteral("content-type"), header), QString()); // case-sensitive
    // A header with only blanks as its value gives the same empty QString as a missing header.
    EXPECT_EQ(GetHeaderValue(QStringLiteral("X-Empty"), header), QString());
    EXPECT_EQ(GetHeaderValue(QStringLiteral("Missing"), header), QString());
    // A text with no colon gives no value even when it equals the name.
    EXPECT_EQ(GetHeaderValue(QStringLiteral("Last"), QStringLiteral("Last")), QString());
}

TEST(HeaderTest, ParseHttpDate) {
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    // Each string names the same instant in another form. Offsets and zone names are undone:
    // 09:49:37 +0100 is 08:49:37 UTC, 00:49:37 PST adds eight hours and 03:49:37 -0500 adds five;
    // the forms also cover a two-digit year, a space-padded day and no weekday.
    const char* same[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",  "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994",       "Sun, 06 Nov 1994 09:49:37 +0100",
        "Sun, 06 Nov 1994 00:49:37 PST",  "06 Nov 1994 08:49:37 UT",
        "Sun, 6 Nov 1994 03:49:37 -0500",
    };
    for (const char* text : same) {
        EXPECT_EQ(ParseHttpDate(QString::fromLatin1(text)), expected) << text;
    }
    // An out-of-range day, an unknown month or a date without a time must give an invalid
    // QDateTime, not a partial value.
    for (const char* bad : {"", "0", "yesterday", "Sun, 32 Nov 1994 08:49:37 GMT",
                            "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994"}) {
        EXPECT_FALSE(ParseHttpDate(QString::fromLatin1(bad)).isValid()) << bad;
    }
}

TEST(HeaderTest, DocumentTimePrefersLastModified) {
    const QString both = QStringLiteral("HTTP/1.1 200 OK\r\nDate: Tue, 01 Jun 2021 10:00:00 GMT\r\n"
                                        "Last-Modified: Mon, 31 May 2021 08:00:00 GMT\r\n");
    const QString dateOnly =
        QStringLiteral("HTTP/1.1 200 OK\r\nDate: Tue, 01 Jun 2021 10:00:00 GMT\r\n");
    const QString badModified = QStringLiteral(
        "HTTP/1.1 200 OK\r\nLast-Modified: 0\r\nDate: Tue, 01 Jun 2021 10:00:00 GMT\r\n");
    const QDateTime modified(QDate(2021, 5, 31), QTime(8, 0), Qt::UTC);
    const QDateTime date(QDate(2021, 6, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(DocumentDateTime(both), modified);
    EXPECT_EQ(DocumentDateTime(dateOnly), date);
    // A Last-Modified that doesn't parse is ignored and Date is used, even though Last-Modified
    // comes first in the text.
    EXPECT_EQ(DocumentDateTime(badModified), date);
    EXPECT_FALSE(DocumentDateTime(QStringLiteral("HTTP/1.1 200 OK\r\n")).isValid());
    // With neither header the numeric form is 0.0 rather than an error.
    EXPECT_EQ(GetDocumentTime(QStringLiteral("HTTP/1.1 200 OK\r\n")), 0.0);

    // TDateTime: days since 1899-12-30 in local time.
    const TDateTime t = GetDocumentTime(dateOnly);
    // FromTDateTime gives local time, so it is moved to UTC before comparing with the header's UTC
    // date.
    EXPECT_EQ(FromTDateTime(t).toUTC(), date);
    const QDateTime localNoon(QDate(1900, 1, 1), QTime(12, 0), Qt::LocalTime);
    // 1900-01-01 is two days after 1899-12-30 and noon adds half a day: 2 + 0.5 = 2.5.
    EXPECT_DOUBLE_EQ(ToTDateTime(localNoon), 2.5);
}

} // namespace
} // namespace zarvelo
