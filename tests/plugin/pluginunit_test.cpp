// The plug-in's pure parts, linked in directly: MIME lists and class choice,
// page origins and the allow-list file, number and text conversions.

#include "plugin/codepage.h"
#include "plugin/npfuncplugin.h"
#include "plugin/originpolicy.h"
#include "plugin/varvalue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zarvelo::plugin {
namespace {

// ---- MIME lists and the class registry -------------------------------------------

struct MimeCase {
    const char* text;
    std::vector<std::string> items;
};

void PrintTo(const MimeCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseMimeTypesTest : public ::testing::TestWithParam<MimeCase> {};

TEST_P(ParseMimeTypesTest, SplitsAtSemicolonAndBar) {
    EXPECT_EQ(ParseMimeTypes(GetParam().text), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseMimeTypesTest,
    ::testing::Values(MimeCase{"", {}}, MimeCase{"a/b", {"a/b"}},
                      MimeCase{"a/b;c/d|e/f", {"a/b", "c/d", "e/f"}},
                      MimeCase{";;|a/b;;c/d", {"a/b", "c/d"}},
                      // Trailing separators add one empty item, which matches everything.
                      MimeCase{"a/b;", {"a/b", ""}}, MimeCase{"a/b;|;", {"a/b", ""}},
                      MimeCase{";", {""}}));

template <char Tag> class TTagged : public TFuncPlugin {
public:
    using TFuncPlugin::TFuncPlugin;
};

struct ChoiceCase {
    const char* mimeType;
    int chosen; // index of the registration chosen, -1 for none
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << '"' << c.mimeType << '"';
}

// Registrations, in order: 0 "a/x", 1 "A/Y;a/x" (so "a/x" goes to 1).
class FindPluginClassTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FindPluginClassTest, LastMatchingRegistrationWins) {
    TPlugins registry;
    registry.Register(PluginClassOf<TTagged<'0'>>, "a/x", std::make_unique<TFuncPluginInfo>());
    registry.Register(PluginClassOf<TTagged<'1'>>, "A/Y;a/x", std::make_unique<TFuncPluginInfo>());
    const std::vector<TPluginClass> classes{PluginClassOf<TTagged<'0'>>,
                                            PluginClassOf<TTagged<'1'>>};
    const TPluginClassInfo* found = registry.FindPluginClass(GetParam().mimeType);
    if (GetParam().chosen < 0) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->PluginClass().create,
                  classes[static_cast<size_t>(GetParam().chosen)].create);
    }
}

INSTANTIATE_TEST_SUITE_P(MimeTypes, FindPluginClassTest,
                         ::testing::Values(ChoiceCase{"a/x", 1}, ChoiceCase{"A/X", 1},
                                           ChoiceCase{"a/y", 1}, ChoiceCase{"a/xx", -1},
                                           ChoiceCase{"", -1}));

TEST(PluginRegistryTest, EmptyAndSeparatorEndedListsAcceptEveryMimeType) {
    for (const char* text : {"", "c/z;", "c/z|"}) {
        TPlugins registry;
        registry.Register(PluginClassOf<TFuncPlugin>, text, std::make_unique<TFuncPluginInfo>());
        EXPECT_NE(registry.FindPluginClass("any/thing"), nullptr) << text;
    }
}

TEST(PluginRegistryTest, EmptyClassIsRefused) {
    TPlugins registry;
    try {
        registry.Register(TPluginClass{}, "a/b", std::make_unique<TFuncPluginInfo>());
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "NIL plugin class not allowed");
    }
    EXPECT_EQ(registry.Count(), 0u);
}

// ---- page origins --------------------------------------------------------------------

