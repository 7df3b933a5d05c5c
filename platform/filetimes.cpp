/*
 * Reads and writes two file times through POSIX calls. The modification time uses stat and
 * utimensat. The document time is kept as decimal milliseconds in an extended attribute and can be
 * set by path or by descriptor. Reading the document time falls back to statx's birth time only
 * when the filesystem refuses user attributes.
 */
#include "platform/filetimes.h"

#include <QFile>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace zarvelo::platform {

namespace {

constexpr const char* kDocTimeAttr = "user.zarvelo.doctime";

QDateTime FromTimespec(qint64 sec, qint64 nsec) {
    // Precision below a millisecond is dropped: 5 s and 1999999 ns give 5001 ms.
    return QDateTime::fromMSecsSinceEpoch(sec * 1000 + nsec / 1'000'000, Qt::UTC);
}

std::string DocTimeText(const QDateTime& time) {
    return std::to_string(time.toMSecsSinceEpoch());
}

std::optional<QDateTime> BirthTime(const QByteArray& file) {
    struct statx sx {};
    if (statx(AT_FDCWD, file.constData(), 0, STATX_BTIME, &sx) != 0 ||
        (sx.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return FromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
}

} // namespace

std::optional<QDateTime> FileLastWriteTime(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return FromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool SetFileLastWriteTime(const QString& path, const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // access time unchanged
    times[1].tv_sec = static_cast<time_t>(ms / 1000);
    times[1].tv_nsec = static_cast<long>((ms % 1000) * 1'000'000);
    // Division truncates toward zero, so times before 1970 leave a negative remainder, and
    // borrowing one second corrects it: -1500 ms gives -1 s and -500000000 ns, then -2 s and
    // 500000000 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1'000'000'000;
    }
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

std::optional<QDateTime> FileDocumentTime(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    // This is room enough for any qint64 in decimal; a longer attribute makes getxattr fail with
    // ERANGE, which reads as nullopt.
    char buf[32];
    const ssize_t n = getxattr(file.constData(), kDocTimeAttr, buf, sizeof buf);
    if (n < 0) {
        // No user attributes on this filesystem: the birth time stands in.
        return errno == ENOTSUP ? BirthTime(file) : std::nullopt;
    }
    qint64 ms = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, ms);
    if (ec != std::errc() || end != buf + n) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

bool SetFileDocumentTime(const QString& path, const QDateTime& time) {
    const std::string text = DocTimeText(time);
    return setxattr(QFile::encodeName(path).constData(), kDocTimeAttr, text.data(), text.size(),
                    0) == 0;
}

bool SetFileDocumentTime(int fd, const QDateTime& time) {
    const std::string text = DocTimeText(time);
    return fsetxattr(fd, kDocTimeAttr, text.data(), text.size(), 0) == 0;
}

} // namespace zarvelo::platform
