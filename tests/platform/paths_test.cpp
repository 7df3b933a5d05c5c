#include "platform/paths.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// The pictures folder as the user's folder list names it (what xdg-user-dir
// answers), ~/Pictures without one.
TEST_F(PathsTest, PicturesFolderFollowsTheUsersFolderList) {
    EXPECT_EQ(PicturesDir(), home_.home() + QStringLiteral("Pictures/"));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(config));
    for (const auto& [line, expected] : std::vector<std::pair<QByteArray, QString>>{
             {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home_.home() + QStringLiteral("Bilder/")},
             {"# a comment\nXDG_PICTURES_DIR=\"/srv/pics/\"\n", QStringLiteral("/srv/pics/")},
         }) {
        QFile file(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(line);
        file.close();
        EXPECT_EQ(PicturesDir(), expected) << line.toStdString();
    }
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
