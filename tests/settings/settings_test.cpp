/*
 * Exercises the settings object, which reads the [Main], [AutoList] and [OEM] sections, settles
 * the picture cache root and writes back only what it changed. Each test runs in a temporary home
 * whose data paths are set up first. A fake drive list, with one fixed root drive by default,
 * decides where the cache may go. Readings go through readSettings, which builds a TSet_Info and
 * calls RefreshSetting. InitSettings makes a global one, which TearDown frees. Parameterised
 * suites cover list entries, refused cache roots, picture-cache budgets and setup info.
 */
#include "settings/settings.h"

#include "platform/cachefolders.h"
#include "platform/ownfolder.h"
#include "platform/paths.h"
#include "tests/support/fakedrives.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvelo {
namespace {

using test::ReadFile;
using test::WriteFile;

// A private home whose only drive is the system drive: the picture cache goes
// to $XDG_CACHE_HOME/Zarvelo/.
class SettingsTest : public test::TempHomeTest {
protected:
    // The only drive is "/" with 100 MB, and it is also the system drive. Its cache home is the
    // temporary home's, so the default cache root lies inside the test's home.
    void SetUp() override {
        InitDataPaths();
        QDir().mkpath(DataDir());
        drives_ = std::make_shared<test::FakeDriveList>(
            QList<test::FakeDrive>{{QStringLiteral("/"), platform::DriveType::Fixed, 100}},
            QStringLiteral("/"), home_.cacheHome());
    }
    void TearDown() override { FreeSettings(); }

    QString cacheRoot() const { return home_.cacheHome() + QStringLiteral("Zarvelo/"); }
    // A settings file whose TempPath is already settled, plus more text.
    QByteArray settledFile(const QByteArray& more) const {
        // Starting with the TempPath a reading would settle on means the reading rewrites nothing
        // in [Main], so whole-file comparisons show only what the test adds.
        return "[Main]\nTempPath=" + QFile::encodeName(cacheRoot()) + "\n" + more;
    }
    // Each call builds a new object over the same drive list, so a test can compare a first and a
    // second reading. RefreshSetting is what reads the file and settles the cache root.
    std::unique_ptr<TSet_Info> readSettings() {
        auto s = std::make_unique<TSet_Info>(drives_);
        s->RefreshSetting();
        return s;
    }

    std::shared_ptr<test::FakeDriveList> drives_;
};

TEST_F(SettingsTest, NoFileGivesDefaultsAndWritesTheTempPath) {
    ASSERT_FALSE(QFile::exists(ConfigFile()));
    const auto s = readSettings();
    EXPECT_TRUE(s->AutoStart());
    EXPECT_TRUE(s->AutoUpdate());
    EXPECT_TRUE(s->ShowPendant());
    EXPECT_FALSE(s->ShowCalendar());
    EXPECT_FALSE(s->Experience());
    EXPECT_FALSE(s->AutoChange());
    EXPECT_EQ(s->AutoInterval(), 10);
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->TempPath(), cacheRoot());
    EXPECT_TRUE(QFileInfo(cacheRoot()).isDir());
    // After the first reading the file holds just the settled TempPath, not the other defaults.
    EXPECT_EQ(ReadFile(ConfigFile()), settledFile(""));
    // All cache paths hang below the settled root: wpcache/, its wpthumb/ and the wallpaper file
    // inside wpcache/.
    EXPECT_EQ(PicCacheDir(), cacheRoot() + QStringLiteral("wpcache/"));
    EXPECT_EQ(ThumbDir(), cacheRoot() + QStringLiteral("wpcache/wpthumb/"));
    EXPECT_EQ(WallpaperFile(), cacheRoot() + QStringLiteral("wpcache/wallpaper.jpg"));
    // Made with the root, so that each is known to be the user's own.
    EXPECT_TRUE(QFileInfo(ThumbDir()).isDir());
}

