// The language chosen from the locale environment, as gettext reads it.

#include "platform/uilanguage.h"

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

// One table row: env goes to both functions under test, expected is what ChooseUiLanguage must
// return and messagesLocale the exact text MessagesLocale must give, with encoding and modifier
// cut off ("zh_CN.GB18030@stroke" gives "zh_CN").
struct LanguageCase {
    const char* name;
    LocaleEnvironment env;
    UiLanguage expected;
    const char* messagesLocale;
};

// gtest calls this to name a failing row, so a failure shows the case name instead of the struct's
// bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class UiLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// Both answers come from one environment, but they can differ: in LanguageListFirstKnown the list
// "de:zh_CN:en" picks Chinese by its first known entry, while the messages locale stays "de_DE"
// from the last field.
TEST_P(UiLanguageTest, Chooses) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(ChooseUiLanguage(c.env), c.expected);
    EXPECT_EQ(MessagesLocale(c.env), QString::fromLatin1(c.messagesLocale));
}

// C, POSIX and an empty environment all count as Chinese, and under "C" the language list is
// ignored, so "en_US" there still gives Chinese and "C".
INSTANTIATE_TEST_SUITE_P(
    Locales, UiLanguageTest,
    ::testing::Values(
        LanguageCase{
            "SimplifiedChinese", {"", "", "", "zh_CN.UTF-8"}, UiLanguage::Chinese, "zh_CN"},
        LanguageCase{
            "TraditionalChinese", {"", "", "", "zh_TW.UTF-8"}, UiLanguage::Chinese, "zh_TW"},
        LanguageCase{"PlainC", {"", "", "", "C.UTF-8"}, UiLanguage::Chinese, "C"},
        LanguageCase{"Posix", {"", "POSIX", "", "en_US.UTF-8"}, UiLanguage::Chinese, "POSIX"},
        LanguageCase{"NothingSet", {"", "", "", ""}, UiLanguage::Chinese, "C"},
        LanguageCase{"AmericanEnglish", {"", "", "", "en_US.UTF-8"}, UiLanguage::English, "en_US"},
        LanguageCase{"German", {"", "", "", "de_DE.UTF-8"}, UiLanguage::English, "de_DE"},
        LanguageCase{
            "LcAllWins", {"", "de_DE.UTF-8", "", "zh_CN.UTF-8"}, UiLanguage::English, "de_DE"},
        LanguageCase{"LcMessagesBeforeLang",
                     {"", "", "zh_CN.UTF-8", "en_GB.UTF-8"},
                     UiLanguage::Chinese,
                     "zh_CN"},
        LanguageCase{"LanguageListFirstKnown",
                     {"de:zh_CN:en", "", "", "de_DE.UTF-8"},
                     UiLanguage::Chinese,
                     "de_DE"},
        LanguageCase{"LanguageListIgnoredUnderC", {"en_US", "", "", "C"}, UiLanguage::Chinese, "C"},
        LanguageCase{
            "Modifier", {"", "", "", "zh_CN.GB18030@stroke"}, UiLanguage::Chinese, "zh_CN"}));

} // namespace
} // namespace zarvelo::platform
