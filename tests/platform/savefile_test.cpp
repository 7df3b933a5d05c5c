// Atomic file writes on a full disk: the process's file size limit makes a
// write take part of the bytes and then fail, as a full disk does.
#include "platform/savefile.h"

#include "tests/support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace zarvelo::test {
namespace {

TEST(SaveFileTest, ACutOffWriteKeepsTheOldFileAndLeavesNoOther) {
    TempHome home;
    const QString path = home.root() + QStringLiteral("doc.json");
    ASSERT_TRUE(WriteFile(path, "{\"old\":1}"));
    bool committed = true;
    {
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved;
        full.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &full);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            (void)file.write(QByteArray(4096, 'x'));
            committed = platform::CommitSaveFile(file);
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(ReadFile(path), QByteArray("{\"old\":1}"));
    EXPECT_EQ(QDir(home.root()).entryList(QDir::Files), QStringList{QStringLiteral("doc.json")});

    // With room, the new bytes replace the file.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(4096, 'y')), 4096);
    EXPECT_TRUE(platform::CommitSaveFile(file));
    EXPECT_EQ(ReadFile(path), QByteArray(4096, 'y'));
}

} // namespace
} // namespace zarvelo::test
