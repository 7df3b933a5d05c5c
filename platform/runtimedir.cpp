#include "platform/runtimedir.h"

#include "platform/debuglog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {

// A real folder owned by us with no rights for group and others.
bool IsPrivate(const QByteArray& path, bool requireExact0700) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    const mode_t mode = st.st_mode & 07777;
    return requireExact0700 ? mode == 0700 : (mode & 077) == 0;
}

} // namespace

bool EnsurePrivateFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsPrivate(p, true);
}

QString RuntimeDir() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && IsPrivate(QFile::encodeName(xdg), false)) {
        const QString dir = QDir::cleanPath(xdg) + QStringLiteral("/zarvelo");
        if (EnsurePrivateFolder(dir)) {
            return dir + QLatin1Char('/');
        }
        DebugLog(QStringLiteral("runtime folder %1 refused (owner or mode)").arg(dir));
    } else {
        DebugLog(QStringLiteral("XDG_RUNTIME_DIR unset or not private; using a folder in /tmp"));
    }
    const QString fallback = QStringLiteral("/tmp/zarvelo-%1").arg(::geteuid());
    if (EnsurePrivateFolder(fallback)) {
        return fallback + QLatin1Char('/');
    }
    DebugLog(QStringLiteral("runtime folder %1 refused (owner or mode)").arg(fallback));
    return {};
}

} // namespace zarvelo::platform
