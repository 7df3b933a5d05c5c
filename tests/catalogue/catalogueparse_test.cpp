// Response parsing, body decoding, the related-links text and the address
// helpers, as pure functions over values.

#include "catalogue/catalogueparse.h"
#include "catalogue/catalogueurls.h"
#include "catalogue/wpunit.h"
#include "settings/servers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarvelo {
namespace {

// Builds a UTF-16LE body: the byte-order mark FF FE, then each UTF-16 code unit with its low byte
// first. For example, "1" becomes FF FE 31 00. The QString is walked unit by unit, so a lone
// surrogate QChar is written as it stands.
QByteArray Utf16LE(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// --- body decoding -------------------------------------------------------

struct DecodeCase {
    // Used both as the test name and as what PrintTo shows.
    const char* name;
    QByteArray body;
    QString expected;
};

// Makes gtest print only the case name on failure, instead of dumping the raw body bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeBodyTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBodyTest, DecodesAsUtf8Text) {
    // DecodeBody must always produce UTF-8, whatever encoding the body arrived in.
    EXPECT_EQ(QString::fromUtf8(DecodeBody(GetParam().body)), GetParam().expected);
}

// A leading FF FE selects UTF-16LE, and an odd last byte is dropped ("1" plus 'x' gives "1"). A
// body that is not valid UTF-8 is read byte by byte as code points. So the cut-off sequence E7 BA
// becomes U+00E7 U+00BA instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeBodyTest,
    ::testing::Values(
        DecodeCase{"ascii", QByteArray("{\"a\":1}"), QStringLiteral("{\"a\":1}")},
        DecodeCase{"utf16le_with_mark", Utf16LE(QStringLiteral("\"红\"")),
                   QStringLiteral("\"红\"")},
        DecodeCase{"utf16le_odd_trailing_byte", Utf16LE(QStringLiteral("1")) + 'x',
                   QStringLiteral("1")},
        DecodeCase{"valid_utf8", QByteArray("\"\xE7\xBA\xA2\""), QStringLiteral("\"红\"")},
        // Not UTF-8: each byte is the character with that code.
        DecodeCase{"latin1_byte", QByteArray("\"caf\xE9\""), QStringLiteral("\"café\"")},
        DecodeCase{"truncated_utf8_sequence", QByteArray("\"\xE7\xBA\""),
                   QStringLiteral("\"\u00E7\u00BA\"")}),
    [](const auto& info) { return std::string(info.param.name); });

// --- wallpaper responses -------------------------------------------------

struct WallpaperCase {
    // The expected outcome of one parse. total, listIsArray and elements are compared only when
    // the expected shape is List.
    const char* name;
    QByteArray body;
    bool isOEM = false;
    bool valid = true;
    WallpaperResponse::Shape shape = WallpaperResponse::Shape::List;
    qint32 errnum = 0;
    std::optional<QString> errmsg;
    qint32 total = 0;
    bool listIsArray = true;
    int elements = 0;
};

void PrintTo(const WallpaperCase& c, std::ostream* os) {
    *os << c.name;
}

using Shape = WallpaperResponse::Shape;

// A body that must be refused. The fields after valid are never compared, because the test returns
// once the refusal is seen.
WallpaperCase Bad(const char* name, const char* body) {
    return {name, body,         false, false, WallpaperResponse::Shape::Error,
            0,    std::nullopt, 0,     false, 0};
}

class WallpaperResponseTest : public ::testing::TestWithParam<WallpaperCase> {};

