// The local record files: what the flags write, what AddFromFile reads back,
// the counts, the usage counters. Real files in a private home.

#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "catalogue/wpunit.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace zarvelo {
namespace {

using platform::IniFile;

// Each test runs in a private home. SetUp resolves the data paths and creates DataDir, so record
// writes can succeed unless a test removes the folder.
class RecordFilesTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
    }

    // Builds a record with only an id, a source and a URL derived from the id; id 42, for example,
    // gives ".../__85/42.jpg".
    static TWP_UnitPtr Record(qint32 id, const QString& source = QString()) {
        auto rec = std::make_shared<TWP_Unit>();
        rec->id = id;
        rec->source = source;
        rec->url = QStringLiteral("http://h/wallpapers/__85/%1.jpg").arg(id);
        return rec;
    }

    // Writes a record section by hand: [name] id=idText.
    static void Section(const QString& file, const QString& name, const QString& idText) {
        // A fatal gtest assertion here returns only from this helper, not from the calling test.
        ASSERT_TRUE(IniFile(file).writeString(name, QStringLiteral("id"), idText));
    }

    // Collects the ids in list order.
    static QList<qint32> Ids(const TWP_List& list) {
        QList<qint32> ids;
        for (int i = 0; i < list.Count(); ++i) {
            ids.append(list.Items(i)->id);
        }
        return ids;
    }
};

TEST_F(RecordFilesTest, FavouriteSectionWrittenAndErasedWhole) {
    auto rec = Record(42);
    EXPECT_TRUE(rec->SetIsFav(true));
    EXPECT_TRUE(rec->IsFav());
    const IniFile fav(FavFile());
    EXPECT_EQ(fav.sections(), QStringList{QStringLiteral("42")});
    EXPECT_EQ(fav.value(QStringLiteral("42"), QStringLiteral("id")), QStringLiteral("42"));
    EXPECT_EQ(fav.value(QStringLiteral("42"), QStringLiteral("url")), rec->url);
    // Zero numbers, empty texts and no links leave their keys out.
    EXPECT_EQ(fav.keys(QStringLiteral("42")), (QStringList{"id", "url"}));

    EXPECT_TRUE(rec->SetIsFav(false));
    EXPECT_FALSE(rec->IsFav());
    // `fav` was constructed before the erase, so this check relies on IniFile reading the file
    // again at each query.
    EXPECT_TRUE(fav.sections().isEmpty());
}

TEST_F(RecordFilesTest, KeyTableAndKeysLeftOutKeepTheirValues) {
    auto rec = Record(8);
    rec->category_id = 3;
    rec->Width = 1920;
    rec->Height = 1080;
    rec->tag = QStringLiteral("海 sea");
    ASSERT_TRUE(rec->UpdateIni(HisFile(), true));
    const IniFile his(HisFile());
    // Keys come in a fixed order, and Height is present because it is non-zero.
    EXPECT_EQ(his.keys(QStringLiteral("8")),
              (QStringList{"id", "category_id", "url", "Width", "Height", "tag"}));

    // This second write zeroes or empties four fields while Height stays 1080.
    rec->category_id = 0;
    rec->Width = 0;
    rec->tag.clear();
    rec->url.clear();
    ASSERT_TRUE(rec->UpdateIni(HisFile(), true));
    // Keys that are left out keep the value from the earlier write, so category_id is still 3 and
    // not 0.
    EXPECT_EQ(his.value(QStringLiteral("8"), QStringLiteral("category_id")), QStringLiteral("3"));
    EXPECT_EQ(his.value(QStringLiteral("8"), QStringLiteral("Width")), QStringLiteral("1920"));
    EXPECT_EQ(his.value(QStringLiteral("8"), QStringLiteral("tag")), QStringLiteral("海 sea"));
    // "url" is written always, also when empty.
    EXPECT_EQ(his.value(QStringLiteral("8"), QStringLiteral("url")), QString());
}

// Clearing history on a record that is also a favourite removes its section from both files.
TEST_F(RecordFilesTest, ClearingHistoryOfAFavouriteErasesBoth) {
    auto rec = Record(11);
    ASSERT_TRUE(rec->SetIsFav(true));
    ASSERT_TRUE(rec->SetIsHis(true));
    ASSERT_TRUE(rec->SetIsHis(false));
    EXPECT_FALSE(IniFile(FavFile()).sectionExists(QStringLiteral("11")));
    EXPECT_FALSE(IniFile(HisFile()).sectionExists(QStringLiteral("11")));
    EXPECT_FALSE(rec->IsHis());
    EXPECT_TRUE(rec->IsFav()); // the flag itself is left to the caller
}

