// The reference server's pure parts: size codes and the variants a picture
// offers, scaling, colour classes, the demo catalogue and its pictures, the
// address prefix from a Host header or the operator's public address.

#include "tools/catalogue-server/catalogueserver.h"
#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/publicaddress.h"
#include "tools/catalogue-server/servercatalogue.h"
#include "tools/catalogue-server/sizecode.h"
#include "tools/catalogue-server/wallpaperart.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace zarvelo::server {
namespace {

// One size-code text and its expected parse; nullopt means the text must be rejected.
struct CodeCase {
    const char* text;
    std::optional<SizeCode> code;
};

// Lets gtest name each parameter by its text instead of dumping raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.text;
}

class SizeCodeTest : public ::testing::TestWithParam<CodeCase> {};

// Any accepted text must be written back unchanged, so the parse and SizeCodeText are exact
// inverses for these cases.
TEST_P(SizeCodeTest, ParsesAndWritesBack) {
    const auto parsed = ParseSizeCode(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(parsed, GetParam().code);
    if (parsed) {
        EXPECT_EQ(SizeCodeText(*parsed), QString::fromUtf8(GetParam().text));
    }
}

// The fields are width_height_quality, and an empty field reads as 0; "origin" is the one word
// form and is case-sensitive. A wrong field count, a negative number, "123456", an embedded space
// or an empty text are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeCodeTest,
    ::testing::Values(CodeCase{"205_115_100", SizeCode{205, 115, 100, false}},
                      CodeCase{"1280__85", SizeCode{1280, 0, 85, false}},
                      CodeCase{"_768_85", SizeCode{0, 768, 85, false}},
                      CodeCase{"__85", SizeCode{0, 0, 85, false}},
                      CodeCase{"origin", SizeCode{0, 0, 0, true}}, CodeCase{"__", std::nullopt},
                      CodeCase{"1_2", std::nullopt}, CodeCase{"1_2_3_4", std::nullopt},
                      CodeCase{"-1_2_85", std::nullopt}, CodeCase{"123456_1_85", std::nullopt},
                      CodeCase{"1 _2_85", std::nullopt}, CodeCase{"Origin", std::nullopt},
                      CodeCase{"", std::nullopt}));

// Expected answer of OfferedVariant for one original size and code: the variant size and fit, or
// nullopt when it is not offered.
struct VariantCase {
    const char* name;
    QSize original;
    SizeCode code;
    std::optional<QSize> size; // nullopt: not offered
    VariantFit fit;
};

void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.name;
}

class OfferedVariantTest : public ::testing::TestWithParam<VariantCase> {};

// The fit is compared only when both sides agree that the variant is offered.
TEST_P(OfferedVariantTest, KnowsWhatAPictureOffers) {
    const auto v = OfferedVariant(GetParam().code, GetParam().original);
    ASSERT_EQ(v.has_value(), GetParam().size.has_value());
    if (v) {
        EXPECT_EQ(v->size, *GetParam().size);
        EXPECT_EQ(v->fit, GetParam().fit);
    }
}

constexpr QSize kHd{1920, 1080};
constexpr QSize kSxga{1280, 1024};