TEST_P(WallpaperResponseTest, Parses) {
    const auto& c = GetParam();
    QString problem;
    // problem receives the reason for a refusal. It is streamed into the assertion so that a
    // mismatch shows why the parser decided as it did.
    const auto r = ParseWallpaperResponse(c.body, c.isOEM, &problem);
    ASSERT_EQ(r.has_value(), c.valid) << problem.toStdString();
    if (!r) {
        // A refusal must always come with a reason.
        EXPECT_FALSE(problem.isEmpty());
        return;
    }
    EXPECT_EQ(r->shape, c.shape);
    EXPECT_EQ(r->errnum, c.errnum);
    EXPECT_EQ(r->errmsg, c.errmsg);
    if (c.shape == WallpaperResponse::Shape::List) {
        EXPECT_EQ(r->total, c.total);
        EXPECT_EQ(r->listIsArray, c.listIsArray);
        EXPECT_EQ(static_cast<int>(r->elements.size()), c.elements);
    }
}

// Valid list responses: name, body, isOEM, errmsg, total, list is array, elements.
WallpaperCase List(const char* name, const char* body, bool isOEM, std::optional<QString> errmsg,
                   qint32 total, bool listIsArray, int elements) {
    // Every List case expects errno 0 and a valid parse.
    return {name,  body,        isOEM,   true, Shape::List, 0, std::move(errmsg),
            total, listIsArray, elements};
}

