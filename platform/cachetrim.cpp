#include "platform/cachetrim.h"

#include "platform/stagedfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zarvelo::platform {

namespace {

// A folder emptied by a trim is removed only when nothing changed in it for
// this long before the walk: a transfer may have just made it for its file.
constexpr qint64 kEmptyFolderAgeNs = 60LL * 1'000'000'000;

struct Entry {
    QByteArray path;
    qint64 bytes = 0;
    qint64 lastUseNs = 0;
};

qint64 Ns(const struct timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 DiskBytes(const struct stat& st) {
    return qint64(st.st_blocks) * 512;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Opens a folder to list it; a link in place of a sub-folder (made after the
// walk saw a folder there) is not followed. The descriptor comes from open()
// so that the thread sanitizer sees it made before closedir() releases it
// (it does not see opendir() make one, and takes its number, used by another
// thread a moment ago, for a descriptor raced on).
std::unique_ptr<DIR, DirCloser> OpenFolder(const QByteArray& path, bool followLink) {
    const int fd = ::open(path.constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return nullptr;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
    }
    return std::unique_ptr<DIR, DirCloser>(dir);
}

// Every file (anything that is not a folder) and every folder below root,
// without following links; skipped folders are left out whole.
void Walk(const QByteArray& root, const std::vector<QByteArray>& skip, std::vector<Entry>& files,
          std::vector<Entry>& folders) {
    std::vector<QByteArray> pending{root};
    while (!pending.empty()) {
        const QByteArray dirPath = pending.back();
        pending.pop_back();
        const auto dir = OpenFolder(dirPath, /*followLink=*/dirPath == root);
        if (!dir) {
            continue;
        }
        while (const dirent* item = ::readdir(dir.get())) {
            const QByteArray name(item->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            const QByteArray path = dirPath + name;
            struct stat st {};
            if (::fstatat(::dirfd(dir.get()), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                const QByteArray sub = path + '/';
                if (std::find(skip.begin(), skip.end(), sub) != skip.end()) {
                    continue;
                }
                folders.push_back({sub, DiskBytes(st), Ns(st.st_mtim)});
                pending.push_back(sub);
            } else {
                files.push_back({path, DiskBytes(st), std::max(Ns(st.st_atim), Ns(st.st_mtim))});
            }
        }
    }
}

qint64 NowNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Ns(now);
}

} // namespace

CacheTrimResult TrimCacheFolder(const CacheTrimScope& scope, qint64 budget, qint64 target) {
    CacheTrimResult result;
    if (scope.folder.isEmpty()) {
        return result;
    }
    std::vector<QByteArray> skip;
    for (const QString& folder : scope.skipFolders) {
        skip.push_back(QFile::encodeName(folder));
    }
    std::vector<Entry> files;
    std::vector<Entry> folders;
    Walk(QFile::encodeName(scope.folder), skip, files, folders);
    for (const Entry& e : files) {
        result.bytesBefore += e.bytes;
    }
    for (const Entry& e : folders) {
        result.bytesBefore += e.bytes;
    }
    result.bytesAfter = result.bytesBefore;
    if (result.bytesBefore <= budget) {
        return result;
    }
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.lastUseNs < b.lastUseNs; });
    // The last one is the most recently used: a caller may be about to read it.
    for (size_t i = 0; i + 1 < files.size() && result.bytesAfter > target; ++i) {
        const Entry& e = files[i];
        const QString path = QFile::decodeName(e.path);
        const QString name = path.section(QLatin1Char('/'), -1);
        if (IsStagedFileName(name) || (scope.keep && scope.keep(path))) {
            continue;
        }
        if (::unlink(e.path.constData()) == 0) {
            result.bytesAfter -= e.bytes;
            ++result.removed;
        } else if (errno == ENOENT) {
            result.bytesAfter -= e.bytes; // another process took it
        }
    }
    // Deepest first, so a folder whose sub-folders went can go too; rmdir
    // refuses any folder that is not empty.
    const qint64 settled = NowNs() - kEmptyFolderAgeNs;
    std::sort(folders.begin(), folders.end(),
              [](const Entry& a, const Entry& b) { return a.path.size() > b.path.size(); });
    for (const Entry& e : folders) {
        if (e.lastUseNs < settled && ::rmdir(e.path.constData()) == 0) {
            result.bytesAfter -= e.bytes;
        }
    }
    return result;
}

void MarkFileUsed(const QString& path) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT; // the modification time keeps its meaning
    (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace zarvelo::platform