// The 205×115 thumbnail is offered only at quality 100, even for an original smaller than it. A
// code equal to the original size, 0×0 or origin gives the original. A standard size such as
// 1366×768 or 1280×1024 is filled even at another aspect, but 1920×1200 exceeds HD and 1000×500 is
// not standard. A width alone keeps the aspect: 1920×1080 at width 1280 gives 1280×720, and
// 1280×1024 at height 768 gives 960×768. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Codes, OfferedVariantTest,
    ::testing::Values(
        VariantCase{"thumb", kHd, {205, 115, 100, false}, QSize(205, 115), VariantFit::Fill},
        VariantCase{
            "thumb_of_small", {100, 50}, {422, 242, 100, false}, QSize(422, 242), VariantFit::Fill},
        VariantCase{"thumb_quality", kHd, {205, 115, 85, false}, std::nullopt, VariantFit::Fill},
        VariantCase{"own_size", kHd, {1920, 1080, 85, false}, kHd, VariantFit::Original},
        VariantCase{"whole", kHd, {0, 0, 85, false}, kHd, VariantFit::Original},
        VariantCase{"origin", kHd, {0, 0, 0, true}, kHd, VariantFit::Original},
        VariantCase{"standard", kHd, {1366, 768, 85, false}, QSize(1366, 768), VariantFit::Fill},
        VariantCase{
            "other_aspect", kHd, {1280, 1024, 85, false}, QSize(1280, 1024), VariantFit::Fill},
        VariantCase{"taller", kHd, {1920, 1200, 85, false}, std::nullopt, VariantFit::Fill},
        VariantCase{"not_standard", kHd, {1000, 500, 85, false}, std::nullopt, VariantFit::Fill},
        VariantCase{
            "width_only", kHd, {1280, 0, 85, false}, QSize(1280, 720), VariantFit::KeepAspect},
        VariantCase{
            "height_only", kSxga, {0, 768, 85, false}, QSize(960, 768), VariantFit::KeepAspect},
        VariantCase{
            "width_not_offered", kSxga, {1366, 0, 85, false}, std::nullopt, VariantFit::Fill},
        VariantCase{
            "wallpaper_quality", kHd, {1280, 720, 70, false}, std::nullopt, VariantFit::Fill},
        VariantCase{
            "no_original", QSize(), {205, 115, 100, false}, std::nullopt, VariantFit::Fill}),
    [](const auto& info) { return std::string(info.param.name); });

// The own size comes first, then the standard sizes that fit within it, with 1280_1024 not
// repeated. An 800×600 original offers only itself, and an invalid size offers nothing.
TEST(OfferedResolutions, OwnSizeFirstThenFittingStandardSizesOnce) {
    EXPECT_EQ(OfferedResolutions(kSxga),
              (QStringList{"1280_1024", "1024_768", "1152_864", "1280_768", "1280_720", "1280_960",
                           "1280_800"}));
    EXPECT_EQ(OfferedResolutions({800, 600}), QStringList{"800_600"});
    EXPECT_EQ(OfferedResolutions(QSize()), QStringList());
}

// Fill from 300×100 to 50×50 scales to 150×50 and crops 50 columns evenly from each side, leaving
// only the green middle band, so all three samples are green. KeepAspect to 150×50 scales
// uniformly, so the left edge stays red.
TEST(MakeVariant, FillCropsEvenlyAndKeepAspectScales) {
    // Three vertical bands: red | green | blue, 300 × 100.
    QImage original(300, 100, QImage::Format_RGB32);
    QPainter p(&original);
    p.fillRect(0, 0, 100, 100, Qt::red);
    p.fillRect(100, 0, 100, 100, Qt::green);
    p.fillRect(200, 0, 100, 100, Qt::blue);
    p.end();
    const QImage square = MakeVariant(original, {QSize(50, 50), VariantFit::Fill});
    ASSERT_EQ(square.size(), QSize(50, 50));
    for (const QPoint pt : {QPoint(1, 1), QPoint(25, 25), QPoint(48, 48)}) {
        EXPECT_EQ(QColor(square.pixel(pt)).green(), 255) << pt.x();
        EXPECT_LT(QColor(square.pixel(pt)).red(), 10) << pt.x();
    }
    const QImage wide = MakeVariant(original, {QSize(150, 50), VariantFit::KeepAspect});
    EXPECT_EQ(wide.size(), QSize(150, 50));
    EXPECT_GT(QColor(wide.pixel(2, 25)).red(), 240);
}

// Each colour's own swatch must classify back to its index. The test also pins class 11's value
// and class 5's name exactly.
TEST(ColourClass, SwatchesFallInTheirOwnClass) {
    for (int i = 0; i < kColourCount; ++i) {
        EXPECT_EQ(ColourClassOf(ColourSwatch(i)), i) << ColourName(i).toStdString();
    }
    EXPECT_EQ(ColourValue(11), 2048);
    EXPECT_EQ(ColourName(5), QStringLiteral("紫红"));
}

// 90 of 200 columns are red (45 %) and the rest blue (55 %), so the larger area, blue's class 7,
// wins; a null image gets class 11.
TEST(ColourClass, PictureTakesTheClassCoveringMostOfIt) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(0x00, 0x5F, 0xFF)); // blue
    QPainter p(&image);
    p.fillRect(0, 0, 90, 100, QColor(0xE1, 0x1C, 0x12)); // 45 % red
    p.end();
    EXPECT_EQ(ColourClassOf(image), 7);
    EXPECT_EQ(ColourClassOf(QImage()), 11);
}

