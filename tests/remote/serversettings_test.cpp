// The server-supplied settings against the reference catalogue-server: which
// configuration pages an edition reads and in what order, the readers'
// conversions, HtmlKeepMin reaching the web cache, and the tool buttons.

#include "catalogue/catalogueurls.h"
#include "net/webcache.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "remote/remotetasks.h"
#include "remote/serversettings.h"
#include "remote/setpages.h"
#include "remote/toolbtn.h"
#include "tests/remote/remotetestenv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using ServerSettingsTest = test::RemoteTest;

// One edition setting, with the expected winning text and how often the partner and channel pages
// are fetched.
struct EditionCase {
    const char* name;
    const char* oem;
    const char* channel;
    // The text the winning page's activityText starts with.
    const char* activityText; // the page that wins for a key all pages have
    int oemPageGets;
    int channelPageGets;
    bool oemRecommend; // the partner pages give OEM_Url_Recommend
};

// Lets gtest print a case by its name alone.
void PrintTo(const EditionCase& c, std::ostream* os) {
    *os << c.name;
}

class EditionPagesTest : public test::RemoteTest,
                         public ::testing::WithParamInterface<EditionCase> {};

TEST_P(EditionPagesTest, ReadsThePagesOfItsEditionInOrder) {
    const EditionCase& c = GetParam();
    SetEdition(QString::fromUtf8(c.oem), QString::fromUtf8(c.channel));
    // Reads the settings pages of the edition just set.
    GetSetInfo();

    const TWP_Set w = WPSet();
    EXPECT_TRUE(w.activityText.startsWith(QString::fromUtf8(c.activityText)))
        << w.activityText.toStdString();
    // Keys only the general page has still come from it.
    EXPECT_TRUE(w.searchActivityText.startsWith(QStringLiteral("热门：")));
    EXPECT_TRUE(w.isActivity);
    // The general page is fetched exactly once in every case.
    EXPECT_EQ(gets("/set/wpsets.html"), 1);
    EXPECT_EQ(gets("/set/wpsets_vexa77.html"), c.oemPageGets);
    EXPECT_EQ(gets("/set/wpsets_vexa77_abc.html"), c.channelPageGets);
    EXPECT_EQ(!OEMUrlRecommend().isEmpty(), c.oemRecommend);
    EXPECT_EQ(!OEMUrlBig().isEmpty(), c.oemRecommend);
    EXPECT_EQ(SrvSkinUrl(), url(QStringLiteral("/srvsetting.html")));
}