struct EntryCase {
    const char* name;
    QByteArray autoList;                              // the [AutoList] section's lines
    std::vector<std::pair<int, const char*>> entries; // id, tags
    QByteArray autoListAfter;                         // the section afterwards
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsEntries : public SettingsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SettingsEntries, ReadAndWrittenBack) {
    const EntryCase& c = GetParam();
    ASSERT_TRUE(WriteFile(ConfigFile(), settledFile("[AutoList]\n" + c.autoList)));
    const auto s = readSettings();
    ASSERT_EQ(s->Count(), int(c.entries.size()));
    for (int i = 0; i < s->Count(); ++i) {
        // An entry's idx is its position in the list, whatever key number it came from. In OnlyId7
        // the key id7 yields the entry at index 0.
        EXPECT_EQ(s->Items(i)->idx, i);
        EXPECT_EQ(s->Items(i)->id(), c.entries[size_t(i)].first) << i;
        EXPECT_EQ(s->Items(i)->Tags(), QString::fromUtf8(c.entries[size_t(i)].second)) << i;
    }
    EXPECT_EQ(ReadFile(ConfigFile()), settledFile("[AutoList]\n" + c.autoListAfter));
}

// From these cases: keys match regardless of case and keep their spelling. A non-numeric id reads
// as -11 and is written back so. An entry read from another key number gets an id0 key appended.
// Keys like idle or idx4 are not entries. A value already matching, including 0, is not rewritten,
// and empty tags add no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsEntries,
    ::testing::Values(
        EntryCase{"OnlyId7", "id7=3\n", {{3, ""}}, "id7=3\nid0=3\n"},
        EntryCase{"UpperCaseKeysUnchanged", "ID0=5\nTags0=x\n", {{5, "x"}}, "ID0=5\nTags0=x\n"},
        EntryCase{"NotANumberGivesMinus11", "id0=abc\n", {{-11, ""}}, "id0=-11\n"},
        EntryCase{"WrittenInOrderReadsBackUnchanged",
                  "id0=-11\nTags0=\nid1=7\nTags1=a|b\n",
                  {{-11, ""}, {7, "a|b"}},
                  "id0=-11\nTags0=\nid1=7\nTags1=a|b\n"},
        EntryCase{"IdLikeKeysSkipped",
                  "idle=1\nid=2\nid-1=3\nidx4=4\n",
                  {},
                  "idle=1\nid=2\nid-1=3\nidx4=4\n"},
        EntryCase{"ZeroIdWritesNothing", "id0=0\n", {{0, ""}}, "id0=0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hex is read, so ShowCalendar=0x1 turns it on against its false default, and any non-zero number
// counts as true (AutoChange=2). Text such as abc leaves AutoInterval at its default of 10.
TEST_F(SettingsTest, UnreadableNumbersGiveDefaults) {
    ASSERT_TRUE(WriteFile(ConfigFile(), settledFile("AutoInterval=abc\nAutoStart=yes\n"
                                                    "ShowCalendar=0x1\nAutoChange=2\n")));
    const auto s = readSettings();
    EXPECT_EQ(s->AutoInterval(), 10);
    EXPECT_TRUE(s->AutoStart());
    EXPECT_TRUE(s->ShowCalendar());
    EXPECT_TRUE(s->AutoChange());
}

// A setter given the value already held writes nothing. Changed values are appended to [Main] in
// the order set, with flags written as 0 or 1.
TEST_F(SettingsTest, SettersWriteOnlyChanges) {
    const auto s = readSettings();
    const QByteArray settled = ReadFile(ConfigFile());
    s->SetAutoChange(false);
    s->SetAutoInterval(10);
    s->SetAutoStart(true);
    EXPECT_EQ(ReadFile(ConfigFile()), settled);

    s->SetAutoChange(true);
    s->SetAutoInterval(30);
    s->SetExperience(true);
    EXPECT_TRUE(s->AutoChange());
    EXPECT_EQ(ReadFile(ConfigFile()), settled + "AutoChange=1\nAutoInterval=30\nExperience=1\n");

    // A new reading sees what the setters wrote.
    const auto again = readSettings();
    EXPECT_TRUE(again->AutoChange());
    EXPECT_EQ(again->AutoInterval(), 30);
    EXPECT_TRUE(again->Experience());
}

// With the file made read-only, the setter still keeps the new value in memory and the file stays
// as it was.
TEST_F(SettingsTest, RefusedWriteKeepsTheNewValue) {
    const auto s = readSettings();
    const QByteArray settled = ReadFile(ConfigFile());
    ASSERT_TRUE(QFile::setPermissions(ConfigFile(), QFileDevice::ReadOwner));
    s->SetAutoChange(true);
    EXPECT_TRUE(s->AutoChange());
    EXPECT_EQ(ReadFile(ConfigFile()), settled);
}

// Without RefreshSetting the fields hold zeros and an empty TempPath, so the defaults seen
// elsewhere come from reading, not from construction. SaveSetting writes all eight keys whether or
// not they changed.
TEST_F(SettingsTest, SaveSettingWritesTheEightMainValues) {
    TSet_Info s(drives_);
    s.SaveSetting();
    EXPECT_EQ(ReadFile(ConfigFile()),
              QByteArray("[Main]\nAutoStart=0\nAutoUpdate=0\nShowPendant=0\nShowCalendar=0\n"
                         "Experience=0\nAutoChange=0\nAutoInterval=0\nTempPath=\n"));
}

// AddItem renumbers idx to the entry's position (9 becomes 1), and an out-of-range index gives
// nullptr. Neither adding nor clearing touches the file.
TEST_F(SettingsTest, ItemsOutOfRangeAndClear) {
    TSet_Info s(drives_);
    EXPECT_EQ(s.GetItems(0), nullptr);
    s.AddItem();
    auto extra = std::make_unique<TSet_Auto>();
    extra->idx = 9;
    TSet_Auto& added = s.AddItem(std::move(extra));
    EXPECT_EQ(added.idx, 1);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.GetItems(-1), nullptr);
    EXPECT_EQ(s.GetItems(2), nullptr);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(QFile::exists(ConfigFile())); // adding entries writes nothing
}

TEST_F(SettingsTest, MissingXdgFoldersAreCreatedPrivate) {
    FreeSettings();
    const QString data = home_.root() + QStringLiteral("newdata");
    const QString cache = home_.root() + QStringLiteral("newcache");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    InitDataPaths();
    InitSettings(std::make_shared<test::FakeDriveList>(
        QList<test::FakeDrive>{{QStringLiteral("/"), platform::DriveType::Fixed, 100}},
        QStringLiteral("/"), cache));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The mask 0x7077 keeps Qt's owner, group and other bits. Equality with the owner bits
    // therefore means the new folders give group and other no rights.
    EXPECT_EQ(QFile::permissions(data) & 0x7077, owner);
    EXPECT_EQ(QFile::permissions(cache) & 0x7077, owner);
    EXPECT_TRUE(QFileInfo(DataDir()).isDir());
    // The cache home is given without a trailing slash, so the expected root adds "/Zarvelo/".
    EXPECT_EQ(Settings().TempPath(), cache + QStringLiteral("/Zarvelo/"));
}

// The slash is added both in memory and in the file, and the cache folders follow the corrected
// path.
TEST_F(SettingsTest, TempPathWithoutTrailingSlashGetsIt) {
    const QString wanted = home_.root() + QStringLiteral("pics");
    ASSERT_TRUE(QDir().mkpath(wanted));
    ASSERT_TRUE(WriteFile(ConfigFile(), "[Main]\nTempPath=" + QFile::encodeName(wanted) + "\n"));
    const auto s = readSettings();
    EXPECT_EQ(s->TempPath(), wanted + QLatin1Char('/'));
    EXPECT_EQ(ReadFile(ConfigFile()), "[Main]\nTempPath=" + QFile::encodeName(wanted) + "/\n");
    EXPECT_EQ(PicCacheDir(), wanted + QStringLiteral("/wpcache/"));
}

TEST_F(SettingsTest, MissingTempPathFolderIsCreated) {
    const QString wanted = home_.root() + QStringLiteral("new/pics/");
    ASSERT_TRUE(WriteFile(ConfigFile(), "[Main]\nTempPath=" + QFile::encodeName(wanted) + "\n"));
    const auto s = readSettings();
    EXPECT_EQ(s->TempPath(), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

TEST_F(SettingsTest, RelativeTempPathIsExpanded) {
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home_.root()));
    // A relative TempPath is resolved against the current folder and made canonical, so
    // rel/../pics becomes the root's pics/ even though rel does not exist. The current folder is
    // restored before any check can end the test.
    ASSERT_TRUE(WriteFile(ConfigFile(), "[Main]\nTempPath=rel/../pics\n"));
    const auto s = readSettings();
    QDir::setCurrent(old);
    EXPECT_EQ(s->TempPath(), QDir(home_.root()).canonicalPath() + QStringLiteral("/pics/"));
}

// No folder can be made below a plain file, so the reading falls back to the chosen drive's cache
// root and rewrites TempPath to it.
TEST_F(SettingsTest, UncreatableTempPathFallsBackToTheChosenDrive) {
    const QString file = home_.root() + QStringLiteral("plainfile");
    ASSERT_TRUE(WriteFile(file, "x"));
    ASSERT_TRUE(WriteFile(ConfigFile(), "[Main]\nTempPath=" + QFile::encodeName(file) + "/sub\n"));
    const auto s = readSettings();
    EXPECT_EQ(s->TempPath(), cacheRoot());
    EXPECT_EQ(ReadFile(ConfigFile()), settledFile(""));
}

// Folders the picture cache must not take as its root, each with a file of
// the user's that a planted link would have exposed.
struct CacheRootCase {
    const char* name;
    bool onDrive; // the folder is the chosen drive's "Zarvelo/", not [Main] TempPath
    // Makes the folder at root (missing before) around the victim folder.
    std::function<bool(const QString& root, const QString& victim)> make;
};

void PrintTo(const CacheRootCase& c, std::ostream* os) {
    *os << c.name;
}

// Another user's id for chown (tests run as root; elsewhere those cases skip).
constexpr uid_t kOtherUid = 54321;

// mkpath is followed by chmod, so the mode is exact whatever the umask.
bool MakeMode(const QString& path, mode_t mode) {
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
// Puts a link named wpcache, pointing at the victim folder, where the picture cache would
// otherwise be.
bool Plant(const QString& root, const QString& victim) {
    return QFile::link(QDir::cleanPath(victim), root + QStringLiteral("wpcache"));
}
// lchown changes the owner of the link or folder itself without following links. It needs root, so
// a false return makes the case skip.
bool GiveAway(const QString& path) {
    return ::lchown(QFile::encodeName(QDir::cleanPath(path)).constData(), kOtherUid, kOtherUid) ==
           0;
}

class CacheRootCases : public SettingsTest, public ::testing::WithParamInterface<CacheRootCase> {};

TEST_P(CacheRootCases, RefusedAndTheDefaultIsUsed) {
    const CacheRootCase& c = GetParam();
    const QString victim = home_.root() + QStringLiteral("victim/");
    ASSERT_TRUE(WriteFile(victim + "thesis.backup", "years of work"));
    QString root;
    // In onDrive cases a second fixed drive with far more room is listed, so the choice lands on
    // it and its Zarvelo/ folder is the one tested.
    if (c.onDrive) {
        const QString drive = home_.root() + QStringLiteral("drive/");
        drives_ = std::make_shared<test::FakeDriveList>(
            QList<test::FakeDrive>{{QStringLiteral("/"), platform::DriveType::Fixed, 100},
                                   {drive, platform::DriveType::Fixed, 50000}},
            QStringLiteral("/"), home_.cacheHome());
        root = drive + QStringLiteral("Zarvelo/");
    } else {
        root = home_.root() + QStringLiteral("shared/");
        ASSERT_TRUE(WriteFile(ConfigFile(), "[Main]\nTempPath=" + QFile::encodeName(root) + "\n"));
    }
    if (!c.make(root, victim)) {
        GTEST_SKIP() << "cannot make this case here (not root?)";
    }
    // In every case the reading settles on the home cache root and rewrites TempPath, and the
    // victim folder still holds only its one file.
    const auto s = readSettings();
    EXPECT_EQ(s->TempPath(), cacheRoot());
    EXPECT_EQ(PicCacheDir(), cacheRoot() + QStringLiteral("wpcache/"));
    EXPECT_EQ(ReadFile(ConfigFile()), settledFile(""));
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("thesis.backup")}));
}