// Builds a demo catalogue of 150 pictures from seed 1. Avatar categories must hold square pictures
// and are left out of the aspect, colour and size statistics. Aspects are rounded to two decimals,
// so 1920/1080 ≈ 1.777 counts as 1.78. boundedTo and expandedTo track the smallest width and
// height separately from the largest, and byName must return the catalogue's own element.
TEST(DemoCatalogue, HasTheVarietyTheViewerNeeds) {
    const ServerCatalogue cat = ServerCatalogue::Demo(1, 150, QDateTime::currentDateTimeUtc());
    EXPECT_GE(cat.wallpapers().size(), 150u);
    EXPECT_GE(cat.categories().size(), 12u);
    std::set<double> aspects;
    std::set<int> colours;
    int covers = 0;
    int linked = 0;
    QSize smallest(100000, 100000);
    QSize largest;
    for (const ServerWallpaper& w : cat.wallpapers()) {
        const ServerCategory* c = cat.category(w.categoryId);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(w.tag.isEmpty() || c->tags.contains(w.tag) || !w.rtag.isEmpty());
        if (c->avatars) {
            EXPECT_EQ(w.size.width(), w.size.height());
            continue;
        }
        aspects.insert(std::round(100.0 * w.size.width() / w.size.height()) / 100.0);
        colours.insert(w.colour);
        covers += w.rtag.isEmpty() ? 0 : 1;
        linked += w.links.empty() ? 0 : 1;
        smallest = smallest.boundedTo(w.size);
        largest = largest.expandedTo(w.size);
        EXPECT_EQ(cat.byName(w.name), &w);
    }
    for (const double a : {1.78, 1.6, 1.33, 1.25, 2.37}) {
        EXPECT_TRUE(aspects.contains(a)) << a;
    }
    EXPECT_EQ(smallest, QSize(1280, 900));
    EXPECT_EQ(largest, QSize(3840, 2160));
    EXPECT_GE(colours.size(), 9u);
    EXPECT_GE(covers, 3);
    EXPECT_GT(linked, 10);
    // Exactly one category both holds avatars and has that text in its name.
    const int avatars = int(std::count_if(
        cat.categories().begin(), cat.categories().end(), [](const ServerCategory& c) {
            return c.avatars && c.name.contains(QStringLiteral("头像"));
        }));
    EXPECT_EQ(avatars, 1);
}

// The same seed and time must reproduce every listed field of every wallpaper; seed 43 must change
// at least one art seed.
TEST(DemoCatalogue, SameSeedSameCatalogue) {
    const QDateTime t = QDateTime::currentDateTimeUtc();
    const ServerCatalogue a = ServerCatalogue::Demo(42, 40, t);
    const ServerCatalogue b = ServerCatalogue::Demo(42, 40, t);
    const ServerCatalogue c = ServerCatalogue::Demo(43, 40, t);
    ASSERT_EQ(a.wallpapers().size(), b.wallpapers().size());
    bool differs = false;
    for (std::size_t i = 0; i < a.wallpapers().size(); ++i) {
        const auto& x = a.wallpapers()[i];
        const auto& y = b.wallpapers()[i];
        EXPECT_TRUE(x.id == y.id && x.name == y.name && x.title == y.title && x.tag == y.tag &&
                    x.colour == y.colour && x.artSeed == y.artSeed && x.size == y.size)
            << i;
        differs = differs || x.artSeed != c.wallpapers()[i].artSeed;
    }
    EXPECT_TRUE(differs);
}