INSTANTIATE_TEST_SUITE_P(
    Editions, EditionPagesTest,
    ::testing::Values(
        EditionCase{"CatalogueEditionReadsOnlyTheGeneralPage", "", "abc", "每日精选", 0, 0, false},
        EditionCase{"AnotherPartnerNameReadsOnlyTheGeneralPage", "vexa7", "abc", "每日精选", 0, 0,
                    false},
        EditionCase{"OemPageBeatsTheGeneralPage", "vexa77", "", "合作伙伴精选", 1, 0, true},
        EditionCase{"ChannelPageReplacesTheOemPage", "vexa77", "abc", "abc 渠道精选", 0, 1, true},
        EditionCase{"MissingChannelPageCountsAsPageWithoutKeys", "vexa77", "no_such", "每日精选", 0,
                    0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerSettingsTest, ReadersConvertAndFallBackToTheDefault) {
    ServeFile(QStringLiteral("/set/wpsets.html"),
              "[Main]\nNum=0x1F\nBad=12abc\nEmpty=\n[AList]\nOn=7\nOff=0\nWord=yes\n");
    // A hex value is accepted: 0x1F gives 31.
    EXPECT_EQ(ReadSetInt(QStringLiteral("Main"), QStringLiteral("Num"), -1), 31);
    // A value with trailing text falls back to the default.
    EXPECT_EQ(ReadSetInt(QStringLiteral("Main"), QStringLiteral("Bad"), -1), -1);
    EXPECT_EQ(ReadSetInt(QStringLiteral("Main"), QStringLiteral("Missing"), -1), -1);
    // A key that is present but empty gives an empty string, not the default.
    EXPECT_EQ(ReadSetString(QStringLiteral("Main"), QStringLiteral("Empty"), QStringLiteral("d")),
              QString());
    // Section and key are matched without regard to case, and the raw text is returned.
    EXPECT_EQ(ReadSetString(QStringLiteral("main"), QStringLiteral("num"), QString()),
              QStringLiteral("0x1F"));
    EXPECT_TRUE(ReadSetBool(QStringLiteral("AList"), QStringLiteral("On"), false));
    EXPECT_FALSE(ReadSetBool(QStringLiteral("AList"), QStringLiteral("Off"), true));
    // With a default of true, "yes" reads as true.
    EXPECT_TRUE(ReadSetBool(QStringLiteral("AList"), QStringLiteral("Word"), true));
    EXPECT_FALSE(ReadSetBool(QStringLiteral("AList"), QStringLiteral("Missing"), false));
    // Every read fetched through the web cache: one download, then reuse.
    EXPECT_EQ(gets("/set/wpsets.html"), 1);
}

TEST_F(ServerSettingsTest, HtmlKeepMinReachesTheCacheAndATextKeepsIt) {
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The page is an hour old, so its own date can't make it fresh.
    ServeFile(QStringLiteral("/set/wpsets.html"), "[Main]\nHtmlKeepMin=30\nOEM_Url_Big=keep\n",
              old);
    GetSetInfo();
    EXPECT_EQ(ServerSettings().htmlKeepMin, 30);
    EXPECT_EQ(HtmlKeepMin(), 30);

    // A page that is not a number, and lacks a key: both keep their values.
    ServeFile(QStringLiteral("/set/wpsets.html"), "[Main]\nHtmlKeepMin=thirty\n");
    // Backdating the copy by 120 seconds forces the second reading to fetch again, as the count of
    // 2 confirms.
    AgeCachedCopy(url(QStringLiteral("/set/wpsets.html")), 120);
    GetSetInfo();
    EXPECT_EQ(gets("/set/wpsets.html"), 2);
    EXPECT_EQ(HtmlKeepMin(), 30);
    EXPECT_EQ(OEMUrlBig(), QStringLiteral("keep"));

    // 30 minutes: a catalogue document is reused at 29, checked at 31.
    const QString doc = url(QStringLiteral("/api/category"));
    ASSERT_TRUE(GetCachedStream(doc).has_value());
    AgeCachedCopy(doc, 29 * 60);
    ASSERT_TRUE(GetCachedStream(doc).has_value());
    EXPECT_EQ(heads("/api/category"), 0);
    AgeCachedCopy(doc, 31 * 60);
    ASSERT_TRUE(GetCachedStream(doc).has_value());
    EXPECT_EQ(heads("/api/category"), 1);
}

TEST_F(ServerSettingsTest, ToolButtonsFromTheFirstReadingWithNames) {
    ServeFile(QStringLiteral("/set/wpsets.html"),
              "[Main]\nTools_List_Name=A,B,C\nTools_List_Caption=Ca,Cb\nTools_List_Hint=Ha,Hb,Hc\n"
              "Tools_List_Default=1,0\nUrl_Tools_A=http://h/a\nUrl_Tools_B_Link=http://h/b\n"
              "Url_Tools_B_Width=240\nUrl_Tools_B_Height=x\n");
    GetSetInfo();
    TToolBtnList& list = ToolBtnList();
    ASSERT_EQ(list.Count(), 3);
    const TToolBtn* a = list.Items(0);
    const TToolBtn* b = list.Items(1);
    const TToolBtn* c = list.Items(2);
    EXPECT_EQ(a->Name, QStringLiteral("A"));
    EXPECT_EQ(a->Caption, QStringLiteral("Ca"));
    EXPECT_EQ(a->Url_Pop, QStringLiteral("http://h/a"));
    EXPECT_EQ(b->Url_Link, QStringLiteral("http://h/b"));
    EXPECT_EQ(b->Width, 240);
    EXPECT_EQ(b->Height, -1);
    // The caption list has two entries, so the third button's caption is empty.
    EXPECT_EQ(c->Caption, QString()); // shorter lists give empty entries
    EXPECT_EQ(c->Hint, QStringLiteral("Hc"));
    // The defaults "1,0" cover A and B; C has no entry and is off.
    EXPECT_TRUE(a->Default);
    EXPECT_FALSE(b->Default);
    EXPECT_FALSE(c->Default);

    EXPECT_TRUE(a->Enabled());
    // B is off by default until [Tools] B=1 is written to the config file.
    EXPECT_FALSE(b->Enabled());
    ASSERT_TRUE(
        platform::IniFile(ConfigFile())
            .writeString(QStringLiteral("Tools"), QStringLiteral("B"), QStringLiteral("1")));
    EXPECT_TRUE(b->Enabled());
    a->SetEnabled(false);
    EXPECT_FALSE(a->Enabled());

    // Indexes outside 0..Count()-1 give null.
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.Items(list.Count()), nullptr);

    // A later reading with other names does not rebuild the list.
    ServeFile(QStringLiteral("/set/wpsets.html"), "[Main]\nTools_List_Name=Z\n");
    AgeCachedCopy(url(QStringLiteral("/set/wpsets.html")), 120);
    GetSetInfo();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0), a);
}