// Each hand-written section holds only id, which is enough for Loaded to set the history and local
// flags from the files. The head flag set before Loaded is kept.
TEST_F(RecordFilesTest, LoadedFollowsTheFilesAndLeavesIsHead) {
    auto rec = Record(5);
    Section(HisFile(), QStringLiteral("5"), QStringLiteral("5"));
    Section(LocFile(), QStringLiteral("5"), QStringLiteral("5"));
    ASSERT_TRUE(rec->SetIsHead(true));
    rec->Loaded();
    EXPECT_FALSE(rec->IsFav());
    EXPECT_TRUE(rec->IsHis());
    EXPECT_TRUE(rec->IsLoc());
    EXPECT_TRUE(rec->IsHead());
    EXPECT_FALSE(IniFile(FavFile()).exists()); // Loaded writes nothing
}

// With DataDir gone every write fails, so each setter returns false and its flag stays false.
TEST_F(RecordFilesTest, RefusedWriteIsReportedAndTheFlagFollowsTheFile) {
    ASSERT_TRUE(QDir(DataDir()).removeRecursively());
    auto rec = Record(42);
    EXPECT_FALSE(rec->SetIsFav(true));
    EXPECT_FALSE(rec->IsFav());
    EXPECT_FALSE(rec->SetIsHead(true));
    EXPECT_FALSE(rec->IsHead());
}

// Partner records keep the section name source_id, so the files stay readable
// by the plain-id rules (a plain reader skips them); our readers find them again.
TEST_F(RecordFilesTest, PartnerRecordShowsAsFavouriteAndInTheLocalList) {
    auto partner = Record(7, QStringLiteral("vexa77"));
    partner->url = QStringLiteral("http://partner/p/7");
    partner->setResolutions(QStringLiteral(R"(["1920_1080"])"));
    partner->rdata = {{"t", "u", "k"}};
    partner->rtag = QStringLiteral("album");
    ASSERT_TRUE(partner->SetIsFav(true));

    const IniFile fav(FavFile());
    EXPECT_EQ(fav.sections(), QStringList{QStringLiteral("vexa77_7")});
    EXPECT_EQ(fav.value(QStringLiteral("vexa77_7"), QStringLiteral("source")),
              QStringLiteral("vexa77"));
    EXPECT_EQ(fav.value(QStringLiteral("vexa77_7"), QStringLiteral("resolutions")),
              partner->resolutions());
    // Partner sections carry no rdata or rtag keys, unlike catalogue records (see
    // LinksAndAlbumTagRoundTripAndRemoval).
    EXPECT_FALSE(fav.value(QStringLiteral("vexa77_7"), QStringLiteral("rdata")));
    EXPECT_FALSE(fav.value(QStringLiteral("vexa77_7"), QStringLiteral("rtag")));

    // The source is given here in upper case and the lookup still finds "vexa77_7", so the source
    // is matched without regard to case.
    auto copy = Record(7, QStringLiteral("VEXA77"));
    copy->Loaded();
    EXPECT_TRUE(copy->IsFav());
    // The catalogue wallpaper with the same id is another wallpaper.
    auto catalogue = Record(7);
    // A record with no source looks for section "7" and finds none. GetFileCount counts sections,
    // so it gives 1.
    EXPECT_FALSE(catalogue->ReadIniExist(FavFile()));
    EXPECT_EQ(TWP_List::GetFileCount(FavFile()), 1);

    ASSERT_TRUE(catalogue->SetIsFav(true));
    TWP_List list;
    list.AddFromFile(FavFile());
    // AddFromFile keeps file order, so the partner comes first and the catalogue record with id 7
    // second.
    ASSERT_EQ(list.Count(), 2);
    const auto back = list.Items(0);
    EXPECT_EQ(back->SectionName(), QStringLiteral("vexa77_7"));
    EXPECT_EQ(back->url, partner->url);
    EXPECT_EQ(back->resolutions(), partner->resolutions());
    EXPECT_TRUE(list.Items(1)->source.isEmpty());
    EXPECT_EQ(list.Items(1)->id, 7);
}

