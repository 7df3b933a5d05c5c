// Screen-matched size choice: the aspect classes, the standard sizes, the
// filled and parsed size lists and the choice for a screen.

#include "standins.h"
#include "wallpaper/resolutions.h"

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

TEST(GetScreenAspect, Classes) {
    struct Case {
        int w, h;
        const char* aspect;
    };
    const Case cases[] = {
        {1360, 800, "16x10"}, // 1.7 as a double lies below the extended bound 1.7
        {1366, 768, "16x9"},  {1920, 1080, "16x9"}, {1280, 1024, "5x4"},   {1024, 768, "4x3"},
        {1600, 1200, "4x3"},  {2560, 1080, "4x3"},  {1440, 900, "16x10"},  {1280, 960, "4x3"},
        {1000, 1000, "4x3"},  {800, 1280, "4x3"},   {1500, 1000, "16x10"}, {0, 0, "4x3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetScreenAspect(QSize(c.w, c.h)), QString::fromLatin1(c.aspect))
            << c.w << "x" << c.h;
    }
}

TEST(StdSize, ByClassAndWidth) {
    struct Case {
        const char* aspect;
        int width;
        QSize size;
    };
    const Case cases[] = {
        {"4x3", 1600, {1280, 960}},   {"4x3", 1152, {1152, 864}},    {"4x3", 1024, {1024, 768}},
        {"5x4", 800, {1280, 1024}},   {"16x10", 2560, {1920, 1200}}, {"16x10", 1680, {1680, 1050}},
        {"16x10", 1440, {1440, 900}}, {"16x10", 1280, {1280, 800}},  {"16x9", 1920, {1920, 1080}},
        {"16x9", 1600, {1600, 900}},  {"16x9", 1366, {1366, 768}},   {"16x9", 1280, {1280, 720}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StdSize(QString::fromLatin1(c.aspect), c.width), c.size)
            << c.aspect << " " << c.width;
    }
}

const QString kFilled2560 = QStringLiteral(
    R"(["2560_1600","1024_768","1152_864","1280_768","1280_720","1280_960","1280_800",)"
    R"("1280_1024","1366_768","1360_768","1440_900","1600_900","1680_1050","1920_1080",)"
    R"("1920_1200"])");

TEST(FillResolutions, StandardSizesInsideThePicture) {
    EXPECT_EQ(FillResolutions(QString(), 2560, 1600), kFilled2560);
    EXPECT_EQ(FillResolutions(QString(), 1280, 1024),
              QStringLiteral(R"(["1024_768","1152_864","1280_768","1280_720","1280_960",)"
                             R"("1280_800","1280_1024"])"));
    EXPECT_EQ(FillResolutions(QString(), 1152, 864), QStringLiteral(R"(["1024_768","1152_864"])"));
    EXPECT_EQ(FillResolutions(QString(), 800, 600), QStringLiteral(R"(["800_600"])"));
    EXPECT_EQ(FillResolutions(QStringLiteral("kept"), 800, 600), QStringLiteral("kept"));
}

TEST(ParseResolutions, GroupsByScaleInTextOrderOfWidth) {
    const auto groups = ParseResolutions(kFilled2560);
    struct Group {
        double scale;
        std::vector<std::pair<int, int>> items;
    };
    const std::vector<Group> expected = {
        {1.33, {{1024, 768}, {1152, 864}}},
        {1.25, {{1280, 1024}}},
        {1.6, {{1280, 800}, {1920, 1200}}},
        {1.33, {{1280, 960}}},
        {1.78, {{1280, 720}}},
        {1.67, {{1280, 768}}},
        {1.77, {{1360, 768}}},
        {1.78, {{1366, 768}}},
        {1.6, {{1440, 900}}},
        {1.78, {{1600, 900}}},
        {1.6, {{1680, 1050}}},
        {1.78, {{1920, 1080}}},
        {1.6, {{2560, 1600}}},
    };
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].Scale, expected[g].scale) << "group " << g;
        ASSERT_EQ(groups[g].Items.size(), expected[g].items.size()) << "group " << g;
        for (size_t i = 0; i < groups[g].Items.size(); ++i) {
            EXPECT_EQ(groups[g].Items[i].X, expected[g].items[i].first);
            EXPECT_EQ(groups[g].Items[i].Y, expected[g].items[i].second);
        }
    }
}

TEST(ParseResolutions, OddInput) {
    EXPECT_TRUE(ParseResolutions(QStringLiteral("1920_1080,1280_720")).empty());
    EXPECT_TRUE(ParseResolutions(QStringLiteral("{}")).empty());
    // Entries that are not two integers, or have no height, are left out.
    const auto groups = ParseResolutions(QStringLiteral(R"(["x_1","1920_0","800","1024_768"])"));
    ASSERT_EQ(groups.size(), 1U);
    EXPECT_EQ(groups[0].Items.size(), 1U);
}