// A non-zero errno gives the Error shape and keeps errmsg. errno must be an integer that fits 32
// bits, and total must be an integer. A missing or non-array list still parses, with listIsArray
// false and no elements. Text after the first JSON value and blanks before it are ignored. A
// string "source" makes a partner record; a source of any other type falls back to the list rules,
// which then need total.
INSTANTIATE_TEST_SUITE_P(
    Responses, WallpaperResponseTest,
    ::testing::Values(
        List("catalogue_list", R"({"errno":0,"errmsg":"ok","total":25,"list":[{"id":1},{"id":2}]})",
             false, QStringLiteral("ok"), 25, true, 2),
        List("errmsg_absent", R"({"errno":0,"total":3,"list":[]})", false, std::nullopt, 3, true,
             0),
        WallpaperCase{"errno_not_zero", R"({"errno":7,"errmsg":"bad","total":3,"list":[{}]})",
                      false, true, Shape::Error, 7, QStringLiteral("bad"), 0, false, 0},
        Bad("errno_missing", R"({"errmsg":"x","total":3,"list":[]})"),
        Bad("errno_a_string", R"({"errno":"0","total":3,"list":[]})"),
        Bad("errno_beyond_32_bits", R"({"errno":4294967296,"total":3,"list":[]})"),
        Bad("total_missing", R"({"errno":0,"list":[]})"),
        Bad("total_a_float", R"({"errno":0,"total":1.5,"list":[]})"),
        List("list_not_array", R"({"errno":0,"total":4,"list":{"id":1}})", false, std::nullopt, 4,
             false, 0),
        List("list_missing", R"({"errno":0,"total":4})", false, std::nullopt, 4, false, 0),
        Bad("not_json", "<html>busy</html>"), Bad("json_array_top", "[1,2]"), Bad("empty_body", ""),
        List("trailing_text_ignored",
             "{\"errno\":0,\"total\":1,\"list\":[{\"id\":5}]} <!-- 0.02s -->", false, std::nullopt,
             1, true, 1),
        List("leading_blanks", " \r\n{\"errno\":0,\"total\":0,\"list\":[]}", false, std::nullopt, 0,
             true, 0),
        WallpaperCase{"partner", R"({"errno":0,"source":"vexa77","url":"http://p/x"})", false, true,
                      Shape::Partner, 0, std::nullopt, 0, false, 0},
        // "source" of another type is absent: the page is a list.
        List("source_null", R"({"errno":0,"source":null,"total":2,"list":[{"id":1}]})", false,
             std::nullopt, 2, true, 1),
        List("source_a_number", R"({"errno":0,"source":77,"total":2,"list":[{"id":1}]})", false,
             std::nullopt, 2, true, 1),
        Bad("source_a_number_without_total", R"({"errno":0,"source":77})"),
        // One damaged string does not cost the page.
        List("lone_surrogate_escape", R"({"errno":0,"total":1,"list":[{"tag":"a\ud83d"}]})", false,
             std::nullopt, 1, true, 1),
        WallpaperCase{"lone_surrogate_in_utf16le",
                      Utf16LE(QStringLiteral(R"({"errno":0,"total":1,"list":[{"tag":"a)") +
                              QChar(0xD83D) + QStringLiteral(R"("}]})")),
                      false, true, Shape::List, 0, std::nullopt, 1, true, 1},
        List("oem_list", R"({"errno":0,"total":2,"list":[{"url":"http://o/1"}]})", true,
             std::nullopt, 2, true, 1)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WallpaperResponse, CatalogueElementTakesItsKeysAndLeavesTheRest) {
    // The list keeps all six entries, including the bare 7. Each entry's ApplyTo copies only the
    // keys that are present and of the right type. Applying the entries one after another to a
    // single record shows which fields each one changes.
    const auto r = ParseWallpaperResponse(
        R"({"errno":0,"total":1,"list":[
            {"id":9,"category_id":3,"url":"http://h/wallpapers/__85/a.jpg","width":1920,
             "height":1080,"tag":"sea","rtag":"album","rdata":[{"title":"t","url":"u","type":"k"}],
             "205_115":"ignored"},
            {"id":10,"width":"wide","tag":5},
            {"rdata":"[{\"title\":\"s\",\"url\":\"v\",\"type\":\"w\"}]"},
            {"rdata":""},
            {"rdata":{"title":"t"}},
            7]})",
        false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->elements.size(), 6u);

    // A default record, filled by the first element. Its "205_115" key is not taken for a
    // catalogue (non-OEM) response, so Img_205_115 stays empty.
    TWP_Unit rec;
    r->elements[0].ApplyTo(rec);
    EXPECT_EQ(rec.id, 9);
    EXPECT_EQ(rec.category_id, 3);
    EXPECT_EQ(rec.url, QStringLiteral("http://h/wallpapers/__85/a.jpg"));
    EXPECT_EQ(rec.Width, 1920);
    EXPECT_EQ(rec.Height, 1080);
    EXPECT_EQ(rec.tag, QStringLiteral("sea"));
    EXPECT_EQ(rec.rtag, QStringLiteral("album"));
    EXPECT_EQ(rec.rdata, (QList<TWP_Link>{{"t", "u", "k"}}));
    EXPECT_TRUE(rec.Img_205_115.isEmpty());

    // Wrong types count as absent: Width and tag keep their values.
    r->elements[1].ApplyTo(rec);
    // id is an integer here, so it is taken even though width and tag are rejected.
    EXPECT_EQ(rec.id, 10);
    EXPECT_EQ(rec.Width, 1920);
    EXPECT_EQ(rec.tag, QStringLiteral("sea"));

    r->elements[2].ApplyTo(rec); // rdata as a string holding the array
    EXPECT_EQ(rec.rdata, (QList<TWP_Link>{{"s", "v", "w"}}));
    r->elements[4].ApplyTo(rec); // not an array: links stay
    EXPECT_EQ(rec.rdata.size(), 1);
    // The whole response carries exactly one warning across its six elements.
    EXPECT_EQ(r->warnings.size(), 1);
    r->elements[3].ApplyTo(rec); // the empty text empties them
    EXPECT_TRUE(rec.rdata.isEmpty());
    r->elements[5].ApplyTo(rec); // an element that is no object changes nothing
    EXPECT_EQ(rec.id, 10);
}

TEST(WallpaperResponse, OemElementTakesPictureAddressesOnly) {
    // For an OEM response, the element's id is not taken and the record keeps 0. The picture-size
    // keys and url are taken.
    const auto r = ParseWallpaperResponse(
        R"({"errno":0,"total":1,"list":[{"id":4,"205_115":"http://o/s.jpg","422_242":"http://o/m.jpg","url":"http://o/page"}]})",
        true);
    ASSERT_TRUE(r);
    TWP_Unit rec;
    r->elements[0].ApplyTo(rec);
    EXPECT_EQ(rec.id, 0);
    EXPECT_EQ(rec.Img_205_115, QStringLiteral("http://o/s.jpg"));
    EXPECT_EQ(rec.Img_422_242, QStringLiteral("http://o/m.jpg"));
    EXPECT_EQ(rec.url, QStringLiteral("http://o/page"));
}