// Section "5" holds id 6, so name and id disagree. "other_9" has an underscore but no source. Only
// "3" becomes a record, while GetFileCount still counts all 3 sections.
TEST_F(RecordFilesTest, SectionsThatAreNoRecordsAreSkipped) {
    Section(FavFile(), QStringLiteral("5"), QStringLiteral("6"));
    Section(FavFile(), QStringLiteral("other_9"), QStringLiteral("9")); // no "source"
    Section(FavFile(), QStringLiteral("3"), QStringLiteral("3"));
    TWP_List list;
    list.AddFromFile(FavFile());
    EXPECT_EQ(Ids(list), QList<qint32>{3});
    EXPECT_EQ(list.total(), 1);
    EXPECT_EQ(TWP_List::GetFileCount(FavFile()), 3);
}

TEST_F(RecordFilesTest, LocalAllListsAFavouriteOnceInItsFavouritesPosition) {
    for (const char* id : {"1", "2"}) {
        Section(HisFile(), QLatin1String(id), QLatin1String(id));
    }
    for (const char* id : {"2", "3"}) {
        Section(FavFile(), QLatin1String(id), QLatin1String(id));
    }
    // History holds 1 and 2 and favourites hold 2 and 3, so the shared id 2 counts once. A missing
    // file adds nothing.
    EXPECT_EQ(TWP_List::GetFilesCount({HisFile(), FavFile()}), 3);
    EXPECT_EQ(TWP_List::GetFilesCount({HisFile(), FavFile(), DataDir() + "missing.dat"}), 3);

    TWP_List list;
    list.SetIsLocal(true);
    list.SetListCID(cidLocalAll);
    list.LoadList(0, 16);
    // Favourites come first in their file order (2, 3), then the history entries not already
    // listed (1).
    EXPECT_EQ(Ids(list), (QList<qint32>{2, 3, 1}));
    EXPECT_EQ(list.total(), 3);
    EXPECT_EQ(list.Items(0)->Parent(), &list);
    EXPECT_EQ(list.Items(2)->Index(), 2);

    // A local list is read whole by its first load; after Clear it reads again.
    Section(HisFile(), QStringLiteral("4"), QStringLiteral("4"));
    // The list has already been read whole, so loading another page adds nothing and the new id 4
    // stays unread.
    list.LoadList(1, 16);
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    list.LoadList(0, 16);
    // After Clear the files are read again, and 4 comes last because it was appended to history.
    EXPECT_EQ(Ids(list), (QList<qint32>{2, 3, 1, 4}));
}

TEST_F(RecordFilesTest, LocalListLoadsWholeWhateverPageIsAsked) {
    for (const char* id : {"1", "2"}) {
        Section(FavFile(), QLatin1String(id), QLatin1String(id));
    }
    // The pages cover a negative index, both int extremes, a negative count, a zero count and
    // kMaxListPositions. Every one must still yield the whole file.
    const std::pair<int, int> pages[] = {
        {-1, 16}, {std::numeric_limits<int>::max(), 16},     {std::numeric_limits<int>::min(), -1},
        {3, 0},   {static_cast<int>(kMaxListPositions), 10},
    };
    for (const auto& [index, count] : pages) {
        SCOPED_TRACE(testing::Message() << "page " << index << " of " << count);
        TWP_List list;
        list.SetIsLocal(true);
        list.SetListCID(cidFavourites);
        list.LoadList(index, count);
        EXPECT_EQ(Ids(list), (QList<qint32>{1, 2}));
    }
}

// With no files, LoadList adds nothing and both counters give 0.
TEST_F(RecordFilesTest, EmptyOrMissingFileLeavesTheListAsItWas) {
    TWP_List list;
    list.SetListCID(cidFavourites);
    list.LoadList(0, 16);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(TWP_List::GetFileCount(FavFile()), 0);
    EXPECT_EQ(TWP_List::GetFilesCount({FavFile(), HisFile()}), 0);
}

