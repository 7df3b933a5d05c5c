#include "platform/ownfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(QDir::cleanPath(path));
}

} // namespace

FolderCheck CheckOwnFolder(const QString& path, FolderRights rights) {
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0) {
        return errno == ENOENT ? FolderCheck::Missing : FolderCheck::Unreadable;
    }
    if (!S_ISDIR(st.st_mode)) {
        return FolderCheck::NotAFolder;
    }
    if (st.st_uid != ::geteuid()) {
        return FolderCheck::OtherOwner;
    }
    const mode_t mode = st.st_mode & 07777;
    bool open = false;
    switch (rights) {
    case FolderRights::NoOtherWriters:
        open = (mode & 022) != 0;
        break;
    case FolderRights::NoOthers:
        open = (mode & 077) != 0;
        break;
    case FolderRights::Exactly0700:
        open = mode != 0700;
        break;
    }
    return open ? FolderCheck::OpenToOthers : FolderCheck::Own;
}

FolderCheck MakeOwnFolder(const QString& path, FolderRights rights) {
    if (::mkdir(Native(path).constData(), 0700) != 0 && errno != EEXIST) {
        return errno == ENOENT ? FolderCheck::Missing : FolderCheck::Unreadable;
    }
    return CheckOwnFolder(path, rights);
}

QString FolderCheckText(FolderCheck check) {
    switch (check) {
    case FolderCheck::Own:
        return QStringLiteral("is a folder of this user");
    case FolderCheck::Missing:
        return QStringLiteral("is missing");
    case FolderCheck::NotAFolder:
        return QStringLiteral("is a link or not a folder");
    case FolderCheck::OtherOwner:
        return QStringLiteral("belongs to another user");
    case FolderCheck::OpenToOthers:
        return QStringLiteral("is open to other users");
    case FolderCheck::Unreadable:
        break;
    }
    return QStringLiteral("cannot be examined");
}

} // namespace zarvelo::platform