// A partner record is accepted when its source matches in either letter case, and source keeps its
// original case. tag is tag, a space, then sub_ctg, so a missing tag gives " only". resolutions is
// the array as compact JSON text, or the text of a string that holds one. An unknown source still
// parses as Partner, but leaves tag and resolutions empty.
TEST(WallpaperResponse, PartnerRecordKeys) {
    struct Case {
        const char* body;
        bool accepted;
        QString source, tag, resolutions;
    };
    const Case cases[] = {
        {R"({"errno":0,"source":"VEXA77","url":"http://p/1","resolution":["1920_1080","800_600"],"tag":"cat","sub_ctg":"kitten"})",
         true, "VEXA77", "cat kitten", R"(["1920_1080","800_600"])"},
        {R"({"errno":0,"source":"vexa77","resolution":"[\"1_2\"]","sub_ctg":"only"})", true,
         "vexa77", " only", R"(["1_2"])"},
        {R"({"errno":0,"source":"other","url":"x"})", false, "other", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto r = ParseWallpaperResponse(c.body, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->shape, Shape::Partner);
        EXPECT_EQ(r->partnerAccepted, c.accepted);
        EXPECT_EQ(r->source, c.source);
        EXPECT_EQ(r->tag, c.tag);
        EXPECT_EQ(r->resolutions, c.resolutions);
    }
}

TEST(WallpaperResponse, NamesOutsideAsciiReadTheSameInEveryEncoding) {
    const QString json = QStringLiteral(R"({"errno":0,"total":1,"list":[{"tag":"红 sea"}]})");
    const QByteArray bodies[] = {
        Utf16LE(json), json.toUtf8(),
        QByteArray(R"({"errno":0,"total":1,"list":[{"tag":"\u7ea2 sea"}]})")};
    for (const auto& body : bodies) {
        const auto r = ParseWallpaperResponse(body, false);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->elements.size(), 1u);
        EXPECT_EQ(r->elements[0].tag, QStringLiteral("红 sea"));
    }
}

// A \u escape of a surrogate without its partner reads as U+FFFD; a pair,
// and text that only looks like an escape, read as they are.
TEST(WallpaperResponse, UnpairedSurrogateEscapesReadAsReplacementCharacters) {
    struct Case {
        const char* name;
        const char* tagJson; // the JSON string's content
        QString tag;
    };
    // U+FFFD, the replacement character that each unpaired surrogate escape must become.
    const QString fffd(QChar(0xFFFD));
    const Case cases[] = {
        {"lone high", R"(a\ud83d)", QStringLiteral("a") + fffd},
        {"lone high at the end of the string", R"(\uD83D)", fffd},
        {"lone low", R"(\ude00b)", fffd + QStringLiteral("b")},
        {"low before high", R"(\ude00\ud83d)", fffd + fffd},
        {"high before a non-surrogate escape", R"(\ud83d\u0041)", fffd + QStringLiteral("A")},
        {"high, then a pair", R"(\ud83d\ud83d\ude00)", fffd + QStringLiteral("😀")},
        {"pair", R"(\ud83d\ude00)", QStringLiteral("😀")},
        {"escaped backslash before u", R"(\\ud83d)", QStringLiteral("\\ud83d")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second element follows the damaged one. The check on the element count shows that the
        // bad escape neither ends the list nor swallows the next element.
        const QByteArray body = QByteArray(R"({"errno":0,"total":1,"list":[{"id":1,"tag":")") +
                                c.tagJson + R"("},{"id":2}]})";
        QString problem;
        const auto r = ParseWallpaperResponse(body, false, &problem);
        ASSERT_TRUE(r) << problem.toStdString();
        ASSERT_EQ(r->elements.size(), 2u);
        EXPECT_EQ(r->elements[0].tag, c.tag);
    }
    // In a key, in a partner record and in the links text alike.
    const auto partner = ParseWallpaperResponse(
        R"({"errno":0,"k\udc00":1,"source":"vexa77","url":"u\ud800","tag":"t"})", false);
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->url, QStringLiteral("u") + fffd);
    const auto links = ParseLinks(QStringLiteral(R"([{"title":"\ud83d","url":"u","type":"k"}])"));
    ASSERT_TRUE(links);
    EXPECT_EQ(links->at(0).title, fffd);
}