TEST_F(ServerSettingsTest, NoToolButtonsWithoutNames) {
    // Captions alone make no buttons.
    ServeFile(QStringLiteral("/set/wpsets.html"), "[Main]\nTools_List_Caption=A\n");
    GetSetInfo();
    EXPECT_EQ(ToolBtnList().Count(), 0);
    EXPECT_EQ(ToolBtnList().Items(0), nullptr);
}

// One button setup, with the addresses, which skin files exist and whether the button should be
// available.
struct AvailableCase {
    const char* name;
    const char* button;
    const char* urlPop;
    const char* urlLink;
    bool btnFile;
    bool logoFile;
    bool available;
};

void PrintTo(const AvailableCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolAvailableTest : public test::TempHomeTest,
                          public ::testing::WithParamInterface<AvailableCase> {};

TEST_P(ToolAvailableTest, NeedsBothSkinFilesAndAnAddressOutsideTheBuiltInNames) {
    const AvailableCase& c = GetParam();
    InitDataPaths();
    TToolBtnList list;
    TToolBtn& b = list.AddItem();
    b.Name = QString::fromUtf8(c.button);
    b.Url_Pop = QString::fromUtf8(c.urlPop);
    b.Url_Link = QString::fromUtf8(c.urlLink);
    if (c.btnFile) {
        // Both files are looked up in the server skin folder as Btn_<name>.pg and Logo_<name>.pg.
        ASSERT_TRUE(test::WriteFile(ServerSkinDir() + "Btn_" + b.Name + ".pg", "png"));
    }
    if (c.logoFile) {
        ASSERT_TRUE(test::WriteFile(ServerSkinDir() + "Logo_" + b.Name + ".pg", "png"));
    }
    EXPECT_EQ(b.Available(), c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ToolAvailableTest,
    ::testing::Values(
        AvailableCase{"PendantWithoutAddress", "Pendant", "", "", true, true, true},
        AvailableCase{"PendantWithoutLogo", "Pendant", "", "", true, false, false},
        AvailableCase{"PendantWithoutButton", "Pendant", "x", "", false, true, false},
        AvailableCase{"OtherWithoutAddress", "Clock", "", "", true, true, false},
        AvailableCase{"OtherWithPopAddress", "Clock", "http://h/c", "", true, true, true},
        AvailableCase{"OtherWithLinkAddress", "Clock", "", "http://h/c", true, true, true},
        AvailableCase{"InfoIsBuiltIn", "Info", "", "", true, true, true},
        AvailableCase{"PartOfABuiltInNameCountsAsBuiltIn", "Fa", "", "", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zarvelo
