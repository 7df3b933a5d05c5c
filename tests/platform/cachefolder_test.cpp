// Cache folders on real files: the ownership check (another user's folder by
// chown, links, open modes), staged writes and the names of their temporary
// files, and the budget's walk: order of removal, what it never removes,
// links it never follows, and the trim running on a thread of its own.

#include "platform/cachebudget.h"
#include "platform/cachetrim.h"
#include "platform/ownfolder.h"
#include "platform/stagedfile.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zarvelo::platform {
namespace {

using namespace std::chrono_literals;

// Another user's id for chown (tests run as root; elsewhere those cases skip).
constexpr uid_t kOtherUid = 54321;

qint64 DiskBytes(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
}

// Access and modification time `seconds` ago.
void Age(const QString& path, qint64 seconds) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

struct FolderCase {
    const char* name;
    // Makes what the path names (it does not exist before); false: cannot
    // here (the case is skipped).
    std::function<bool(const QString& path, const QString& root)> make;
    FolderCheck expected;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

bool MakeDir(const QString& path, mode_t mode) {
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

class OwnFolderCases : public test::TempHomeTest,
                       public ::testing::WithParamInterface<FolderCase> {};

TEST_P(OwnFolderCases, CheckedWithoutFollowingAnything) {
    const FolderCase& c = GetParam();
    const QString path = home_.root() + QStringLiteral("folder");
    if (!c.make(path, home_.root())) {
        GTEST_SKIP() << "cannot make this case here (not root?)";
    }
    EXPECT_EQ(CheckOwnFolder(path), c.expected);
    // Making it changes nothing that is there already.
    if (c.expected != FolderCheck::Missing) {
        EXPECT_EQ(MakeOwnFolder(path), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFolderCases,
    ::testing::Values(
        FolderCase{"Private", [](const QString& p, const QString&) { return MakeDir(p, 0700); },
                   FolderCheck::Own},
        FolderCase{"ReadableByOthers",
                   [](const QString& p, const QString&) { return MakeDir(p, 0755); },
                   FolderCheck::Own},
        FolderCase{"GroupMayWrite",
                   [](const QString& p, const QString&) { return MakeDir(p, 0775); },
                   FolderCheck::OpenToOthers},
        FolderCase{"StickyForEveryone",
                   [](const QString& p, const QString&) { return MakeDir(p, 01777); },
                   FolderCheck::OpenToOthers},
        FolderCase{"AnotherUsers",
                   [](const QString& p, const QString&) {
                       return MakeDir(p, 0700) &&
                              ::chown(QFile::encodeName(p).constData(), kOtherUid, kOtherUid) == 0;
                   },
                   FolderCheck::OtherOwner},
        FolderCase{"LinkToOwnFolder",
                   [](const QString& p, const QString& root) {
                       return MakeDir(root + "target", 0700) && QFile::link(root + "target", p);
                   },
                   FolderCheck::NotAFolder},
        FolderCase{"File", [](const QString& p, const QString&) { return test::WriteFile(p, "x"); },
                   FolderCheck::NotAFolder},
        FolderCase{"Missing", [](const QString&, const QString&) { return true; },
                   FolderCheck::Missing}));

using OwnFolderTest = test::TempHomeTest;

TEST_F(OwnFolderTest, MadePrivate) {
    const QString path = home_.root() + QStringLiteral("made");
    const mode_t old = ::umask(0);
    const FolderCheck check = MakeOwnFolder(path);
    ::umask(old);
    EXPECT_EQ(check, FolderCheck::Own);
    EXPECT_EQ(CheckOwnFolder(path, FolderRights::Exactly0700), FolderCheck::Own);
    EXPECT_EQ(MakeOwnFolder(home_.root() + QStringLiteral("no/parent")), FolderCheck::Missing);
}

TEST(StagedFileTest, ReplacesTheTargetOnlyOnCommit) {
    test::TempHome home;
    const QString target = home.root() + QStringLiteral("pic.jpg");
    ASSERT_TRUE(test::WriteFile(target, "old"));
    const auto leftovers = [&] {
        return QDir(home.root()).entryList({QStringLiteral("pic.jpg.*")}, QDir::Files);
    };
    {
        StagedFile file(target);
        ASSERT_TRUE(file.open());
        EXPECT_TRUE(IsStagedFileName(file.tempName().section('/', -1)));
        file.device().write("new, but given up");
    }
    EXPECT_EQ(test::ReadFile(target), "old");
    EXPECT_TRUE(leftovers().isEmpty());
    {
        StagedFile file(target);
        ASSERT_TRUE(file.open());
        file.device().write("new");
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(test::ReadFile(target), "new");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST(StagedFileTest, OnlyItsOwnNamesCount) {
    for (const char* own : {"a.jpg.zvpart-a1B2c3", "0A1B.zvpart-ZZZZZZ"}) {
        EXPECT_TRUE(IsStagedFileName(QLatin1String(own))) << own;
    }
    for (const char* other : {"thesis.backup", "data.sqlite", "abc.jpg.a1B2c3", ".zvpart-a1B2c3",
                              "a.zvpart-a1B2c", "a.zvpart-a1B2c3.jpg"}) {
        EXPECT_FALSE(IsStagedFileName(QLatin1String(other))) << other;
    }
}

class CacheTrimTest : public test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder_)); }

    // A file of 64 KiB, used `age` seconds ago.
    void Put(const QString& relative, qint64 age) {
        ASSERT_TRUE(test::WriteFile(folder_ + relative, QByteArray(64 * 1024, 'p')));
        Age(folder_ + relative, age);
    }
    [[nodiscard]] qint64 One() const { return DiskBytes(folder_ + QStringLiteral("f0")); }
    [[nodiscard]] QStringList Left() const {
        return QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    const QString folder_ = home_.root() + QStringLiteral("cache/");
};

TEST_F(CacheTrimTest, LeastRecentlyUsedGoFirstDownToTheTarget) {
    for (const bool keepOldest : {false, true}) {
        SCOPED_TRACE(keepOldest);
        ASSERT_TRUE(QDir(folder_).removeRecursively() && QDir().mkpath(folder_));
        for (int i = 0; i < 8; ++i) {
            Put(QStringLiteral("f%1").arg(i), (8 - i) * 100); // f0 the oldest
        }
        MarkFileUsed(folder_ + QStringLiteral("f1"));  // now the most recently used
        Put(QStringLiteral("f9.zvpart-a1B2c3"), 1000); // a transfer in progress
        const qint64 one = One();
        ASSERT_GT(one, 0);
        CacheTrimScope scope{folder_, {}, {}};
        if (keepOldest) {
            scope.keep = [this](const QString& path) { return path == folder_ + "f0"; };
        }
        // Nine files: down to four of them, the staged one among them.
        const CacheTrimResult result = TrimCacheFolder(scope, 8 * one, 4 * one);
        EXPECT_EQ(result.bytesBefore, 9 * one);
        EXPECT_EQ(result.bytesAfter, 4 * one);
        EXPECT_EQ(result.removed, 5);
        EXPECT_EQ(Left(), keepOldest ? QStringList({"f0", "f1", "f7", "f9.zvpart-a1B2c3"})
                                     : QStringList({"f1", "f6", "f7", "f9.zvpart-a1B2c3"}));
    }
}

TEST_F(CacheTrimTest, WithinTheBudgetNothingGoes) {
    Put(QStringLiteral("f0"), 500);
    Put(QStringLiteral("f1"), 500);
    const CacheTrimResult result = TrimCacheFolder({folder_, {}, {}}, 2 * One(), 0);
    EXPECT_EQ(result.removed, 0);
    EXPECT_EQ(Left().size(), 2);
}

TEST_F(CacheTrimTest, LinksSkippedFoldersAndEmptyFolders) {
    // Someone else's files behind a link in the cache: neither counted nor
    // touched (the link itself is an entry of the cache like any file).
    const QString outside = home_.root() + QStringLiteral("outside/");
    ASSERT_TRUE(test::WriteFile(outside + "thesis.backup", QByteArray(256 * 1024, 't')));
    Age(outside + "thesis.backup", 5000);
    ASSERT_TRUE(QFile::link(home_.root() + "outside", folder_ + "wpcache"));
    Age(folder_ + "wpcache", 5000);
    // Another cache's folder inside this one.
    Put(QStringLiteral("thumbs/t0"), 5000);
    // Folders that are empty: one left long ago, one just made for a transfer.
    ASSERT_TRUE(QDir().mkpath(folder_ + "old/deeper"));
    Age(folder_ + "old/deeper", 600);
    Age(folder_ + "old", 600);
    ASSERT_TRUE(QDir().mkpath(folder_ + "new"));
    Put(QStringLiteral("f0"), 300);
    Put(QStringLiteral("sub/f1"), 200);
    Put(QStringLiteral("f2"), 100);

    const qint64 one = One();
    const CacheTrimResult result = TrimCacheFolder({folder_, {folder_ + "thumbs/"}, {}}, 0, 0);
    EXPECT_TRUE(QFile::exists(outside + "thesis.backup"));
    EXPECT_EQ(DiskBytes(outside + "thesis.backup"), 256 * 1024);
    EXPECT_TRUE(QFile::exists(folder_ + "thumbs/t0"));
    EXPECT_FALSE(QFileInfo::exists(folder_ + "old"));
    EXPECT_TRUE(QFileInfo::exists(folder_ + "new"));
    EXPECT_FALSE(QFileInfo::exists(folder_ + "f0"));
    EXPECT_FALSE(QFileInfo::exists(folder_ + "sub/f1"));
    EXPECT_TRUE(QFileInfo::exists(folder_ + "f2")); // the most recently used
    EXPECT_GE(result.bytesBefore, 3 * one);
    EXPECT_LT(result.bytesBefore, 256 * 1024);
}

TEST_F(CacheTrimTest, BudgetTrimsOnItsOwnThreadOnceWritesPassIt) {
    for (int i = 0; i < 10; ++i) {
        Put(QStringLiteral("f%1").arg(i), (10 - i) * 100);
    }
    const qint64 one = One();
    std::atomic<int> walks{0};
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    CacheBudget budget(
        QStringLiteral("test cache"),
        [&] {
            ++walks;
            onCaller = onCaller || std::this_thread::get_id() == caller;
            return CacheTrimScope{folder_, {}, {}};
        },
        20 * one);
    // The first write of a run measures; ten files are within twenty.
    budget.noteWrite(one);
    ASSERT_TRUE(budget.waitIdle(10s));
    EXPECT_EQ(walks.load(), 1);
    EXPECT_EQ(Left().size(), 10);
    // Writes within the budget walk nothing.
    budget.noteWrite(5 * one);
    ASSERT_TRUE(budget.waitIdle(10s));
    EXPECT_EQ(walks.load(), 1);
    // A lower budget: trimmed to nine tenths of it.
    budget.setBudget(5 * one);
    ASSERT_TRUE(budget.waitIdle(10s));
    EXPECT_EQ(walks.load(), 2);
    EXPECT_EQ(Left().size(), 4);
    EXPECT_FALSE(onCaller.load());
}

} // namespace
} // namespace zarvelo::platform