// Nesting beyond kMaxJsonDepth is refused before anything walks it; the
// depth just at the bound is kept, and what follows the first value is not
// looked at.
TEST(WallpaperResponse, DeepNestingIsMalformed) {
    // Wraps a 1 in depth pairs of brackets; for example, nested(2) is "[[1]]".
    const auto nested = [](int depth) {
        return QByteArray(depth, '[') + '1' + QByteArray(depth, ']');
    };
    const auto partner = [](const QByteArray& resolution) {
        return R"({"errno":0,"source":"vexa77","url":"u","resolution":)" + resolution + "}";
    };
    QString problem;
    // The refusal reason must mention nesting, so the failure can be told apart from plain
    // malformed JSON.
    EXPECT_FALSE(ParseWallpaperResponse(partner(nested(20000)), false, &problem));
    EXPECT_TRUE(problem.contains(QLatin1String("nested"))) << problem.toStdString();
    // The outer object adds one level, so a resolution nested kMaxJsonDepth deep reaches
    // kMaxJsonDepth + 1 and is refused.
    EXPECT_FALSE(ParseWallpaperResponse(partner(nested(kMaxJsonDepth)), false));
    // An unclosed run of 100000 '{' is refused by the category parser as well. It never reaches
    // the missing closing braces.
    EXPECT_FALSE(
        ParseCategoryResponse("{\"errno\":0,\"errmsg\":\"\",\"x\":" + QByteArray(100000, '{')));
    EXPECT_FALSE(ParseLinks(QString::fromLatin1(nested(20000))));

    // kMaxJsonDepth - 1 brackets plus the object gives exactly kMaxJsonDepth, which is still
    // accepted.
    const auto atBound = ParseWallpaperResponse(partner(nested(kMaxJsonDepth - 1)), false);
    ASSERT_TRUE(atBound);
    // The resolution is kept as compact text: all the brackets plus the 1. With a bound of 3, for
    // example, it would be "[[1]]", 5 characters.
    EXPECT_EQ(atBound->resolutions.size(), 2 * (kMaxJsonDepth - 1) + 1);
    // Brackets inside strings do not count.
    EXPECT_TRUE(ParseWallpaperResponse(
        R"({"errno":0,"total":1,"list":[{"tag":")" + QByteArray(1000, '[') + R"("}]})", false));
    // Brackets after the first complete value are never counted toward the depth.
    EXPECT_TRUE(ParseWallpaperResponse(
        R"({"errno":0,"total":0,"list":[]} trailing )" + QByteArray(1000, '['), false));
    // Links held as text nest no deeper: they are skipped, the record stays.
    const auto r = ParseWallpaperResponse(
        R"({"errno":0,"total":1,"list":[{"id":3,"rdata":")" + nested(1000) + R"("}]})", false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->elements[0].id, 3);
    // rdata is optional on an element, and here it stays empty. The single warning records the
    // skipped text.
    EXPECT_FALSE(r->elements[0].rdata);
    EXPECT_EQ(r->warnings.size(), 1);
}

// --- category responses --------------------------------------------------

