// End to end: the viewer's own loaders (TWP_Cate, TWP_List.LoadList through
// the web cache, GetWPFile into the picture caches) against the reference
// catalogue server on a free loopback port with a temporary data folder.

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "net/webcache.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/servers.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "wallpaper/screen.h"
#include "wallpaper/wpfile.h"

#include "tools/catalogue-server/sizecode.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using server::ListFilter;
using server::ServerWallpaper;

QSize PictureSize(const QString& path) {
    return QImageReader(path).size();
}

class EndToEndTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // The data paths are set up before DataDir is created, and the caches go under the
        // temporary cache home, so nothing a test downloads leaves its own folder.
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
        // A fresh reference server for each test: its data lives in the temporary home and its
        // catalogue holds 160 wallpapers.
        server::ServerOptions o;
        o.dataDir = home_.root() + QStringLiteral("server");
        o.count = 160;
        server_ = test::StartServer(o);
        ASSERT_NE(server_, nullptr);
        // All three server addresses (Catalogue, Config, Stats) point at the local server, and the
        // final assert checks that CatalogueServer() reads the address back, so every loader below
        // talks to this server and no other.
        platform::IniFile config(ConfigFile());
        for (const char* key : {"Catalogue", "Config", "Stats"}) {
            ASSERT_TRUE(config.writeString(QStringLiteral("Servers"), QLatin1String(key),
                                           server_->baseUrl()));
        }
        ASSERT_EQ(CatalogueServer(), server_->baseUrl());
    }
    // The OEM address and the screen size are set through setters by some tests; clearing them
    // here keeps them from carrying over into the next test.
    void TearDown() override {
        SetOEMUrlRecommend(QString());
        SetScreenSizeOverride(QSize());
    }

    // The ids the server holds for a list, from position start on.
    [[nodiscard]] std::vector<qint32> serverIds(const ListFilter& filter, int start,
                                                int count) const {
        // The server's own selection for the filter, cut to [start, start + count) and stopped at
        // its end, so 15 records asked from 10 for 10 give 5 ids.
        std::vector<qint32> ids;
        const auto records = server_->catalogue().select(filter);
        for (int i = start; i < start + count && i < int(records.size()); ++i) {
            ids.push_back(records[std::size_t(i)]->id);
        }
        return ids;
    }
    // The list's ids in the order it holds them, to compare with serverIds in the server's order.
    [[nodiscard]] static std::vector<qint32> listIds(const TWP_List& list) {
        std::vector<qint32> ids;
        for (int i = 0; i < list.Count(); ++i) {
            ids.push_back(list.Items(i)->id);
        }
        return ids;
    }

    std::unique_ptr<server::CatalogueServer> server_;
};

TEST_F(EndToEndTest, CategoryListArrivesWithItsChineseNamesAndTags) {
    const TWP_Cate cate(CatalogueUrl(UrlCategory));
    EXPECT_EQ(cate.Errno(), 0);
    ASSERT_EQ(cate.Count(), int(server_->catalogue().categories().size()));
    EXPECT_EQ(cate.total(), cate.Count());
    for (int i = 0; i < cate.Count(); ++i) {
        const auto& expected = server_->catalogue().categories()[std::size_t(i)];
        EXPECT_EQ(cate.Items(i)->id, expected.id);
        EXPECT_EQ(cate.Items(i)->name, expected.name);
        EXPECT_EQ(cate.Items(i)->tag, expected.tags.join(QLatin1Char(',')));
    }
    // IndexOfID returns -1 for an unknown id, so id 13 is checked to be present before its name is
    // read.
    EXPECT_NE(cate.IndexOfID(13), -1);
    EXPECT_EQ(cate.Items(cate.IndexOfID(13))->name, QStringLiteral("头像"));
}

TEST_F(EndToEndTest, RecommendedListLoadsPageByPage) {
    TWP_List list;
    list.SetListCID(cidRecommend);
    // The expected ids are taken once for the first 30 records, since three pages of ten are read
    // below.
    const std::vector<qint32> expected = serverIds(ListFilter::Kind::Recommend, 0, 30);
    for (int page = 0; page < 3; ++page) {
        // Each LoadList appends its page to the list, so Count goes 10, 20, 30 rather than staying
        // at 10.
        list.LoadList(page, 10);
        EXPECT_EQ(list.Count(), (page + 1) * 10);
    }
    EXPECT_EQ(list.Errno(), 0);
    EXPECT_FALSE(list.IsOEM());
    EXPECT_EQ(list.total(), int(server_->catalogue().select(ListFilter::Kind::Recommend).size()));
    EXPECT_EQ(listIds(list), expected);
    // At least one record of these pages must belong to an album (a non-empty rtag), or the album
    // fields above were never exercised.
    bool sawAlbum = false;
    for (int i = 0; i < list.Count(); ++i) {
        const auto rec = list.Items(i);
        const ServerWallpaper* w = server_->catalogue().wallpaper(rec->id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetUrlTail(*rec), w->name);
        EXPECT_EQ(QSize(rec->Width, rec->Height), w->size);
        EXPECT_EQ(rec->tag, w->tag);
        EXPECT_EQ(rec->rtag, w->rtag);
        ASSERT_EQ(rec->rdata.size(), qsizetype(w->links.size()));
        for (qsizetype l = 0; l < rec->rdata.size(); ++l) {
            EXPECT_EQ(rec->rdata[l].title, w->links[std::size_t(l)].title);
        }
        sawAlbum = sawAlbum || !rec->rtag.isEmpty();
    }
    EXPECT_TRUE(sawAlbum);
}

