// Address and list text helpers.
#include "net/urltext.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zarvelo {
namespace {

// The needle comes first and the text second; the answer is the 1-based start of the last match,
// or 0 for none: the last "/" in "a/b/c" is character 4, and the last "ab" in "abab" starts at 3.
TEST(UrlTextTest, LastPos) {
    EXPECT_EQ(LastPos(QStringLiteral("/"), QStringLiteral("a/b/c")), 4);
    EXPECT_EQ(LastPos(QStringLiteral("ab"), QStringLiteral("a")), 0);
    EXPECT_EQ(LastPos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(LastPos(QStringLiteral("ab"), QStringLiteral("abab")), 3);
    EXPECT_EQ(LastPos(QStringLiteral("a"), QStringLiteral("a")), 1);
    EXPECT_EQ(LastPos(QStringLiteral("A"), QStringLiteral("a")), 0); // case-sensitive
}

// Every separator cuts, so empty pieces are kept at either end and between neighbours: "" gives
// one empty piece, never an empty list, and "," gives two.
TEST(UrlTextTest, SplitText) {
    struct Case {
        const char* text;
        const char* sep;
        QStringList pieces;
    };
    const Case cases[] = {
        {"1024_768", "_", {"1024", "768"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"x,", ",", {"x", ""}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"abc", "|", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitText(QString::fromUtf8(c.text), QString::fromUtf8(c.sep)), c.pieces)
            << c.text;
    }
}

// Indexes count from 0 at either end, so for "1024_768" index 0 from the end is "768"; an index
// below 0 or past the last piece yields an empty string.
TEST(UrlTextTest, SplitItemBothEnds) {
    const QString size = QStringLiteral("1024_768");
    const QString sep = QStringLiteral("_");
    EXPECT_EQ(SplitItem(size, sep, 0), QStringLiteral("1024"));
    EXPECT_EQ(SplitItem(size, sep, 1), QStringLiteral("768"));
    EXPECT_EQ(SplitItem(size, sep, 2), QString());
    EXPECT_EQ(SplitItem(size, sep, -1), QString());
    EXPECT_EQ(SplitItemFromEnd(size, sep, 0), QStringLiteral("768"));
    EXPECT_EQ(SplitItemFromEnd(size, sep, 1), QStringLiteral("1024"));
    EXPECT_EQ(SplitItemFromEnd(size, sep, 2), QString());
}

// Spaces become "+" and each UTF-8 byte of other characters becomes upper-case %XX ("红" has three
// bytes); letters, digits and @*._-$!'() pass unchanged, while "~", delimiters, control characters
// and "%" itself are encoded.
TEST(UrlTextTest, EncodeURL) {
    struct Case {
        QString text;
        const char* encoded;
    };
    const Case cases[] = {
        {QStringLiteral("red car"), "red+car"},
        {QString::fromUtf8("红"), "%E7%BA%A2"},
        {QStringLiteral("a&b=c~"), "a%26b%3Dc%7E"},
        {QStringLiteral("AZaz09@*._-$!'()"), "AZaz09@*._-$!'()"},
        {QStringLiteral("/:?&=#~,;+"), "%2F%3A%3F%26%3D%23%7E%2C%3B%2B"},
        {QStringLiteral("\r\n%"), "%0D%0A%25"},
        {QString(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeURL(c.text), QLatin1String(c.encoded)) << c.text.toStdString();
    }
}

// A query is appended only to an address without one; names ending .php, .html, .htm or .asp in
// either letter case, or a trailing "/", take "?q=1" directly, while other last segments such as
// "dir" and "x.jsp" first get a "/".
TEST(UrlTextTest, AddUrlParams) {
    struct Case {
        const char* address;
        const char* result;
    };
    const Case cases[] = {
        {"http://h/p.php?a=1", "http://h/p.php?a=1"}, {"http://h/P.PHP", "http://h/P.PHP?q=1"},
        {"http://h/x.html", "http://h/x.html?q=1"},   {"http://h/x.Htm", "http://h/x.Htm?q=1"},
        {"http://h/x.asp", "http://h/x.asp?q=1"},     {"http://h/dir/", "http://h/dir/?q=1"},
        {"http://h/dir", "http://h/dir/?q=1"},        {"http://h/x.jsp", "http://h/x.jsp/?q=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddUrlParams(QString::fromUtf8(c.address), QStringLiteral("q=1")),
                  QString::fromUtf8(c.result));
    }
}

TEST(UrlTextTest, FileNameAndBasePath) {
    struct Case {
        const char* address;
        const char* fileName;
        const char* basePath;
    };
    const Case cases[] = {
        {"http://h/a/pic.jpg?v=2", "pic.jpg", "http://h/a/"},
        {"http://h/a/", "", "http://h/a/"},
        {"http://host", "host", "http://"},
        {"pic.jpg?x=/y", "pic.jpg", "pic.jpg"},
        {"http://h/dir/page?q=a/b", "page", "http://h/dir/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlFileName(QString::fromUtf8(c.address)), QString::fromUtf8(c.fileName))
            << c.address;
        EXPECT_EQ(UrlBasePath(QString::fromUtf8(c.address)), QString::fromUtf8(c.basePath))
            << c.address;
    }
}

struct PathCase {
    const char* address;
    const char* path;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.address;
}

class UrlToPathTest : public ::testing::TestWithParam<PathCase> {};

// Besides matching the exact path, each result must be relative and have no empty, "." or ".."
// segment, so it cannot climb out of the folder it is joined to.
TEST_P(UrlToPathTest, StaysBelowItsFolder) {
    const QString path = UrlToPath(QString::fromUtf8(GetParam().address));
    EXPECT_EQ(path, QString::fromUtf8(GetParam().path));
    EXPECT_FALSE(path.startsWith(QLatin1Char('/')));
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        EXPECT_FALSE(segment.isEmpty() || segment == QLatin1String(".") ||
                     segment == QLatin1String(".."))
            << path.toStdString();
    }
}

// The port's ":" becomes "_", dot segments become "%2E", empty segments become "%", and an
// existing "%" becomes "%25", so "..%2F.." stays one ordinary segment; "\" and tab are
// percent-encoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlToPathTest,
    ::testing::Values(PathCase{"http://img.h/a/b.jpg", "img.h/a/b.jpg"},
                      PathCase{"http://img.h:8080/a.jpg", "img.h_8080/a.jpg"},
                      PathCase{"http://h/../../etc/passwd", "h/%2E%2E/%2E%2E/etc/passwd"},
                      PathCase{"http://h/./a", "h/%2E/a"}, PathCase{"http:///abs", "%/abs"},
                      PathCase{"http://h//x/", "h/%/x/%"},
                      PathCase{"http://h/a%2Fb\\c", "h/a%252Fb%5Cc"},
                      PathCase{"http://h/tab\there", "h/tab%09here"},
                      PathCase{"http://h/..%2F..", "h/..%252F.."}, PathCase{"h/x", "h/x"}));

} // namespace
} // namespace zarvelo