TEST(CategoryResponse, TagsJoinedAndOptionalKeys) {
    // A category's tag array is joined with commas, giving "A,B". An item without tags gets an
    // empty tag, and consume is carried through.
    const auto r = ParseCategoryResponse(
        R"({"errno":0,"errmsg":"","total":2,"consume":12,"list":[
            {"id":1,"name":"风景","order":3,"tag":[{"name":"A"},{"name":"B"}]},
            {"id":2,"name":"头像","order":1}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->total, 2);
    EXPECT_EQ(r->consume, 12);
    ASSERT_EQ(r->items.size(), 2u);
    EXPECT_EQ(r->items[0].name, QStringLiteral("风景"));
    EXPECT_EQ(r->items[0].order, 3);
    EXPECT_EQ(r->items[0].tag, QStringLiteral("A,B"));
    EXPECT_EQ(r->items[1].tag, QString());
}

TEST(CategoryResponse, ErrorsAndMalformedBodies) {
    struct Case {
        const char* body;
        bool valid;
        qint32 errnum;
        size_t items;
    };
    // A non-zero errno parses but keeps no items, even when a list is present. A list that is not
    // an array gives zero items. An item without a name, a tag entry without a name, and an errmsg
    // that is missing or null all refuse the whole response, as does an empty body. None of these
    // bodies sets total.
    const Case cases[] = {
        {R"({"errno":3,"errmsg":"down","list":[{"id":1,"name":"a","order":1}]})", true, 3, 0},
        {R"({"errno":0,"errmsg":"","list":"none"})", true, 0, 0},
        {R"({"errno":0,"errmsg":"","list":[{"id":1,"order":1}]})", false, 0, 0},
        {R"({"errno":0,"errmsg":"","list":[{"id":1,"name":"a","order":1,"tag":[{"title":"x"}]}]})",
         false, 0, 0},
        {R"({"errno":0,"list":[]})", false, 0, 0},
        {R"({"errno":0,"errmsg":null,"list":[]})", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto r = ParseCategoryResponse(c.body);
        ASSERT_EQ(r.has_value(), c.valid);
        if (r) {
            EXPECT_EQ(r->errnum, c.errnum);
            EXPECT_EQ(r->items.size(), c.items);
            EXPECT_FALSE(r->total.has_value());
        }
    }
}

// --- related links -------------------------------------------------------

TEST(RelatedLinks, TextEscapesToPureAscii) {
    TWP_Unit rec;
    // An empty link list gives empty text, not "[]".
    EXPECT_EQ(rec.rdata2Str(), QString());
    rec.rdata = {{QStringLiteral("a\"b\\c/d"), QStringLiteral("\b\t\n\f\r\x01\x7f"),
                  QStringLiteral("é红😀")}};
    EXPECT_EQ(rec.rdata2Str(), QStringLiteral(R"([{"title":"a\"b\\c\/d","url":"\b\t\n\f\r\u0001)") +
                                   QChar(0x7f) +
                                   QStringLiteral(R"(","type":"\u00e9\u7ea2\ud83d\ude00"}])"));

    // Round trip: the text written by rdata2Str, read back by Str2rdata, gives the same links.
    const QList<TWP_Link> links = rec.rdata;
    rec.rdata.append({"x", "y", "z"});
    const QString text = rec.rdata2Str();
    rec.rdata.clear();
    rec.Str2rdata(text);
    ASSERT_EQ(rec.rdata.size(), 2);
    EXPECT_EQ(rec.rdata[0], links[0]);
}

