#include "platform/namedmutex.h"
#include "platform/runtimedir.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zarvelo::platform {
namespace {

class RuntimeTest : public test::TempHomeTest {};

QFileDevice::Permissions OwnerOnly() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

TEST_F(RuntimeTest, PrivateFolderUnderXdgRuntimeDir) {
    const QString dir = RuntimeDir();
    EXPECT_EQ(dir, home_.runtimeDir() + QStringLiteral("zarvelo/"));
    EXPECT_EQ(QFile::permissions(dir) & 0x7077, OwnerOnly());
}

TEST_F(RuntimeTest, FallsBackWhenXdgRuntimeDirUnusable) {
    const QString fallback = QStringLiteral("/tmp/zarvelo-%1/").arg(::geteuid());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(RuntimeDir(), fallback);

    qputenv("XDG_RUNTIME_DIR", "relative/path");
    EXPECT_EQ(RuntimeDir(), fallback);

    const QString open = home_.root() + QStringLiteral("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(
        QFile::setPermissions(open, OwnerOnly() | QFileDevice::ReadOther | QFileDevice::ExeOther));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    EXPECT_EQ(RuntimeDir(), fallback);
}

TEST_F(RuntimeTest, RefusesFolderOfAnotherUserOrOpenToOthers) {
    const QString open = home_.runtimeDir() + QStringLiteral("zarvelo");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, OwnerOnly() | QFileDevice::WriteOther));
    EXPECT_FALSE(EnsurePrivateFolder(open));
    EXPECT_NE(RuntimeDir(), open + QLatin1Char('/'));

    if (::geteuid() == 0) { // only root can give a folder away
        const QString foreign = home_.root() + QStringLiteral("foreign");
        ASSERT_TRUE(QDir().mkpath(foreign));
        ASSERT_TRUE(QFile::setPermissions(foreign, OwnerOnly()));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_FALSE(EnsurePrivateFolder(foreign));
    }
}

TEST_F(RuntimeTest, MutexHeldByOneOwnerAtATime) {
    const QString name = QStringLiteral("ZIR_List_Mutex");
    auto first = CreateNamedMutex(name);
    ASSERT_FALSE(first->isNull());
    EXPECT_FALSE(first->alreadyExisted());
    {
        auto second = CreateNamedMutex(name);
        EXPECT_FALSE(second->isNull());
        EXPECT_TRUE(second->alreadyExisted());
    }
    first.reset();
    auto third = CreateNamedMutex(name);
    EXPECT_FALSE(third->alreadyExisted());
    EXPECT_TRUE(QFile::exists(home_.runtimeDir() + QStringLiteral("zarvelo/ZIR_List_Mutex")));
}

} // namespace
} // namespace zarvelo::platform