TEST(WallpaperArt, SamePictureAtEverySize) {
    // The colour class is taken from a small rendering: it must show the same
    // picture as the full size.
    for (int s = 0; s <= int(ArtStyle::Avatar); ++s) {
        const auto style = static_cast<ArtStyle>(s);
        const QImage big = PaintWallpaper(style, 99, s % kColourCount, {960, 540});
        const QImage small = PaintWallpaper(style, 99, s % kColourCount, {96, 54});
        const QImage shrunk = big.scaled(96, 54, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double diff = 0;
        for (int y = 0; y < 54; ++y) {
            for (int x = 0; x < 96; ++x) {
                diff += std::abs(qGray(shrunk.pixel(x, y)) - qGray(small.pixel(x, y)));
            }
        }
        EXPECT_LT(diff / (96 * 54), 12.0) << "style " << s;
        EXPECT_EQ(PaintWallpaper(style, 99, 3, {64, 36}), PaintWallpaper(style, 99, 3, {64, 36}));
    }
}

// Rules have the form kind:prefix. drop, 500 and slow are accepted kinds while 404 is not, and a
// rule without a colon or with a prefix not starting with / is rejected.
TEST(FaultRule, ParsesKindAndPrefix) {
    EXPECT_EQ(ParseFaultRule(QStringLiteral("drop:/wallpapers/"))->kind, FaultRule::Kind::Drop);
    EXPECT_EQ(ParseFaultRule(QStringLiteral("500:/api"))->pathPrefix, "/api");
    EXPECT_EQ(ParseFaultRule(QStringLiteral("slow:/"))->kind, FaultRule::Kind::Slow);
    EXPECT_FALSE(ParseFaultRule(QStringLiteral("slow")));
    EXPECT_FALSE(ParseFaultRule(QStringLiteral("404:/api")));
    EXPECT_FALSE(ParseFaultRule(QStringLiteral("drop:api")));
}

// Only host[:port] makes an address prefix: nothing else a client sends can
// reach a document.
TEST(PublicAddress, HostHeaderMakesTheBaseOnlyWhenWellFormed) {
    // Names, underscores, hyphens, ports and bracketed IPv6 addresses pass. Spaces, control
    // characters, quotes, slashes, userinfo, extra colons, an empty or six-digit port, unbracketed
    // IPv6, non-ASCII bytes and 256 characters all fail. The check after the loop shows that 255
    // characters still pass.
    const std::pair<std::string, std::optional<QString>> cases[] = {
        {"127.0.0.1:8737", QStringLiteral("http://127.0.0.1:8737")},
        {"wallpapers.example", QStringLiteral("http://wallpapers.example")},
        {"my_host-2.lan:80", QStringLiteral("http://my_host-2.lan:80")},
        {"[::1]:9000", QStringLiteral("http://[::1]:9000")},
        {"[fe80::1]", QStringLiteral("http://[fe80::1]")},
        {"", std::nullopt},
        {"a b", std::nullopt},
        {"h\r\nX-Injected: 1", std::nullopt},
        {"h\"><script>", std::nullopt},
        {"h/path", std::nullopt},
        {"user@h", std::nullopt},
        {"h:1:2", std::nullopt},
        {"h:", std::nullopt},
        {"h:123456", std::nullopt},
        {"[::1", std::nullopt},
        {"::1", std::nullopt},
        {"h\n", std::nullopt},
        {"ex\xc3\xa4mple", std::nullopt},
        {std::string(256, 'a'), std::nullopt},
    };
    for (const auto& [host, base] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(BaseFromHost(host), base);
    }
    EXPECT_EQ(BaseFromHost(std::string(255, 'a')), QStringLiteral("http://") + QString(255, 'a'));
}

TEST(PublicAddress, PublicUrlIsHttpHostAndPlainPath) {
    // Only http or https with a host and an optional plain path is accepted. Trailing slashes are
    // dropped, so "/zarvelo/v1//" becomes "/zarvelo/v1" and "/" becomes nothing. A query,
    // fragment, percent escape, userinfo, space or quote makes the URL invalid.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"http://pics.example", QStringLiteral("http://pics.example")},
        {"https://pics.example:8443/", QStringLiteral("https://pics.example:8443")},
        {"https://pics.example/zarvelo/v1//", QStringLiteral("https://pics.example/zarvelo/v1")},
        {"http://[::1]:8/a-b_c.d~e", QStringLiteral("http://[::1]:8/a-b_c.d~e")},
        {"ftp://pics.example", std::nullopt},
        {"pics.example", std::nullopt},
        {"http://", std::nullopt},
        {"http://pics.example/a?x=1", std::nullopt},
        {"http://pics.example/#f", std::nullopt},
        {"http://pics.example/a%20b", std::nullopt},
        {"http://user@pics.example/", std::nullopt},
        {"http://bad host/", std::nullopt},
        {"http://h/\"x", std::nullopt},
    };
    for (const auto& [text, base] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParsePublicUrl(QString::fromUtf8(text)), base);
    }
}

} // namespace
} // namespace zarvelo::server