// The cases are: another owner with mode 0755, mode 01777 (writable by all, sticky), a root that
// is itself a link, an own 0700 folder holding a link, and an own root whose wpthumb belongs to
// another user.
INSTANTIATE_TEST_SUITE_P(
    Cases, CacheRootCases,
    ::testing::Values(
        CacheRootCase{"AnotherUsersWithAPlantedLink", false,
                      [](const QString& root, const QString& victim) {
                          return MakeMode(root, 0755) && Plant(root, victim) && GiveAway(root);
                      }},
        CacheRootCase{"AnotherUsersOnTheChosenDrive", true,
                      [](const QString& root, const QString& victim) {
                          return MakeMode(root, 0755) && Plant(root, victim) && GiveAway(root);
                      }},
        CacheRootCase{"OpenToEveryone", false,
                      [](const QString& root, const QString&) { return MakeMode(root, 01777); }},
        CacheRootCase{"ALink", false,
                      [](const QString& root, const QString& victim) {
                          return QFile::link(QDir::cleanPath(victim), QDir::cleanPath(root));
                      }},
        CacheRootCase{"OwnWithAPlantedLink", false,
                      [](const QString& root, const QString& victim) {
                          return MakeMode(root, 0700) && Plant(root, victim);
                      }},
        CacheRootCase{"OwnWithAnotherUsersThumbnailFolder", false,
                      [](const QString& root, const QString&) {
                          return MakeMode(root + "wpcache/wpthumb", 0755) &&
                                 GiveAway(root + "wpcache/wpthumb");
                      }}));

