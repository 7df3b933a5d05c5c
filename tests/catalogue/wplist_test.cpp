// TWP_List and TWP_Cate against a real catalogue server on loopback: paging
// with padding, the loaded-address memory, the response shapes, malformed
// responses and the request addresses of every list id.

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "platform/paths.h"
#include "tests/catalogue/catalogueserver.h"
#include "tests/support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zarvelo {
namespace {

using test::CatalogueTestServer;
using test::PageBody;

class ListTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        server_.UseAsCatalogue();
    }

    // Forgets every cached document, so only the list's own memory can keep
    // a request from reaching the server.
    static void DropWebCache() { ASSERT_TRUE(QDir(WebCacheDir()).removeRecursively()); }

    CatalogueTestServer server_;
};

// Covers the edges of the list's record storage: Items() answers nullptr outside 0..Count()-1, and
// deleting a record the list does not hold changes nothing. Deleting a member detaches it
// (Parent() becomes null and Index() becomes -1) and moves each later record down by one, so b
// goes from index 1 to 0.
TEST_F(ListTest, ItemsOutsideTheListAndDeleteOfAStranger) {
    TWP_List list;
    const auto a = list.AddItem();
    const auto b = list.AddItem();
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.Items(2), nullptr);
    EXPECT_EQ(a->Parent(), &list);
    EXPECT_EQ(b->Index(), 1);
    TWP_Unit stranger;
    list.DeleteItem(&stranger);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(&stranger), -1);
    list.DeleteItem(a.get());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->Index(), -1);
    EXPECT_EQ(b->Index(), 0);
}

// Page 2 of size 10 starts at position 20, so the list is padded with 20 empty records (empty url,
// id 0) before ids 21..30, and total takes the server's 40. Loading pages 0 and 1 afterwards
// replaces those padding records in place, so Count() stays 30 and each record's Index() matches
// its position.
TEST_F(ListTest, PageBeforeItsPredecessorsIsPaddedThenFilledInPlace) {
    server_.Pages(40);
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(2, 10);
    ASSERT_EQ(list.Count(), 30);
    EXPECT_EQ(list.total(), 40);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(list.Items(i)->url.isEmpty()) << i;
        EXPECT_EQ(list.Items(i)->Parent(), &list);
    }
    EXPECT_EQ(list.Items(20)->id, 21);
    EXPECT_EQ(list.IndexOfID(0), 0); // the first padding record

    // Held across the fills, to check that a replaced padding record is detached and not
    // destroyed.
    const auto padding = list.Items(5);
    list.LoadList(0, 10);
    list.LoadList(1, 10);
    ASSERT_EQ(list.Count(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(list.Items(i)->id, i + 1) << i;
        EXPECT_EQ(list.Items(i)->Index(), i);
    }
    EXPECT_EQ(list.IndexOfID(0), -1);
    // A reader that held the padding record keeps a valid, detached record.
    EXPECT_TRUE(padding->url.isEmpty());
    EXPECT_EQ(padding->Index(), -1);
}