// Entries are compared whole: one whose text holds another, or repeats it,
// is kept, in the order of the insertion rule.
TEST(ParseResolutions, KeepsEveryEntry) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> items; // all groups' items, in group order
    };
    const Case cases[] = {
        {R"(["12_5","2_5"])", {{12, 5}, {2, 5}}},
        {R"(["2_5","12_5"])", {{12, 5}, {2, 5}}},
        {R"(["1024_768","1024_768"])", {{1024, 768}, {1024, 768}}},
        {R"(["1280_720","1024_768","1280_720"])", {{1024, 768}, {1280, 720}, {1280, 720}}},
        {R"(["1280_800","1280_1024","128_80"])", {{128, 80}, {1280, 1024}, {1280, 800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<int, int>> items;
        for (const TResolutions& g : ParseResolutions(QString::fromLatin1(c.text))) {
            for (const TResolution& r : g.Items) {
                items.emplace_back(r.X, r.Y);
            }
        }
        EXPECT_EQ(items, c.items);
    }
}

// A list of thousands of sizes is read only as far as the bound: the first
// entries count, the rest are ignored.
TEST(ParseResolutions, ReadsAtMostTheBoundOfEntries) {
    QStringList entries;
    for (int i = 0; i < 16000; ++i) {
        entries << QStringLiteral("\"%1_%2\"").arg(1000 + i).arg(1000 + i);
    }
    const QString text = QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
    const auto groups = ParseResolutions(text);
    ASSERT_EQ(groups.size(), 1U);
    ASSERT_EQ(groups[0].Items.size(), static_cast<size_t>(kMaxResolutionEntries));
    EXPECT_EQ(groups[0].Items.front().X, 1000);
    EXPECT_EQ(groups[0].Items.back().X, 1000 + kMaxResolutionEntries - 1);
    // The screen's own size is found anywhere in the text; otherwise the
    // choice comes from the entries read.
    EXPECT_EQ(ChooseResolution(text, {16999, 16999}), QSize(16999, 16999));
    EXPECT_EQ(ChooseResolution(text, {900, 900}),
              QSize(1000 + kMaxResolutionEntries - 1, 1000 + kMaxResolutionEntries - 1));
}

TEST(RoundScale, HalvesToEven) {
    EXPECT_EQ(RoundScale(9, 8), 1.12);  // 112.5 → 112
    EXPECT_EQ(RoundScale(19, 8), 2.38); // 237.5 → 238
    EXPECT_EQ(RoundScale(1, 0), 0.0);
}

TEST(ChooseResolution, ForScreens) {
    struct Case {
        const char* name;
        QString resolutions;
        QSize screen;
        std::optional<QSize> chosen;
    };
    const Case cases[] = {
        {"screen size offered", kFilled2560, {1920, 1080}, QSize(1920, 1080)},
        {"1536x864 walks the groups", kFilled2560, {1536, 864}, QSize(1280, 720)},
        {"one JSON entry has no comma", R"(["1920_1080"])", {1366, 768}, QSize(0, 0)},
        {"plain single size", "1920_1080", {1366, 768}, QSize(1920, 1080)},
        {"empty gives nothing", "", {1920, 1080}, std::nullopt},
        {"no usable entries", R"(["a","b"])", {1920, 1080}, std::nullopt},
        {"smaller screen takes the last item",
         R"(["1280_720","1920_1080"])",
         {1024, 576},
         QSize(1920, 1080)},
        {"first item below the screen",
         R"(["1280_800","1440_900","1680_1050"])",
         {1600, 1000},
         QSize(1280, 800)},
        {"second pass any near group",
         R"(["1024_768","1280_1024"])",
         {1920, 1080},
         QSize(1024, 768)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseResolution(c.resolutions, c.screen), c.chosen) << c.name;
    }
}

TEST(DropSizeToken, RemovesTheFailedSize) {
    EXPECT_EQ(DropSizeToken(QStringLiteral(R"(["1920_1080","1280_720"])"), "1920_1080"),
              QStringLiteral(R"(["1280_720"])"));
    EXPECT_EQ(DropSizeToken(QStringLiteral("1920_1080,1280_720"), "1920_1080"),
              QStringLiteral("1280_720"));
    EXPECT_EQ(DropSizeToken(QStringLiteral("1920_1080,1280_720"), "1280_720"),
              QStringLiteral("1920_1080,"));
    EXPECT_EQ(DropSizeToken(QStringLiteral("1920_1080"), "800_600"), QStringLiteral("1920_1080"));
}

} // namespace
} // namespace zarvelo