TEST_F(SettingsTest, NewCacheFoldersArePrivate) {
    const QString wanted = home_.root() + QStringLiteral("new/pics/");
    ASSERT_TRUE(WriteFile(ConfigFile(), "[Main]\nTempPath=" + QFile::encodeName(wanted) + "\n"));
    // With umask 0, a folder made at default rights would be open to all. Exactly0700 thus shows
    // the code sets owner-only rights itself. The old mask is restored straight after the reading.
    const mode_t old = ::umask(0);
    const auto s = readSettings();
    ::umask(old);
    ASSERT_EQ(s->TempPath(), wanted);
    for (const QString& folder : {wanted, PicCacheDir(), ThumbDir()}) {
        EXPECT_EQ(platform::CheckOwnFolder(folder, platform::FolderRights::Exactly0700),
                  platform::FolderCheck::Own)
            << folder.toStdString();
    }
}

struct BudgetCase {
    const char* name;
    const char* value; // nullptr: no key
    qint64 mb;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureBudgetCases : public SettingsTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(PictureBudgetCases, ReadIntoThePictureCache) {
    const BudgetCase& c = GetParam();
    const QByteArray more = c.value != nullptr ? "PicCacheMB=" + QByteArray(c.value) + "\n" : "";
    ASSERT_TRUE(WriteFile(ConfigFile(), settledFile(more)));
    const auto s = readSettings();
    EXPECT_EQ(s->PicCacheMB(), c.mb);
    // The budget reaches the picture cache in bytes: 64 MB gives 67108864.
    EXPECT_EQ(platform::PictureCache().budget(), c.mb * 1024 * 1024);
}

// Accepted values run from 1 to 1048576 MB, hex included. Zero, negatives, larger numbers and text
// fall back to 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBudgetCases,
    ::testing::Values(BudgetCase{"Absent", nullptr, 500}, BudgetCase{"Given", "64", 64},
                      BudgetCase{"Hexadecimal", "0x40", 64},
                      BudgetCase{"Largest", "1048576", 1048576}, BudgetCase{"Zero", "0", 500},
                      BudgetCase{"Negative", "-5", 500}, BudgetCase{"TooLarge", "1048577", 500},
                      BudgetCase{"Text", "lots", 500}));