// The server has far more positions than the list allows, so only the list's own limit stops the
// loads. Page kMaxListPositions/10 would start exactly at that limit, and the negative page and
// the negative AddFromUrl index are also refused, so none of them adds a record. The page before
// the limit fills the list to exactly kMaxListPositions records, padding included.
TEST_F(ListTest, PageBeyondTheLastPositionIsNotAsked) {
    server_.Pages(1'000'000'000);
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(static_cast<int>(kMaxListPositions / 10), 10);
    list.LoadList(-1, 10);
    list.AddFromUrl(CatalogueUrl(UrlCategoryPage, {7, 0, 10}), -5);
    EXPECT_EQ(list.Count(), 0);
    list.LoadList(static_cast<int>(kMaxListPositions / 10) - 1, 10);
    EXPECT_EQ(list.Count(), kMaxListPositions);
}

// Dropping the web cache leaves only the list's memory of loaded addresses, so the second load of
// the same page reaches the server only if the list forgot it. Clear() forgets those addresses but
// keeps the list id, so the third load is asked again.
TEST_F(ListTest, SamePageTwiceAsksOnceUntilClear) {
    server_.Pages(40);
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(0, 10);
    DropWebCache();
    list.LoadList(0, 10);
    EXPECT_EQ(server_.Hits("/api/wallpaper?cid=7&start=0&count=10"), 1);
    EXPECT_EQ(list.Count(), 10);

    list.Clear();
    EXPECT_EQ(list.ListCID(), 7);
    DropWebCache();
    list.LoadList(0, 10);
    EXPECT_EQ(server_.Hits("/api/wallpaper?cid=7&start=0&count=10"), 2);
}

// One response for every request; what it does to an empty list.
struct ResponseCase {
    const char* name;
    // Served unchanged for every request the list makes.
    QByteArray body;
    int count;       // records afterwards
    qint32 errnum;   // errno afterwards
    QString errmsg;  // errmsg afterwards
    qint32 total;    // total afterwards
    bool remembered; // asked again after the cache is dropped?
};

// Lets gtest name a failing case by its name instead of dumping its body.
void PrintTo(const ResponseCase& c, std::ostream* os) {
    *os << c.name;
}

class ListResponseTest : public ListTest, public ::testing::WithParamInterface<ResponseCase> {};

// Loads page 0 into an empty list and checks the state it leaves. It then drops the web cache and
// loads the same page again: one hit in all means the list remembered the address, and two mean it
// will ask again.
TEST_P(ListResponseTest, Lands) {
    const auto& c = GetParam();
    server_.Always(c.body.toStdString());
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(0, 10);
    EXPECT_EQ(list.Count(), c.count);
    EXPECT_EQ(list.Errno(), c.errnum);
    EXPECT_EQ(list.errmsg(), c.errmsg);
    EXPECT_EQ(list.total(), c.total);
    DropWebCache();
    list.LoadList(0, 10);
    EXPECT_EQ(server_.Hits("/api/wallpaper?cid=7&start=0&count=10"), c.remembered ? 1 : 2);
}

// Writes the little-endian byte order mark FF FE, then each UTF-16 unit as its low byte followed
// by its high byte. For example '{' (U+007B) becomes 7B 00.
QByteArray Utf16LE(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar ch : text) {
        out.append(static_cast<char>(ch.unicode() & 0xFF));
        out.append(static_cast<char>(ch.unicode() >> 8));
    }
    return out;
}