// A server list as the viewer asks for it (cid and tags) beside the filter that makes the server
// select the same records.
struct ListCase {
    const char* name;
    qint32 cid;
    QString tags;
    ListFilter filter;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

ListFilter Category(int id, QString tag = QString()) {
    ListFilter f(ListFilter::Kind::Category);
    f.categoryId = id;
    f.tag = std::move(tag);
    return f;
}

ListFilter Keywords(const QString& text) {
    ListFilter f(ListFilter::Kind::Keywords);
    // Splits on single spaces only, so "宁静 landscape" gives the two words "宁静" and "landscape".
    f.words = text.split(QLatin1Char(' '));
    return f;
}

ListFilter Colour(int index) {
    ListFilter f(ListFilter::Kind::Colour);
    // One bit per colour index, e.g. index 7 gives the mask 128.
    f.colourMask = 1 << index;
    return f;
}

class ServerListTest : public EndToEndTest, public ::testing::WithParamInterface<ListCase> {};

// The first two pages of each kind of server list hold what the server holds.
TEST_P(ServerListTest, HoldsTheServersRecords) {
    const ListCase& c = GetParam();
    TWP_List list;
    list.SetListCID(c.cid);
    list.SetListTags(c.tags);
    // Two pages of ten, so the list should hold the first 20 records of the server's selection, in
    // the server's order.
    list.LoadList(0, 10);
    list.LoadList(1, 10);
    const auto all = server_->catalogue().select(c.filter);
    ASSERT_FALSE(all.empty()) << "the demo catalogue has records for this list";
    EXPECT_EQ(list.Errno(), 0);
    EXPECT_EQ(list.total(), int(all.size()));
    EXPECT_EQ(listIds(list), serverIds(c.filter, 0, 20));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ServerListTest,
    ::testing::Values(
        ListCase{"category", 2, QString(), Category(2)},
        ListCase{"category_tag", 1, QStringLiteral("山川"), Category(1, QStringLiteral("山川"))},
        ListCase{"album", 3, QStringLiteral("星空精选"), Category(3, QStringLiteral("星空精选"))},
        ListCase{"avatars", 13, QString(), Category(13)},
        ListCase{"colour", cidColour, QStringLiteral("7"), Colour(7)},
        ListCase{"keywords", cidSearch, QStringLiteral("宁静 landscape"),
                 Keywords(QStringLiteral("宁静 landscape"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEndTest, PartnerListGivesOneRecordPerPageWithItsSizes) {
    TWP_List list;
    list.SetListCID(cidLayila);
    // Two pages are loaded, yet the partner list gives one record per page, so Count is 2 and ids
    // are the page starts, 0 and 10.
    list.LoadList(0, 10);
    list.LoadList(1, 10);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.total(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto rec = list.Items(i);
        EXPECT_EQ(rec->source, QStringLiteral("vexa77"));
        EXPECT_EQ(rec->id, i * 10) << "a partner record's id is the page's start";
        EXPECT_TRUE(rec->url.startsWith(server_->baseUrl() + QStringLiteral("/partner/vexa77/")));
        EXPECT_TRUE(rec->resolutions().startsWith(QStringLiteral("[\"")));
    }
    // The wallpaper variant: a size from the record's own list, checked with
    // HEAD and downloaded into the picture cache.
    SetScreenSizeOverride({1366, 768});
    auto rec = list.Items(0);
    QString local;
    ASSERT_TRUE(GetWPFile(*rec, local, wfWallpaper));
    EXPECT_TRUE(local.startsWith(PicCacheDir()));
    EXPECT_EQ(PictureSize(local), QSize(1366, 768));
    EXPECT_FALSE(GetWPFile(*rec, local, wfThumb205)) << "partner records have no thumbnail address";
}

TEST_F(EndToEndTest, OemListComesFromTheAddressThePartnerPageAnnounces) {
    // The partner page comes through the web cache; its Main section names the OEM address that
    // replaces the recommended list.
    const QString page = GetCachedFile(ConfigServer() + QStringLiteral("/set/wpsets_vexa77.html"));
    ASSERT_TRUE(QFileInfo::exists(page));
    const QString address = platform::IniFile(page).readString(
        QStringLiteral("Main"), QStringLiteral("OEM_Url_Recommend"), QString());
    ASSERT_FALSE(address.isEmpty());
    // With the OEM address set, the same cidRecommend list is loaded from it instead, which IsOEM
    // reports.
    SetOEMUrlRecommend(address);
    TWP_List list;
    list.SetListCID(cidRecommend);
    list.LoadList(0, 10);
    list.LoadList(1, 10);
    EXPECT_TRUE(list.IsOEM());
    const auto oem = server_->catalogue().select(ListFilter::Kind::Oem);
    EXPECT_EQ(list.total(), int(oem.size()));
    ASSERT_EQ(list.Count(), 20);
    for (int i = 0; i < list.Count(); ++i) {
        const auto rec = list.Items(i);
        EXPECT_EQ(rec->id, 0);
        // OEM records carry id 0, so each one is matched to the server's OEM selection by
        // position, through its thumbnail file name.
        EXPECT_TRUE(rec->Img_205_115.endsWith(oem[std::size_t(i)]->name));
        EXPECT_TRUE(rec->url.contains(QStringLiteral("/oem/vexa77/item/")));
    }
    QString local;
    ASSERT_TRUE(GetWPFile(*list.Items(0), local, wfThumb205));
    EXPECT_TRUE(local.startsWith(ThumbDir()));
    EXPECT_EQ(PictureSize(local), QSize(205, 115));
}

TEST_F(EndToEndTest, PictureVariantsOfARecordLandInTheCaches) {
    TWP_List list;
    list.SetListCID(1);
    list.LoadList(0, 10);
    TWP_UnitPtr picture;
    TWP_UnitPtr cover;
    for (int i = 0; i < list.Count(); ++i) {
        const auto rec = list.Items(i);
        // The first plain (non-album) picture wider than 1920, so the 1920 × 1080 wallpaper below
        // has to be scaled down from it; cover ends up as the last album record of the page.
        if (rec->rtag.isEmpty() && !picture && rec->Width > 1920) {
            picture = rec;
        }
        if (!rec->rtag.isEmpty()) {
            cover = rec;
        }
    }
    ASSERT_TRUE(picture && cover);
    // Each thumbnail kind with the pixel size its file must have.
    const struct {
        TWPFileKind kind;
        QSize size;
    } variants[] = {{wfThumb205, {205, 115}},
                    {wfThumb422, {422, 242}},
                    {wfView880, {880, 510}},
                    {wfThumb79, {79, 58}}};
    for (const auto& v : variants) {
        QString local;
        ASSERT_TRUE(GetWPFile(*picture, local, v.kind)) << int(v.kind);
        // Thumbnails of this category-1 list are expected under the "1/" sub-folder of ThumbDir.
        EXPECT_TRUE(local.startsWith(ThumbDir() + QStringLiteral("1/"))) << local.toStdString();
        EXPECT_EQ(PictureSize(local), v.size) << int(v.kind);
    }
    // The wallpaper for a 1920 × 1080 screen, from a larger original.
    SetScreenSizeOverride({1920, 1080});
    QString wallpaper;
    ASSERT_TRUE(GetWPFile(*picture, wallpaper, wfWallpaper));
    EXPECT_TRUE(wallpaper.startsWith(PicCacheDir()));
    EXPECT_EQ(PictureSize(wallpaper), QSize(1920, 1080));
    // Fetching the wallpaper variant also records the record in the history.
    EXPECT_TRUE(picture->IsHis()) << "a fetched wallpaper is in the history";
    // An album's cover comes cover-sized for the large cell, not as its
    // whole (multi-megabyte) picture.
    QString large;
    ASSERT_TRUE(GetWPFile(*cover, large, wfThumb422));
    EXPECT_EQ(PictureSize(large), QSize(422, 242));
}

TEST_F(EndToEndTest, AvatarListsUseTheSquareAndOriginalPictures) {
    TWP_List list;
    list.SetListCID(13);
    // Head mode is set before the load, so the list is read as avatars; its thumbnail then comes
    // square, 158 × 158, and its wallpaper is the original at the record's own width and height.
    list.SetIsHead(true);
    list.LoadList(0, 15);
    ASSERT_GT(list.Count(), 0);
    auto rec = list.Items(0);
    QString thumb;
    ASSERT_TRUE(GetWPFile(*rec, thumb, wfThumb205));
    EXPECT_EQ(PictureSize(thumb), QSize(158, 158));
    QString origin;
    ASSERT_TRUE(GetWPFile(*rec, origin, wfWallpaper));
    EXPECT_EQ(PictureSize(origin), QSize(rec->Width, rec->Height));
    EXPECT_TRUE(rec->IsHead());
}

} // namespace
} // namespace zarvelo
