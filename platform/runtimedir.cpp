#include "platform/runtimedir.h"

#include "platform/debuglog.h"
#include "platform/ownfolder.h"

#include <QDir>

#include <unistd.h>

namespace zarvelo::platform {

bool EnsurePrivateFolder(const QString& path) {
    return MakeOwnFolder(path, FolderRights::Exactly0700) == FolderCheck::Own;
}

QString RuntimeDir() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) &&
        CheckOwnFolder(xdg, FolderRights::NoOthers) == FolderCheck::Own) {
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
