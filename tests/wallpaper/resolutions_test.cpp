// Screen-matched size choice: the filled and read size lists and the order
// in which sizes are tried for a screen.

#include "standins.h"
#include "wallpaper/resolutions.h"

#include <algorithm>

#include <gtest/gtest.h>

inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << "x" << size.height();
}

namespace zarvelo {
namespace {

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

TEST(OfferedSizes, ReadsArraysAndPlainTexts) {
    struct Case {
        const char* text;
        std::vector<QSize> sizes;
    };
    const Case cases[] = {
        {R"(["1920_1080","1280_720"])", {{1920, 1080}, {1280, 720}}},
        {R"(["1600_900"])", {{1600, 900}}},
        {"1920_1080, 1280_720,", {{1920, 1080}, {1280, 720}}},
        {"1920_1080", {{1920, 1080}}},
        {R"(["x_1","1920_0","800","-5_4","1_2_3","+8_8","1024_768","1024_768"])", {{1024, 768}}},
        {"", {}},
        {"{}", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OfferedSizes(QString::fromLatin1(c.text)), c.sizes) << c.text;
    }
}

// A list of thousands of sizes is read only as far as the bound.
TEST(OfferedSizes, ReadsAtMostTheBoundOfEntries) {
    QStringList entries;
    for (int i = 0; i < 16000; ++i) {
        entries << QStringLiteral("\"%1_%2\"").arg(1000 + i).arg(1000 + i);
    }
    const auto sizes =
        OfferedSizes(QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']'));
    ASSERT_EQ(sizes.size(), static_cast<size_t>(kMaxResolutionEntries));
    EXPECT_EQ(sizes.back(),
              QSize(1000 + kMaxResolutionEntries - 1, 1000 + kMaxResolutionEntries - 1));
}

const char* const k1610 = "1280_800,1440_900,1680_1050,1920_1200,2560_1600";

TEST(SizeChoiceOrder, SmallestCoveringOfTheScreensAspectFirst) {
    struct Case {
        const char* name;
        QSize screen;
        QString offered;
        std::vector<QSize> order; // the first sizes of the order
    };
    const Case cases[] = {
        {"16:10 between offered sizes",
         {1600, 1000},
         k1610,
         {{1680, 1050}, {1920, 1200}, {2560, 1600}, {1440, 900}, {1280, 800}}},
        {"exact size offered", {1920, 1200}, k1610, {{1920, 1200}, {2560, 1600}, {1680, 1050}}},
        {"screen above every size: largest down",
         {3840, 2400},
         k1610,
         {{2560, 1600}, {1920, 1200}}},
        {"2560x1440 from the standard sizes",
         {2560, 1440},
         kStdSizes,
         {{1920, 1080}, {1600, 900}, {1366, 768}, {1360, 768}, {1280, 720}, {1280, 768}}},
        {"1536x864 takes 1600x900",
         {1536, 864},
         kStdSizes,
         {{1600, 900}, {1920, 1080}, {1366, 768}}},
        {"1366x768 and 1360x768 are both 16:9",
         {1366, 768},
         kStdSizes,
         {{1366, 768}, {1600, 900}, {1920, 1080}, {1360, 768}, {1280, 720}}},
        {"5:4 screen", {1280, 1024}, kStdSizes, {{1280, 1024}, {1280, 960}}},
        {"nearest aspect when none matches",
         {2560, 1080},
         k1610 + QStringLiteral(",1920_1080"),
         {{1920, 1080}, {2560, 1600}, {1920, 1200}}},
        {"portrait screen",
         {1080, 1920},
         "1920_1080,1080_1920,1200_1920",
         {{1080, 1920}, {1200, 1920}, {1920, 1080}}},
        {"physical pixels of a scaled screen", {2880, 1800}, k1610, {{2560, 1600}, {1920, 1200}}},
        {"no screen size: largest down",
         {0, 0},
         "1280_720,1920_1080,1600_900",
         {{1920, 1080}, {1600, 900}, {1280, 720}}},
        {"nothing offered", {1920, 1080}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QSize> offered = OfferedSizes(c.offered);
        const std::vector<QSize> order = SizeChoiceOrder(c.screen, offered);
        // Every offered size once, the expected ones first.
        ASSERT_EQ(order.size(), offered.size());
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), offered.begin()));
        ASSERT_GE(order.size(), c.order.size());
        EXPECT_EQ(std::vector<QSize>(order.begin(), order.begin() + c.order.size()), c.order);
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