// An error response is remembered but adds nothing and leaves total at 0. A missing errno, a body
// that is not JSON, an empty body or a missing total changes nothing and is asked again. A list
// that is not an array still sets total (9) but is asked again. Text after the JSON object is
// accepted. The partner shape adds one record only for the VEXA77 source; another source adds none
// but is still remembered. UTF-16LE with a byte order mark and UTF-8 bodies decode to the same
// errmsg.
INSTANTIATE_TEST_SUITE_P(
    Responses, ListResponseTest,
    ::testing::Values(
        ResponseCase{"errno_set", R"({"errno":5,"errmsg":"维护","total":9,"list":[{"id":1}]})", 0,
                     5, QStringLiteral("维护"), 0, true},
        ResponseCase{
            "errno_missing", R"({"errmsg":"x","total":9,"list":[{"id":1}]})", 0, 0, {}, 0, false},
        ResponseCase{"not_json", "<html>502</html>", 0, 0, {}, 0, false},
        ResponseCase{"empty_body", "", 0, 0, {}, 0, false},
        ResponseCase{"total_missing", R"({"errno":0,"list":[{"id":1}]})", 0, 0, {}, 0, false},
        ResponseCase{"list_not_array", R"({"errno":0,"total":9,"list":"x"})", 0, 0, {}, 9, false},
        ResponseCase{"trailing_text",
                     "{\"errno\":0,\"total\":1,\"list\":[{\"id\":3}]}\n<!--x-->",
                     1,
                     0,
                     {},
                     1,
                     true},
        ResponseCase{"partner_other_source",
                     R"({"errno":0,"source":"elsewhere","url":"u"})",
                     0,
                     0,
                     {},
                     0,
                     true},
        ResponseCase{"partner_vexa77_capitals",
                     R"({"errno":0,"source":"VEXA77","url":"http://p/1","tag":"a"})",
                     1,
                     0,
                     {},
                     1,
                     true},
        ResponseCase{
            "utf16le_body",
            Utf16LE(QStringLiteral(R"({"errno":0,"errmsg":"好","total":1,"list":[{"id":3}]})")), 1,
            0, QStringLiteral("好"), 1, true},
        ResponseCase{
            "utf8_body",
            QStringLiteral(R"({"errno":0,"errmsg":"好","total":1,"list":[{"id":3}]})").toUtf8(), 1,
            0, QStringLiteral("好"), 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// errno given as the string "0" makes the whole response malformed. The errno 5 and errmsg left by
// the earlier load stay, and no record is added.
TEST_F(ListTest, MalformedResponseKeepsEarlierErrorState) {
    server_.Always(R"({"errno":5,"errmsg":"busy"})");
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(0, 10);
    ASSERT_EQ(list.Errno(), 5);
    server_.Always(R"({"errno":"0","errmsg":"ok","total":1,"list":[{"id":1}]})");
    list.LoadList(1, 10);
    EXPECT_EQ(list.Errno(), 5);
    EXPECT_EQ(list.errmsg(), QStringLiteral("busy"));
    EXPECT_EQ(list.Count(), 0);
}

// A record with 40 000 related links (2 MB, under the document cap), as
// links and as text holding them: the record keeps the first few, in order.
TEST_F(ListTest, ManyRelatedLinksAreCutAtParseTime) {
    constexpr int kLinks = 40000;
    std::string links = "[";
    for (int i = 0; i < kLinks; ++i) {
        links += (i > 0 ? "," : "") + std::string(R"({"title":"t)") + std::to_string(i) +
                 R"(","url":"http://l/)" + std::to_string(i) + R"(","type":"k"})";
    }
    links += "]";
    std::string escaped; // the same array as a JSON string
    // Only double quotes need escaping: the generated links hold no backslashes or control
    // characters.
    for (const char c : links) {
        escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    // Record 1 carries the links as a JSON array, and record 2 carries the same array inside a
    // JSON string.
    server_.Always(R"({"errno":0,"total":2,"list":[{"id":1,"url":"u","rdata":)" + links +
                   R"(},{"id":2,"url":"u","rdata":")" + escaped + R"("}]})");
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(0, 10);
    ASSERT_EQ(list.Count(), 2);
    for (int r = 0; r < 2; ++r) {
        const QList<TWP_Link>& kept = list.Items(r)->rdata;
        // Both forms are cut to kMaxRelatedLinks, keeping the first links in their original order.
        ASSERT_EQ(kept.size(), kMaxRelatedLinks) << r;
        for (int i = 0; i < kMaxRelatedLinks; ++i) {
            EXPECT_EQ(kept.at(i).url, QStringLiteral("http://l/%1").arg(i));
        }
    }
}

// A partner response for page 3 (start 30) is not padded out to position 30. It is appended after
// the 10 records already held, and its id is the page start. Its tag joins tag and sub_ctg with a
// space, its resolutions are kept as JSON array text, its section name joins source and id, and
// total grows by one from 40 to 41.
TEST_F(ListTest, PartnerRecordIsAppendedAtTheEndWithTheStartAsId) {
    server_.Pages(40);
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(0, 10);
    server_.Always(
        R"({"errno":0,"source":"VEXA77","url":"http://p/x","resolution":["1920_1080"],"tag":"cat","sub_ctg":"kit"})");
    list.LoadList(3, 10);
    ASSERT_EQ(list.Count(), 11);
    const auto rec = list.Items(10);
    EXPECT_EQ(rec->id, 30);
    EXPECT_EQ(rec->source, QStringLiteral("VEXA77"));
    EXPECT_EQ(rec->url, QStringLiteral("http://p/x"));
    EXPECT_EQ(rec->resolutions(), QStringLiteral(R"(["1920_1080"])"));
    EXPECT_EQ(rec->tag, QStringLiteral("cat kit"));
    EXPECT_EQ(rec->SectionName(), QStringLiteral("VEXA77_30"));
    EXPECT_EQ(list.total(), 41);
}

struct AddressCase {
    const char* name;
    qint32 cid;
    QString tags;
    int index, count;
    std::string target;
    QString tagsAfter;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class ListAddressTest : public ListTest, public ::testing::WithParamInterface<AddressCase> {};

// Sends one load for the case's list id and tags to a server with no positions, then checks the
// address it asked and how the tags were normalised. None of these ids turns the list into an OEM
// list.
TEST_P(ListAddressTest, AsksTheServer) {
    const auto& c = GetParam();
    server_.Pages(0);
    TWP_List list;
    list.SetListCID(c.cid);
    list.SetListTags(c.tags);
    list.LoadList(c.index, c.count);
    EXPECT_EQ(server_.LastTarget(), c.target);
    EXPECT_EQ(list.ListTags(), c.tagsAfter);
    EXPECT_FALSE(list.IsOEM());
}

// The start is index × count: page 3 of 10 asks start=30, and page 1 of 15 asks start=15. Keywords
// are form-encoded, with space becoming '+' and '&' becoming %26. A colour tag outside the
// accepted values ("12", "-1", "red") falls back to tags "1" and color=2. A category tag is
// percent-encoded UTF-8. Ids -8 and -9 build ordinary category addresses.
INSTANTIATE_TEST_SUITE_P(
    Ids, ListAddressTest,
    ::testing::Values(
        AddressCase{"recommend_page3",
                    cidRecommend,
                    {},
                    3,
                    10,
                    "/api/wallpaper?start=30&count=10&recommend=1",
                    {}},
        AddressCase{"search", cidSearch, QStringLiteral("blue sky&sea"), 0, 10,
                    "/api/wallpaper?start=0&count=10&keywords=blue+sky%26sea",
                    QStringLiteral("blue sky&sea")},
        AddressCase{
            "layila", cidLayila, {}, 1, 15, "/api/wallpaper?start=15&count=15&layila=1", {}},
        AddressCase{"colour_5", cidColour, QStringLiteral("5"), 0, 10,
                    "/api/wallpaper?color=32&start=0&count=10", QStringLiteral("5")},
        AddressCase{"colour_12", cidColour, QStringLiteral("12"), 0, 10,
                    "/api/wallpaper?color=2&start=0&count=10", QStringLiteral("1")},
        AddressCase{"colour_minus1", cidColour, QStringLiteral("-1"), 0, 10,
                    "/api/wallpaper?color=2&start=0&count=10", QStringLiteral("1")},
        AddressCase{"colour_word", cidColour, QStringLiteral("red"), 0, 10,
                    "/api/wallpaper?color=2&start=0&count=10", QStringLiteral("1")},
        AddressCase{"category", 12, {}, 2, 10, "/api/wallpaper?cid=12&start=20&count=10", {}},
        AddressCase{"category_tag", 12, QStringLiteral("红"), 0, 10,
                    "/api/wallpaper?cid=12&start=0&count=10&tag=%E7%BA%A2", QStringLiteral("红")},
        AddressCase{
            "id_minus8_is_a_category", -8, {}, 0, 10, "/api/wallpaper?cid=-8&start=0&count=10", {}},
        AddressCase{"id_minus9_is_a_category",
                    -9,
                    {},
                    0,
                    10,
                    "/api/wallpaper?cid=-9&start=0&count=10",
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Once a list with id -8 or -9 holds any record, even an empty one added locally, LoadList sends
// no request at all.
TEST_F(ListTest, IdsMinus8And9IgnoreLoadsOnceTheyHoldARecord) {
    server_.Pages(0);
    for (const qint32 cid : {-8, -9}) {
        TWP_List list;
        list.SetListCID(cid);
        list.AddItem();
        list.LoadList(0, 10);
        EXPECT_EQ(
            server_.Hits(
                QStringLiteral("/api/wallpaper?cid=%1&start=0&count=10").arg(cid).toStdString()),
            0);
    }
}

// The OEM address template gets the start and the count for its two %d: page 1 of 10 asks
// s=10&c=10. Padding fills positions 0..9, and the two entries land at positions 10 and 11 with
// their picture links and url.
TEST_F(ListTest, OemRecommendationList) {
    server_.Oem(R"({"errno":0,"total":2,"list":[
        {"205_115":"http://o/s1.jpg","422_242":"http://o/m1.jpg","url":"http://o/go1","id":9},
        {"205_115":"http://o/s2.jpg"}]})");
    SetOEMUrlRecommend(server_.url(QStringLiteral("/oem?s=%d&c=%d")));
    TWP_List list;
    list.SetListCID(cidRecommend);
    list.LoadList(1, 10);
    // Restored straight after the load, so the second load below and any later test use the
    // catalogue's recommend address.
    SetOEMUrlRecommend(QString());
    EXPECT_EQ(server_.LastTarget(), "/oem?s=10&c=10");
    EXPECT_TRUE(list.IsOEM());
    ASSERT_EQ(list.Count(), 12);
    EXPECT_EQ(list.Items(10)->id, 0);
    EXPECT_EQ(list.Items(10)->Img_205_115, QStringLiteral("http://o/s1.jpg"));
    EXPECT_EQ(list.Items(10)->Img_422_242, QStringLiteral("http://o/m1.jpg"));
    EXPECT_EQ(list.Items(10)->url, QStringLiteral("http://o/go1"));
    EXPECT_EQ(list.Items(11)->Img_205_115, QStringLiteral("http://o/s2.jpg"));

    server_.Pages(0);
    list.Clear();
    list.LoadList(0, 10);
    EXPECT_FALSE(list.IsOEM());
    EXPECT_EQ(server_.LastTarget(), "/api/wallpaper?start=0&count=10&recommend=1");
}

// The server holds the request until it is released, so Clear() and the id change happen while the
// load is still in flight.
TEST_F(ListTest, LoadOverlappingAClearDropsItsRecords) {
    std::promise<void> arrived;
    server_.Stall(arrived);
    TWP_List list;
    list.SetListCID(7);
    std::thread loader([&list] { list.LoadList(0, 10); });
    // Waiting for the request to arrive makes sure the Clear() truly overlaps the load. A late
    // response must then add no records and no total to the cleared list.
    arrived.get_future().wait();
    list.Clear();
    list.SetListCID(8);
    server_.ReleaseStall();
    loader.join();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.total(), 0);
}

// The base address is taken before the server stops, so the category list is aimed at a port that
// no longer answers. Neither list gains records or an error number.
TEST_F(ListTest, NoServerLeavesTheListAndForgetsNothing) {
    const QString base = server_.url(QString());
    server_.StopServing();
    TWP_List list;
    list.SetListCID(7);
    list.LoadList(0, 10);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Errno(), 0);
    TWP_Cate cate(base + UrlCategory.toString());
    EXPECT_EQ(cate.Count(), 0);
    EXPECT_EQ(cate.Errno(), 0);
}

// A category's tag names are joined with commas, and total and consume come straight from the
// response. IndexOfID answers -1 for an id the list does not hold. Clear() resets both Count() and
// total().
TEST_F(ListTest, CategoryListFromTheServer) {
    server_.Categories(R"({"errno":0,"errmsg":"","total":2,"consume":4,"list":[
        {"id":3,"name":"风景","order":2,"tag":[{"name":"A"},{"name":"B"}]},
        {"id":9,"name":"头像","order":1}]})");
    TWP_Cate cate(CatalogueUrl(UrlCategory));
    ASSERT_EQ(cate.Count(), 2);
    EXPECT_EQ(cate.total(), 2);
    EXPECT_EQ(cate.consume(), 4);
    EXPECT_EQ(cate.Items(0)->tag, QStringLiteral("A,B"));
    EXPECT_EQ(cate.Items(1)->name, QStringLiteral("头像"));
    EXPECT_EQ(cate.IndexOfID(9), 1);
    EXPECT_EQ(cate.IndexOfID(4), -1);
    EXPECT_EQ(cate.Items(2), nullptr);
    cate.Clear();
    EXPECT_EQ(cate.Count(), 0);
    EXPECT_EQ(cate.total(), 0);
}

} // namespace
} // namespace zarvelo