// Empty text and "[]" clear the links. Any text that is not an array of complete link objects
// (title, url and type) leaves the earlier links untouched. Text after the array is ignored.
TEST(RelatedLinks, Str2rdataKeepsLinksOnAnythingButAnArray) {
    const QList<TWP_Link> before{{"t", "u", "k"}};
    struct Case {
        QString text;
        QList<TWP_Link> expected;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral(R"({"title":"a","url":"b","type":"c"})"), before},
        {QStringLiteral(R"([{"title":"a","url":"b"}])"), before},
        {QStringLiteral("not json"), before},
        {QStringLiteral("[]"), {}},
        {QStringLiteral(R"([{"title":"a","url":"b","type":"c"}] trailing)"), {{"a", "b", "c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TWP_Unit rec;
        rec.rdata = before;
        rec.Str2rdata(c.text);
        EXPECT_EQ(rec.rdata, c.expected);
    }
}

// --- addresses -----------------------------------------------------------

TEST(Addresses, FormatTemplate) {
    // Placeholders are filled in order, so for the category page the arguments fill cid, start,
    // count, then tag.
    EXPECT_EQ(FormatTemplate(UrlCategoryTagPage, {5, 20, 10, QStringLiteral("%E7")}),
              QStringLiteral("/api/wallpaper?cid=5&start=20&count=10&tag=%E7"));
    // The sixth colour value is "32".
    EXPECT_EQ(FormatTemplate(UrlColour, {ColorValues[5].toString(), 0, 10}),
              QStringLiteral("/api/wallpaper?color=32&start=0&count=10"));
    // A server-given template: stray '%', "%%", and more placeholders than
    // arguments stay harmless.
    EXPECT_EQ(FormatTemplate(u"http://o/r?s=%d&c=%d&x=%s&p=100%%&q=%z%", {30, 10}),
              QStringLiteral("http://o/r?s=30&c=10&x=%s&p=100%&q=%z%"));
}

TEST(Addresses, ColourTableHasTwelveEntries) {
    EXPECT_EQ(ColorValues[0], u"1");
    EXPECT_EQ(ColorValues[11], u"2048");
    EXPECT_EQ(ColorHexes[7], u"#005FFF");
    EXPECT_EQ(ColorNames[5], u"紫红");
}

// The tail is whatever follows the size folder after "/wallpapers/", query included. A file
// directly under "/wallpapers/" has no size folder and gives an empty tail.
TEST(Addresses, UrlTail) {
    TWP_Unit rec;
    rec.url = QStringLiteral("http://h/wallpapers/__85/ab/c.jpg?v=1");
    EXPECT_EQ(GetUrlTail(rec), QStringLiteral("ab/c.jpg?v=1"));
    rec.url = QStringLiteral("http://h/wallpapers/422_242_100/wp7.jpg");
    EXPECT_EQ(GetUrlTail(rec), QStringLiteral("wp7.jpg"));
    rec.url = QStringLiteral("http://h/wallpapers/c.jpg");
    EXPECT_EQ(GetUrlTail(rec), QString());
}

// For the catalogue, the address is CatalogueServer plus /wallpapers/<w>_<h>_85/ plus the tail.
// The record's own size 1920x1080 gives "__85", a zero height leaves that part empty ("1280__85"),
// and 0x0 also gives "__85". Source "VEXA77" is built the same way. Source "vexa77" instead gets
// the record url with "_800_600" appended.
TEST(Addresses, SizedUrl) {
    struct Case {
        QString source;
        int width, height;
        QString expected; // after the base address, or whole for partners
    };
    const Case cases[] = {
        {QString(), 1920, 1080, "/wallpapers/__85/p.jpg"},
        {QString(), 1280, 720, "/wallpapers/1280_720_85/p.jpg"},
        {QString(), 1280, 0, "/wallpapers/1280__85/p.jpg"},
        {QString(), 0, 0, "/wallpapers/__85/p.jpg"},
        {QStringLiteral("VEXA77"), 800, 600, "/wallpapers/800_600_85/p.jpg"},
        {QStringLiteral("vexa77"), 800, 600, "http://h/wallpapers/__85/p.jpg_800_600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        TWP_Unit rec;
        rec.url = QStringLiteral("http://h/wallpapers/__85/p.jpg");
        rec.Width = 1920;
        rec.Height = 1080;
        rec.source = c.source;
        // An expected value that begins with '/' is relative and gets the catalogue server in
        // front of it. Any other expected value is a full partner address.
        const QString expected =
            c.expected.startsWith(QLatin1Char('/')) ? CatalogueServer() + c.expected : c.expected;
        EXPECT_EQ(GetSizedUrl(rec, c.width, c.height), expected);
    }
}

} // namespace
} // namespace zarvelo