struct OriginCase {
    const char* url;
    const char* origin; // nullptr: no origin
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class OriginOfTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginOfTest, Canonical) {
    const auto origin = OriginOf(GetParam().url);
    if (GetParam().origin == nullptr) {
        EXPECT_FALSE(origin.has_value()) << *origin;
    } else {
        ASSERT_TRUE(origin.has_value());
        EXPECT_EQ(*origin, GetParam().origin);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OriginOfTest,
    ::testing::Values(
        OriginCase{"http://127.0.0.1:8737/wallpaper/index.html?x=1#y", "http://127.0.0.1:8737"},
        OriginCase{"HTTP://Partner.Example/", "http://partner.example:80"},
        OriginCase{"https://partner.example", "https://partner.example:443"},
        OriginCase{"https://partner.example:443/a", "https://partner.example:443"},
        OriginCase{"http://partner.example:0080", "http://partner.example:80"},
        // User information never decides the host.
        OriginCase{"http://127.0.0.1:8737@evil.example/", "http://evil.example:80"},
        OriginCase{"http://evil.example\\@127.0.0.1:8737/", "http://evil.example:80"},
        OriginCase{"http://[::1]:8737/x", "http://[::1]:8737"},
        OriginCase{"http://127.0.0.1:8737.evil.example/", nullptr},
        OriginCase{"http://host:65536/", nullptr}, OriginCase{"http://host:-1/", nullptr},
        OriginCase{"file:///home/user/page.html", nullptr}, OriginCase{"about:blank", nullptr},
        OriginCase{"//127.0.0.1:8737/", nullptr}, OriginCase{"", nullptr}));

class AllowListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("npkvex-origins-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / std::string(kOriginsFile)).string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& text) { std::ofstream(file_) << text; }

    std::filesystem::path dir_;
    std::string file_;
};

// Without the file no page may ask, the reference server's loopback origin
// included: any local user can bind that port while the server is down.
TEST_F(AllowListFileTest, MissingFileAllowsNothing) {
    const auto allowed = LoadAllowedOrigins(file_);
    EXPECT_TRUE(allowed.empty());
    EXPECT_FALSE(OriginAllowed("http://127.0.0.1:8737/index.html", allowed));
}

TEST_F(AllowListFileTest, FileListsTheAllowedOrigins) {
    Write("# partner pages\n\n  https://Partner.Example  \nnot an "
          "origin\nhttp://cdn.example:8080/x\n");
    const auto allowed = LoadAllowedOrigins(file_);
    EXPECT_EQ(allowed,
              (std::vector<std::string>{"https://partner.example:443", "http://cdn.example:8080"}));
    EXPECT_TRUE(OriginAllowed("https://partner.example/set.html", allowed));
    EXPECT_FALSE(OriginAllowed("http://127.0.0.1:8737/", allowed));
}

TEST_F(AllowListFileTest, EmptyFileAllowsNothing) {
    Write("# nothing\n");
    EXPECT_TRUE(LoadAllowedOrigins(file_).empty());
}

// ---- values and text -------------------------------------------------------------------

struct IntCase {
    const char* text;
    int32_t value;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, DecimalOrZero) {
    EXPECT_EQ(StrToIntDef0(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest,
                         ::testing::Values(IntCase{"12345", 12345}, IntCase{"-7", -7},
                                           IntCase{"+7", 7}, IntCase{"abc", 0}, IntCase{"12a", 0},
                                           IntCase{" 12", 0}, IntCase{"", 0}, IntCase{"+-1", 0},
                                           IntCase{"2147483647", 2147483647},
                                           IntCase{"2147483648", 0}, IntCase{"0x10", 0}));

TEST(VarValueTest, AnsiTextOfEachKind) {
    const std::vector<std::pair<TVarValue, std::string>> cases{
        {TVarValue(), ""},
        {TVarValue::Null(), ""},
        {TVarValue::Integer(-12), "-12"},
        {TVarValue::Smallint(300), "300"},
        {TVarValue::Byte(255), "255"},
        {TVarValue::Double(12345.0), "12345"},
        {TVarValue::Double(2.5), "2.5"},
        {TVarValue::Boolean(true), "True"},
        {TVarValue::OleStr(u"vexa77"), "vexa77"},
        {TVarValue::AnsiStr("abc"), "abc"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(value.ToAnsiString(), text) << "kind " << value.Kind();
    }
    EXPECT_THROW((void)TVarValue::Interface(nullptr).ToAnsiString(), std::exception);
}

TEST(VarValueTest, OleFormTurnsOnlyAnsiTextIntoWideText) {
    EXPECT_EQ(TVarValue::AnsiStr("id").OleForm().Kind(), varOleStr);
    EXPECT_EQ(TVarValue::AnsiStr("id").OleForm().WideValue(), u"id");
    EXPECT_EQ(TVarValue::Integer(3).OleForm().Kind(), varInteger);
    EXPECT_EQ(TVarValue::Int64(3).OleForm().Kind(), varInt64);
}

// The system code page follows the thread's locale.
class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(CodePageTest, Utf8LocaleKeepsEveryCharacter) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const std::string text = "壁纸 é";
    EXPECT_EQ(Utf8ToAnsi(text), text);
    EXPECT_EQ(AnsiToUtf8(text), text);
    EXPECT_EQ(WideToAnsi(AnsiToWide(text)), text);
    EXPECT_EQ(AnsiToWide(text), u"壁纸 é");
    // Invalid UTF-8 from outside never reaches the browser as such.
    EXPECT_EQ(AnsiToUtf8("a\xff"
                         "b"),
              "a?b");
}

// Input that is not well-formed UTF-8 never passes: code points above
// U+10FFFF, the old 5- and 6-byte forms, surrogates, overlong and cut-short
// sequences each become one '?', in every direction out of UTF-8 text.
TEST_F(CodePageTest, Utf8LocaleReplacesIllFormedSequences) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"above U+10FFFF",
         "a\xf4\x90\x80\x80"
         "b",
         "a?b"},
        {"5-byte form",
         "a\xf8\x88\x80\x80\x80"
         "b",
         "a?b"},
        {"6-byte form", "\xfc\x84\x80\x80\x80\x80", "?"},
        {"lead byte F5", "\xf5\x80\x80\x80", "?"},
        {"surrogate", "\xed\xa0\x80", "?"},
        {"overlong", "\xc0\xaf\xe0\x80\xaf", "??"},
        {"cut short",
         "\xe4\xb8"
         "a",
         "?a"},
        {"lone continuation bytes", "\x80\x80", "?"},
        {"highest code point kept", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiToUtf8(c.in), c.out);
        EXPECT_EQ(Utf8ToAnsi(c.in), c.out);
        EXPECT_EQ(WideToAnsi(AnsiToWide(c.in)), c.out);
    }
}

TEST_F(CodePageTest, AsciiLocaleReplacesWhatItCannotHold) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(Utf8ToAnsi("h\xc3\xa9llo 壁"), "h?llo ?");
    EXPECT_EQ(WideToAnsi(u"h\u00e9llo"), "h?llo");
    EXPECT_EQ(AnsiToWide("a\xe9"), u"a?");
    EXPECT_EQ(Utf8ToAnsi("plain"), "plain");
    // One '?' for one character, also above U+FFFF; a lone surrogate is one.
    EXPECT_EQ(WideToAnsi(u"a\U0001F600b"), "a?b");
    EXPECT_EQ(Utf8ToAnsi("a\xf0\x9f\x98\x80"
                         "b"),
              "a?b");
    EXPECT_EQ(WideToAnsi(std::u16string{u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)}), "a?b?");
}

} // namespace
} // namespace zarvelo::plugin