TEST_F(RecordFilesTest, LinksAndAlbumTagRoundTripAndRemoval) {
    auto rec = Record(21);
    // The links include quotes, '&', '/', '?' and non-ASCII text, so they must survive the file
    // format unchanged.
    rec->rdata = {{QStringLiteral("专辑 \"x\""), QStringLiteral("http://h/a?b=1&c=/"),
                   QStringLiteral("album")},
                  {"t2", "u2", "k2"}};
    rec->rtag = QStringLiteral("秋天");
    rec->Width = 800;
    ASSERT_TRUE(rec->SetIsFav(true));

    TWP_List list;
    list.AddFromFile(FavFile());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->rdata, rec->rdata);
    EXPECT_EQ(list.Items(0)->rtag, rec->rtag);
    EXPECT_EQ(list.Items(0)->Width, 800);
    EXPECT_EQ(list.Items(0)->url, rec->url);

    rec->rdata.clear();
    rec->rtag.clear();
    // Unlike the zeroed numbers and texts in KeyTableAndKeysLeftOutKeepTheirValues, emptied links
    // and album tag remove their keys.
    ASSERT_TRUE(rec->UpdateIni(FavFile(), true));
    const IniFile fav(FavFile());
    EXPECT_FALSE(fav.value(QStringLiteral("21"), QStringLiteral("rdata")));
    EXPECT_FALSE(fav.value(QStringLiteral("21"), QStringLiteral("rtag")));
}

TEST_F(RecordFilesTest, ReAddedRecordMovesToTheEnd) {
    auto a = Record(1);
    auto b = Record(2);
    ASSERT_TRUE(a->SetIsHis(true));
    ASSERT_TRUE(b->SetIsHis(true));
    // Erasing and then re-adding 1 writes its section after 2's, so the file order becomes 2, 1.
    ASSERT_TRUE(a->SetIsHis(false));
    ASSERT_TRUE(a->SetIsHis(true));
    TWP_List list;
    list.AddFromFile(HisFile());
    EXPECT_EQ(Ids(list), (QList<qint32>{2, 1}));
}

TEST_F(RecordFilesTest, ViewingMinutesTruncate) {
    struct Case {
        qint64 start, end, minutes;
    };
    // Elapsed milliseconds are truncated to whole minutes: 119999 gives 1, 59999 gives 0, and
    // 3600000 gives 60. The running totals are 1, 1, 2, 3 and 63.
    const Case cases[] = {
        {0, 119'999, 1},
        {0, 59'999, 0},
        {0, 60'000, 1},
        {1'000, 61'000, 1},
        {5'000'000'000'000, 5'000'000'000'000 + 3'600'000, 60},
    };
    TCateinfo cate;
    cate.id = 12;
    qint64 expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_TRUE(cate.IncViewingMinutes(QString(), c.start, c.end));
        expected += c.minutes;
        EXPECT_EQ(cate.GetViewingMinutes(QString()), expected);
    }
    // The counter key is the id, then '_', then the tag, which is empty here, giving "12_".
    EXPECT_TRUE(IniFile(UsrFile()).value(QStringLiteral("TimeCounter"), QStringLiteral("12_")));
}

TEST_F(RecordFilesTest, ClickCounterIs64BitAndIgnoresGarbage) {
    TCateinfo cate;
    cate.id = 4;
    const QString tag = QStringLiteral("风景");
    EXPECT_EQ(cate.GetClickCount(tag), 0);
    // A stored value that is not a number reads as 0, and incrementing it starts again from 0 and
    // gives 1.
    ASSERT_TRUE(IniFile(UsrFile()).writeString(QStringLiteral("Counter"), "4_" + tag,
                                               QStringLiteral("lots")));
    EXPECT_EQ(cate.GetClickCount(tag), 0);
    ASSERT_TRUE(cate.IncClickCount(tag));
    EXPECT_EQ(cate.GetClickCount(tag), 1);

    // 5000000000 does not fit in 32 bits, so the increment to 5000000001 shows the count is held
    // in 64 bits.
    ASSERT_TRUE(IniFile(UsrFile()).writeString(QStringLiteral("Counter"), "4_" + tag,
                                               QStringLiteral("5000000000")));
    ASSERT_TRUE(cate.IncClickCount(tag));
    EXPECT_EQ(cate.GetClickCount(tag), 5'000'000'001);
    EXPECT_EQ(cate.GetClickCount(QStringLiteral("other")), 0);
}

} // namespace
} // namespace zarvelo