// The second reading keeps the settled TempPath. It neither remakes the removed cache root nor
// touches the file, which is checked by content and by modification time.
TEST_F(SettingsTest, SecondReadingCreatesAndWritesNothing) {
    const auto s = readSettings();
    const QByteArray settled = ReadFile(ConfigFile());
    const QDateTime written = QFileInfo(ConfigFile()).lastModified();
    ASSERT_TRUE(QDir(cacheRoot()).removeRecursively());
    s->RefreshSetting();
    EXPECT_FALSE(QFileInfo::exists(cacheRoot()));
    EXPECT_EQ(ReadFile(ConfigFile()), settled);
    EXPECT_EQ(QFileInfo(ConfigFile()).lastModified(), written);
    EXPECT_EQ(s->TempPath(), cacheRoot());
}

// Entries and the four OEM values are replaced on each reading. Keys gone from the file leave
// empty strings, not the earlier values.
TEST_F(SettingsTest, EachReadingReplacesEntriesAndOemValues) {
    ASSERT_TRUE(WriteFile(ConfigFile(), settledFile("[OEM]\nName=vexa77\nLogo=logo.png\n"
                                                    "Channel=abc\nChannel_Name=ABC\n"
                                                    "[AutoList]\nid0=3\n")));
    const auto s = readSettings();
    EXPECT_EQ(OEMName(), QStringLiteral("vexa77"));
    EXPECT_EQ(OEMLogo(), QStringLiteral("logo.png"));
    EXPECT_EQ(OEMChannel(), QStringLiteral("abc"));
    EXPECT_EQ(OEMChannelName(), QStringLiteral("ABC"));
    EXPECT_EQ(s->Count(), 1);
    ASSERT_TRUE(WriteFile(ConfigFile(), settledFile("")));
    s->RefreshSetting();
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(OEMName(), QString());
    EXPECT_EQ(OEMChannel(), QString());
}

