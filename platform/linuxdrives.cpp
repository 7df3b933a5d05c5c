// The Linux DriveList: /proc/self/mountinfo, /sys/dev/block, statvfs.
#include "platform/drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/statvfs.h>

namespace zarvelo::platform {

namespace {

const QSet<QString>& NetworkTypes() {
    static const QSet<QString> types{QStringLiteral("nfs"),        QStringLiteral("nfs4"),
                                     QStringLiteral("cifs"),       QStringLiteral("smb3"),
                                     QStringLiteral("smbfs"),      QStringLiteral("ncpfs"),
                                     QStringLiteral("fuse.sshfs"), QStringLiteral("sshfs"),
                                     QStringLiteral("9p"),         QStringLiteral("ceph"),
                                     QStringLiteral("glusterfs"),  QStringLiteral("fuse.glusterfs"),
                                     QStringLiteral("davfs"),      QStringLiteral("fuse.davfs"),
                                     QStringLiteral("afs"),        QStringLiteral("fuse.rclone"),
                                     QStringLiteral("lustre")};
    return types;
}

bool IsOptical(const QString& type) {
    return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

// Mount points write space, tab, newline and backslash as octal escapes.
QString Unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

QString WithSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

struct Mount {
    QString root;
    QString device;
    QString type;
    QString source;
};

QList<Mount> ParseMounts(const QByteArray& text) {
    QList<Mount> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 5 || dash < 6 || dash + 2 >= f.size()) {
            continue;
        }
        mounts.append({WithSlash(Unescape(f[4])), QString::fromLatin1(f[2]),
                       QString::fromLatin1(f[dash + 1]), Unescape(f[dash + 2])});
    }
    return mounts;
}

// device is "major:minor" or, for filesystems that show an anonymous device
// number (btrfs), the device file.
bool RemovableFromSys(const QString& device) {
    const QString sys = device.startsWith(QLatin1Char('/'))
                            ? QStringLiteral("/sys/class/block/") +
                                  QFileInfo(QFileInfo(device).canonicalFilePath()).fileName()
                            : QStringLiteral("/sys/dev/block/") + device;
    // A partition's own folder has a "partition" file; its disk is the parent.
    const QString dev = QFileInfo(sys).canonicalFilePath();
    if (dev.isEmpty()) {
        return false;
    }
    QString disk = dev;
    if (QFileInfo::exists(dev + QStringLiteral("/partition"))) {
        disk = QFileInfo(dev).absolutePath();
    }
    QFile f(disk + QStringLiteral("/removable"));
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

QString CacheHome() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.cache");
    }
    return WithSlash(QDir::cleanPath(base));
}

class LinuxDriveList final : public DriveList {
public:
    QList<DriveEntry> drives() const override {
        return ParseMountInfo(MountInfo(), RemovableFromSys);
    }

    QString systemDrive() const override {
        // The deepest existing folder on the way to the cache home.
        QString path = QDir::cleanPath(CacheHome());
        while (!QFileInfo(path).isDir() && path != QLatin1String("/")) {
            path = QFileInfo(path).absolutePath();
        }
        const QString canonical = WithSlash(QFileInfo(path).canonicalFilePath());
        // The last mount whose point holds it is the one in effect.
        const QList<Mount> mounts = ParseMounts(MountInfo());
        QString device;
        QString root = QStringLiteral("/");
        qsizetype best = -1;
        for (const Mount& m : mounts) {
            if (canonical.startsWith(m.root) && m.root.size() >= best) {
                best = m.root.size();
                root = m.root;
                device = m.device;
            }
        }
        for (const DriveEntry& d : drives()) {
            if (d.device == device) {
                return d.root;
            }
        }
        return root;
    }

    QString systemCacheHome() const override { return CacheHome(); }

    qint64 freeBytes(const QString& root) const override {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(root).constData(), &st) != 0) {
            return -1;
        }
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

    bool folderExists(const QString& path) const override { return QFileInfo(path).isDir(); }

    bool createAndRemoveFolder(const QString& path) const override {
        return QDir().mkpath(path) && QDir().rmdir(path);
    }

private:
    static QByteArray MountInfo() {
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

QList<DriveEntry> ParseMountInfo(const QByteArray& text,
                                 const std::function<bool(const QString&)>& isRemovable) {
    QList<DriveEntry> out;
    QSet<QString> seen;
    for (const Mount& m : ParseMounts(text)) {
        if (seen.contains(m.device)) {
            continue;
        }
        seen.insert(m.device);
        DriveType type = DriveType::Other;
        if (NetworkTypes().contains(m.type) || m.source.startsWith(QLatin1String("//"))) {
            type = DriveType::Network;
        } else if (IsOptical(m.type)) {
            type = DriveType::Optical;
        } else if (m.source.startsWith(QLatin1String("/dev/"))) {
            const bool anonymous = m.device.startsWith(QLatin1String("0:"));
            type = isRemovable(anonymous ? m.source : m.device) ? DriveType::Removable
                                                                : DriveType::Fixed;
        } else if (m.type == QLatin1String("zfs")) {
            type = DriveType::Fixed;
        }
        out.append({m.root, type, m.device});
    }
    return out;
}

std::unique_ptr<DriveList> CreateSystemDriveList() {
    return std::make_unique<LinuxDriveList>();
}

} // namespace zarvelo::platform
