#include "platform/paths.h"

#include "platform/debuglog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <mutex>

namespace zarvelo {

namespace {

struct PathState {
    std::mutex lock;
    QString appDir, skinDir, dataDir;
    QString tempRoot, picCacheDir, thumbDir, wallpaperFile;
};

PathState& State() {
    static PathState state;
    return state;
}

QString Get(QString PathState::*field) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    return s.*field;
}

QString DataFile(const char* name) {
    const QString dir = DataDir();
    return dir.isEmpty() ? QString() : dir + QLatin1String(name);
}

QString ExecutablePath() {
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (self.isEmpty() && QCoreApplication::instance() != nullptr) {
        self = QCoreApplication::applicationFilePath();
    }
    return self;
}

} // namespace

QString PicturesDir() {
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString WithTrailingSlash(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) {
        f.chop(1);
    }
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

QString AppDir() {
    return Get(&PathState::appDir);
}
QString SkinDir() {
    return Get(&PathState::skinDir);
}
QString DataDir() {
    return Get(&PathState::dataDir);
}
QString ConfigFile() {
    return DataFile("Config.dat");
}
QString FavFile() {
    return DataFile("wwpfav.dat");
}
QString HisFile() {
    return DataFile("wwphis.dat");
}
QString LocFile() {
    return DataFile("wwploc.dat");
}
QString HeadFile() {
    return DataFile("wwphead.dat");
}
QString UsrFile() {
    return DataFile("wwpusr.dat");
}
QString WebCacheDir() {
    return DataFile("internetcache/");
}
QString ServerSkinDir() {
    return DataFile("srv_skin/");
}
QString TempRoot() {
    return Get(&PathState::tempRoot);
}
QString PicCacheDir() {
    return Get(&PathState::picCacheDir);
}
QString ThumbDir() {
    return Get(&PathState::thumbDir);
}
QString WallpaperFile() {
    return Get(&PathState::wallpaperFile);
}

void InitProgramPaths(const QString& programFile) {
    const QString file = (programFile.isEmpty() ? ExecutablePath() : programFile).trimmed();
    const QString dir = WithTrailingSlash(QFileInfo(file).absolutePath());
    const QString skinDir = dir + QStringLiteral("Skin/Default/");
    {
        auto& s = State();
        std::lock_guard guard(s.lock);
        s.appDir = dir;
        s.skinDir = skinDir;
    }
    // An installed program is started through a link elsewhere: say where
    // its files are looked for.
    platform::DebugLog(QStringLiteral("program folder %1").arg(dir));
    if (!QFileInfo(skinDir).isDir()) {
        platform::DebugLog(QStringLiteral("skin folder %1 missing").arg(skinDir));
    }
}

void InitDataPaths() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.dataDir = WithTrailingSlash(QDir::cleanPath(base)) + QStringLiteral("Zarvelo/");
}

void SetCachePaths(const QString& tempRoot) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.tempRoot = tempRoot;
    s.picCacheDir = tempRoot + QStringLiteral("wpcache/");
    s.thumbDir = s.picCacheDir + QStringLiteral("wpthumb/");
    s.wallpaperFile = s.picCacheDir + QStringLiteral("wallpaper.jpg");
}

void SetWallpaperFile(const QString& path) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.wallpaperFile = path;
}

bool IsDesktopCopyName(const QString& path) {
    const QFileInfo info(path);
    if (info.absolutePath() + QLatin1Char('/') != PicCacheDir()) {
        return false;
    }
    static const QRegularExpression copyName(QStringLiteral("^wallpaper(-1)?(\\.[A-Za-z0-9]+)?$"));
    return copyName.match(info.fileName()).hasMatch();
}

} // namespace zarvelo