struct SetupCase {
    const char* name;
    std::optional<QByteArray> file; // nullopt: no settings file
    const char* expected;
};

void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupInfoCases : public SettingsTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupInfoCases, ComputedAtStart) {
    const SetupCase& c = GetParam();
    // DataDir is removed so that InitSettings has to make it again.
    QDir(DataDir()).removeRecursively();
    if (c.file) {
        ASSERT_TRUE(WriteFile(ConfigFile(), *c.file));
    }
    InitSettings(drives_);
    EXPECT_EQ(SetupInfo(), QString::fromUtf8(c.expected));
    EXPECT_TRUE(QFileInfo(DataDir()).isDir());
    EXPECT_EQ(Settings().TempPath(), cacheRoot());
}

// SetupInfo joins the OEM channel and the normalised setup name with "|" when a channel exists.
// With only a setup name there is no bar, and with neither it is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupInfoCases,
    ::testing::Values(SetupCase{"NoFile", std::nullopt, ""},
                      SetupCase{"SetupAndChannel", "[Info]\nsetup=my(2).exe\n[OEM]\nChannel=abc\n",
                                "abc|my"},
                      SetupCase{"ChannelOnly", "[OEM]\nChannel=abc\n", "abc|"},
                      SetupCase{"SetupOnly", "[Info]\nsetup=C:\\dl\\Setup[1].exe\n", "Setup"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table expects the following. Folders and a drive prefix are removed, surrounding whitespace
// is trimmed and the last extension dropped. Then a single-digit (n) other than (0), and after it
// an [n], are dropped once each. So pack[1](2) gives pack, pack(2)[1] gives pack(2), and (12) and
// (0) stay.
TEST(NormaliseSetupName, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\dl\\Setup_v2(3).exe", "Setup_v2"},
        {"setup[1].exe", "setup"},
        {"setup(12).exe", "setup(12)"},
        {"setup(0).exe", "setup(0)"},
        {"pack[1](2).exe", "pack"},
        {"pack(2)[1].exe", "pack(2)"},
        {"D:setup.exe", "setup"},
        {"/home/u/dl/zv setup (2).exe", "zv setup"},
        {" \tsetup.v1.exe", "setup.v1"},
        {"noext", "noext"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NormaliseSetupName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}

// Reading a missing file gives the fallback, and sections and keys match regardless of case.
// Booleans are written as 0 or 1, and writing into a folder that does not exist fails instead of
// making it.
TEST_F(SettingsTest, IniHelpers) {
    const QString f = home_.root() + QStringLiteral("usr.dat");
    EXPECT_EQ(ReadIniValue(f, QStringLiteral("A"), QStringLiteral("k"), "d"), QStringLiteral("d"));
    EXPECT_TRUE(ReadIniValue(f, QStringLiteral("A"), QStringLiteral("b"), true));
    EXPECT_TRUE(WriteIniValue(f, QStringLiteral("A"), QStringLiteral("k"), "v"));
    EXPECT_TRUE(WriteIniValue(f, QStringLiteral("A"), QStringLiteral("b"), false));
    EXPECT_EQ(ReadIniValue(f, QStringLiteral("a"), QStringLiteral("K"), ""), QStringLiteral("v"));
    EXPECT_FALSE(ReadIniValue(f, QStringLiteral("A"), QStringLiteral("b"), true));
    EXPECT_EQ(ReadFile(f), QByteArray("[A]\nk=v\nb=0\n"));
    EXPECT_FALSE(WriteIniValue(home_.root() + QStringLiteral("no/dir.dat"), QStringLiteral("A"),
                               QStringLiteral("k"), true));
}

} // namespace
} // namespace zarvelo
