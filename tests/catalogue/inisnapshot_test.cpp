// IniSnapshot must answer what IniFile answers, on the awkward files too: it
// is the fast path of the same reading rules.

#include "platform/inifile.h"
#include "platform/inisnapshot.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

TEST(IniSnapshot, AnswersAsIniFileDoes) {
    // Each file tests a reading rule. These are an empty file, '=' inside a value, a leading byte
    // prefix with CRLF ends and padded keys, and duplicate sections and keys that differ only in
    // case. Others are malformed headers, lines without '=', a last line with no newline, and
    // numbers that overflow, are negative hex or carry trailing garbage.
    const QByteArray files[] = {
        "",
        "[5]\nid=5\nurl=http://h/a=b\n",
        "\xEF\xBB\xBF[A]\r\nKey = value with blanks  \r\n\r\n[b]\nx=1\n",
        "orphan=1\n[S]\nk=first\nK=second\n[s]\nk=third\nz=only-in-second\n",
        "[ spaced ]\n; comment\n=novalue\nnoequals\n[unclosed\nk=v\n[a]b]\nq=0x1F\n",
        "[n]\nbig=99999999999\nneg=-0x10\nbad=12abc\nblank=\nlast=7",
    };
    // The names include case variants, names that appear only inside malformed headers, a missing
    // section and the empty name, so the two readers must also agree on every absent answer.
    const QStringList sectionsToAsk{"5",      "a",        "A",   "b", "s",       "S",
                                    "spaced", "unclosed", "a]b", "n", "missing", ""};
    const QStringList keysToAsk{"id",  "url", "key", "x",     "k",    "z",      "q",
                                "big", "neg", "bad", "blank", "last", "orphan", ""};
    test::TempHome home;
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        // Every file is written to the same path, so each one replaces the previous file before
        // both readers open it.
        const QString path = home.root() + QStringLiteral("f.ini");
        ASSERT_TRUE(test::WriteFile(path, bytes));
        const platform::IniFile ini(path);
        const platform::IniSnapshot snap(path);
        EXPECT_EQ(snap.sections(), ini.sections());
        for (const QString& s : sectionsToAsk) {
            EXPECT_EQ(snap.sectionExists(s), ini.sectionExists(s)) << s.toStdString();
            for (const QString& k : keysToAsk) {
                SCOPED_TRACE((s + "/" + k).toStdString());
                EXPECT_EQ(snap.value(s, k), ini.value(s, k));
                // The default -42 is not a value any file holds, so a fallback shows up as
                // different from a parsed number.
                EXPECT_EQ(snap.readInteger(s, k, -42), ini.readInteger(s, k, -42));
            }
        }
    }
    // A snapshot of a file that does not exist reports no sections.
    const platform::IniSnapshot missing(home.root() + QStringLiteral("none.ini"));
    EXPECT_TRUE(missing.sections().isEmpty());
}

} // namespace
} // namespace zarvelo
