// zarvelo: links as the desktop passes them: only the two forms, catalogue ids
// only, nothing that could name an address, a path or a file.

#include "app/linkcall.h"

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// One link as the desktop might pass it, with the parse it must get. An empty kind means the link
// must be refused. The id defaults to 0 and is compared for every accepted link, so the open form
// must also parse with id 0.
struct LinkCase {
    const char* link;
    std::optional<TZarveloLink::Kind> kind; // nullopt: refused
    qint32 id = 0;
};

class LinkParse : public ::testing::TestWithParam<LinkCase> {};

// Acceptance is asserted first, so the kind and id are compared only when both sides hold a link.
// Every message carries the link text, so a failure names its case and not just its index.
TEST_P(LinkParse, TakesOnlyTheTwoForms) {
    const LinkCase c = GetParam();
    // The text goes in through fromUtf8, so the full-width digits reach the parser as non-ASCII
    // characters rather than as bytes.
    const auto link = ParseZarveloLink(QString::fromUtf8(c.link));
    ASSERT_EQ(link.has_value(), c.kind.has_value()) << c.link;
    if (link) {
        EXPECT_EQ(link->kind, *c.kind) << c.link;
        EXPECT_EQ(link->id, c.id) << c.link;
    }
}

constexpr auto kOpen = TZarveloLink::Kind::Open;
constexpr auto kWallpaper = TZarveloLink::Kind::Wallpaper;

// The cases accept a scheme and host in any letter case, and one trailing slash after either form.
// Ids run from 1 up to 2147483647; 2147483648 is refused. Zero, leading zeros, a sign, a query, a
// fragment, extra or empty segments, percent escapes, full-width digits, a trailing space, user
// info, a port, a wrong slash count, another scheme and text before the scheme are all refused.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkParse,
    ::testing::Values(LinkCase{"zarvelo://open", kOpen}, LinkCase{"zarvelo://open/", kOpen},
                      LinkCase{"ZARVELO://Open", kOpen},
                      LinkCase{"zarvelo://wallpaper/1042", kWallpaper, 1042},
                      LinkCase{"zarvelo://wallpaper/1042/", kWallpaper, 1042},
                      LinkCase{"Zarvelo://WALLPAPER/7", kWallpaper, 7},
                      LinkCase{"zarvelo://wallpaper/2147483647", kWallpaper, 2147483647},
                      LinkCase{"zarvelo://wallpaper/2147483648", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/0", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/0042", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/-4", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/42?x=1", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/42#top", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/42//", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/4/2", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/%34%32", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/４２", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/42 ", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/../../etc/passwd", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/file:///etc/passwd", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/http://evil.example/a.jpg", std::nullopt},
                      LinkCase{"zarvelo://user@wallpaper/42", std::nullopt},
                      LinkCase{"zarvelo://wallpaper:80/42", std::nullopt},
                      LinkCase{"zarvelo:wallpaper/42", std::nullopt},
                      LinkCase{"zarvelo:///wallpaper/42", std::nullopt},
                      LinkCase{"http://wallpaper/42", std::nullopt},
                      LinkCase{"zarvelo://openx", std::nullopt},
                      LinkCase{"zarvelo://open?url=http://evil.example", std::nullopt},
                      LinkCase{"zarvelo://", std::nullopt}, LinkCase{"", std::nullopt},
                      LinkCase{"/tmp/zarvelo://wallpaper/42", std::nullopt},
                      LinkCase{"zarvelo://wallpaper/"
                               "1000000000000000000000000000000000000000000000000000",
                               std::nullopt}),
    [](const ::testing::TestParamInfo<LinkCase>& info) {
        return "Link" + std::to_string(info.index);
    });

} // namespace
} // namespace zarvelo
