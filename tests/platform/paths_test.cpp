#include "platform/paths.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

class PathsTest : public test::TempHomeTest {};

TEST_F(PathsTest, DataPathsFollowXdgDataHome) {
    InitDataPaths();
    EXPECT_EQ(DataDir(), home_.dataHome() + QStringLiteral("Zarvelo/"));
    EXPECT_EQ(ConfigFile(), DataDir() + QStringLiteral("Config.dat"));
    EXPECT_EQ(WebCacheDir(), DataDir() + QStringLiteral("internetcache/"));
}

TEST_F(PathsTest, DataHomeDefaultsUnderHome) {
    qunsetenv("XDG_DATA_HOME");
    InitDataPaths();
    EXPECT_EQ(DataDir(), home_.home() + QStringLiteral(".local/share/Zarvelo/"));
}

TEST(Paths, CachePathsFollowTempRoot) {
    SetCachePaths(QStringLiteral("/var/tmp/Zarvelo/"));
    EXPECT_EQ(PicCacheDir(), QStringLiteral("/var/tmp/Zarvelo/wpcache/"));
    EXPECT_EQ(ThumbDir(), QStringLiteral("/var/tmp/Zarvelo/wpcache/wpthumb/"));
    EXPECT_EQ(WallpaperFile(), QStringLiteral("/var/tmp/Zarvelo/wpcache/wallpaper.jpg"));
}

TEST(Paths, ProgramPathsFromProgramFile) {
    InitProgramPaths(QStringLiteral("  /opt/zv/bin/zarvelo-viewer "));
    EXPECT_EQ(AppDir(), QStringLiteral("/opt/zv/bin/"));
    EXPECT_EQ(SkinDir(), QStringLiteral("/opt/zv/bin/Skin/Default/"));
}

} // namespace
} // namespace zarvelo
