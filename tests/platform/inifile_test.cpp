#include "platform/inifile.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace zarvelo::platform {
namespace {

using test::ReadFile;
using test::WriteFile;

class IniTest : public test::TempHomeTest {
protected:
    QString file() const { return home_.root() + QStringLiteral("t.ini"); }
    IniFile ini() const { return IniFile(file()); }
};

struct ReadCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    std::optional<const char*> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniRead : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(WriteFile(file(), c.content));
    const auto v = ini().value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
    ASSERT_EQ(v.has_value(), c.expected.has_value());
    if (v) {
        EXPECT_EQ(*v, QString::fromUtf8(*c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(ReadCase{"CaseInsensitive", "[Main]\nKey=Value\n", "main", "KEY", "Value"},
                      ReadCase{"FirstMatchWins", "[A]\nk=1\nk=2\n[a]\nk=3\n", "A", "k", "1"},
                      ReadCase{"Trimmed", "[ A ]\n  k  =  v v  \n", "A", "k", "v v"},
                      ReadCase{"Bom", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
                      ReadCase{"Crlf", "[A]\r\nk=1\r\n", "A", "k", "1"},
                      ReadCase{"EmptyValue", "[A]\nk=\n", "A", "k", ""},
                      ReadCase{"EqualsInValue", "[A]\nk=a=b\n", "A", "k", "a=b"},
                      ReadCase{"Utf8", "[A]\nk=收藏\n", "A", "k", "收藏"},
                      ReadCase{"MissingKey", "[A]\nx=1\n", "A", "k", std::nullopt},
                      ReadCase{"MissingSection", "[A]\nk=1\n", "B", "k", std::nullopt},
                      ReadCase{"KeyOfOtherSection", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
                      ReadCase{"KeyBeforeAnySection", "k=1\n[A]\n", "A", "k", std::nullopt},
                      ReadCase{"CommentIsNoKey", "[A]\n;k=1\n", "A", ";k", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, MissingFileReadsDefaults) {
    EXPECT_FALSE(ini().exists());
    EXPECT_EQ(ini().readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini().readInteger(QStringLiteral("A"), QStringLiteral("k"), -11), -11);
    EXPECT_TRUE(ini().keys(QStringLiteral("A")).isEmpty());
}

TEST_F(IniTest, IntegerAndBooleanText) {
    struct Case {
        const char* text;
        int asInt;   // default 42
        bool asBool; // default true
    };
    const Case cases[] = {
        {"12", 12, true},   {"0", 0, false},           {"-11", -11, true},  {"0x1F", 31, true},
        {"0X10", 16, true}, {"abc", 42, true},         {"12abc", 42, true}, {"", 42, true},
        {"2", 2, true},     {"99999999999", 42, true}, {"1.5", 42, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(file(), QByteArray("[A]\nk=") + c.text + "\n"));
        EXPECT_EQ(ini().readInteger(QStringLiteral("A"), QStringLiteral("k"), 42), c.asInt)
            << c.text;
        EXPECT_EQ(ini().readBool(QStringLiteral("A"), QStringLiteral("k"), true), c.asBool)
            << c.text;
    }
    ASSERT_TRUE(WriteFile(file(), "[A]\nk=99999999999\n"));
    EXPECT_EQ(ini().readInt64(QStringLiteral("A"), QStringLiteral("k"), 0), 99999999999LL);
}

TEST_F(IniTest, SectionsAndKeysInFileOrder) {
    ASSERT_TRUE(WriteFile(file(), "[B]\nz=1\nID0=2\n;c\nx=3\n[A]\n[b]\nq=1\n"));
    EXPECT_EQ(ini().sections(),
              (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(ini().keys(QStringLiteral("b")),
              (QStringList{QStringLiteral("z"), QStringLiteral("ID0"), QStringLiteral("x")}));
    EXPECT_TRUE(ini().sectionExists(QStringLiteral("a")));
}

struct WriteCase {
    const char* name;
    std::optional<QByteArray> before; // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWrite : public IniTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    if (c.before) {
        ASSERT_TRUE(WriteFile(file(), *c.before));
    }
    EXPECT_TRUE(ini().writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                  QString::fromUtf8(c.value)));
    EXPECT_EQ(ReadFile(file()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"NewFile", std::nullopt, "Main", "TempPath", "/x/", "[Main]\nTempPath=/x/\n"},
        WriteCase{"NewSectionAtEnd", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
        WriteCase{"NoFinalLineEnd", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
        WriteCase{"NewKeyAtEndOfItsSection", "[A]\nx=1\n\n[B]\ny=2\n", "a", "k", "v",
                  "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
        WriteCase{"ReplaceKeepsKeySpelling", "[AutoList]\nID0=5\nTags0=x\n", "autolist", "id0", "7",
                  "[AutoList]\nID0=7\nTags0=x\n"},
        WriteCase{"SameValueLeavesBytes", "[A]\n k = 5 \n", "A", "k", "5", "[A]\n k = 5 \n"},
        WriteCase{"CrlfKept", "[A]\r\nx=1\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        WriteCase{"LineBreakInValue", "[A]\n", "A", "k", "a\nb=c", "[A]\nk=a b=c\n"},
        WriteCase{"FirstOfTwoSections", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "3",
                  "[A]\nk=3\n[A]\nk=2\n"},
        // Lines the write does not change keep their bytes, also bytes that
        // are not UTF-8, a byte-order mark and their own line ends.
        WriteCase{"NotUtf8LinesKeepTheirBytes", "[OEM]\nName=caf\xE9\n[Main]\nx=1\n", "Main",
                  "AutoChange", "1", "[OEM]\nName=caf\xE9\n[Main]\nx=1\nAutoChange=1\n"},
        WriteCase{"NotUtf8SectionFound", "[caf\xE9]\nk=1\n;\xFF\xFE\n", "caf\xEF\xBF\xBD", "k", "2",
                  "[caf\xE9]\nk=2\n;\xFF\xFE\n"},
        WriteCase{"BomKept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
        WriteCase{"MixedLineEndsKept", "[A]\r\nx=1\ny=2\r\n", "A", "y", "3",
                  "[A]\r\nx=1\ny=3\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names that could not be read back as themselves are refused and change
// nothing: a key that reads as a header or a comment, an empty key, '=' in a
// key, ']' in a section, a line break in either.
TEST_F(IniTest, UnstorableNamesAreRefused) {
    const QByteArray before("[B]\nk=1\n");
    ASSERT_TRUE(WriteFile(file(), before));
    const std::pair<const char*, const char*> names[] = {
        {"B", "[B]x"}, {"B", ""},     {"B", "  "},  {"B", "a=b"},  {"B", "=b"}, {"B", ";c"},
        {"B", "a\nb"}, {"B", "a\rb"}, {"A]B", "k"}, {"A\nB", "k"}, {"]", "k"},
    };
    for (const auto& [section, key] : names) {
        SCOPED_TRACE(testing::Message() << "[" << section << "] " << key);
        EXPECT_FALSE(ini().writeString(QString::fromUtf8(section), QString::fromUtf8(key),
                                       QStringLiteral("v")));
        EXPECT_EQ(ReadFile(file()), before);
    }
    // Names that read back are fine, padded ones trimmed as on reading.
    EXPECT_TRUE(
        ini().writeString(QStringLiteral(" [x "), QStringLiteral(" a[b] "), QStringLiteral("v")));
    EXPECT_EQ(ini().value(QStringLiteral("[x"), QStringLiteral("a[b]")), QStringLiteral("v"));
}

TEST_F(IniTest, DeleteKeyAndEraseSection) {
    ASSERT_TRUE(WriteFile(file(), "[A]\nx=1\ny=2\n[B]\nz=3\n[C]\n"));
    EXPECT_TRUE(ini().deleteKey(QStringLiteral("a"), QStringLiteral("X")));
    EXPECT_TRUE(ini().deleteKey(QStringLiteral("A"), QStringLiteral("missing")));
    EXPECT_TRUE(ini().eraseSection(QStringLiteral("b")));
    EXPECT_EQ(ReadFile(file()), QByteArray("[A]\ny=2\n[C]\n"));
}

TEST_F(IniTest, RefusedWritesChangeNothing) {
    IniFile inMissingFolder(home_.root() + QStringLiteral("no/such/t.ini"));
    EXPECT_FALSE(
        inMissingFolder.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(QFile::exists(home_.root() + QStringLiteral("no")));

    ASSERT_TRUE(WriteFile(file(), "[A]\nk=1\n"));
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_FALSE(ini().writeInteger(QStringLiteral("A"), QStringLiteral("k"), 2));
    EXPECT_EQ(ReadFile(file()), QByteArray("[A]\nk=1\n"));
}

TEST_F(IniTest, ReplaceKeepsPermissions) {
    ASSERT_TRUE(WriteFile(file(), "[A]\nk=1\n"));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file(), mode));
    EXPECT_TRUE(ini().writeBool(QStringLiteral("A"), QStringLiteral("k"), false));
    EXPECT_EQ(ReadFile(file()), QByteArray("[A]\nk=0\n"));
    EXPECT_EQ(QFile::permissions(file()) & 0x7077, mode);
}

// Objects on several threads may use one file at once.
TEST_F(IniTest, ThreadsWritingAtOnceLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            IniFile own(file());
            for (int i = 0; i < kPerThread; ++i) {
                own.writeInteger(QStringLiteral("T%1").arg(t), QStringLiteral("k%1").arg(i), i);
                (void)own.readInteger(QStringLiteral("T0"), QStringLiteral("k0"), 0);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(ini().keys(QStringLiteral("T%1").arg(t)).size(), kPerThread);
    }
}

// Two programs writing at once lose nothing: each of two processes writes 500
// keys of its own into the same file.
TEST_F(IniTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kPerProcess = 500;
    QProcess a;
    QProcess b;
    a.setProcessChannelMode(QProcess::ForwardedChannels);
    b.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString count = QString::number(kPerProcess);
    a.start(QStringLiteral(ZV_INI_WRITER), {file(), QStringLiteral("a"), count});
    b.start(QStringLiteral(ZV_INI_WRITER), {file(), QStringLiteral("b"), count});
    ASSERT_TRUE(a.waitForFinished(240000));
    ASSERT_TRUE(b.waitForFinished(240000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);

    const QStringList keys = ini().keys(QStringLiteral("Keys"));
    EXPECT_EQ(keys.size(), 2 * kPerProcess);
    for (int i = 0; i < kPerProcess; ++i) {
        for (const char* p : {"a", "b"}) {
            const QString key = QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i);
            EXPECT_EQ(ini().readInteger(QStringLiteral("Keys"), key, -1), i) << key.toStdString();
        }
    }
}

} // namespace
} // namespace zarvelo::platform
