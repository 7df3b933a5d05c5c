/*
 * Writes a file by staging it. open creates a fresh name beside the target exclusively, device()
 * takes the bytes, and commit flushes, syncs and renames the file over the target. The destructor
 * removes the temporary file unless commit succeeded, so a failure at any step leaves the target
 * as it was. IsStagedFileName matches the names open produces.
 */
#include "platform/stagedfile.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {

// Sixteen name collisions in a row end open with an error instead of looping.
constexpr int kNameAttempts = 16;

QString RandomSuffix() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        // sizeof counts the terminating NUL, hence the minus one: 62 characters, indices 0 to 61.
        suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    }
    return suffix;
}

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

StagedFile::StagedFile(QString target) : target_(std::move(target)) {}

StagedFile::~StagedFile() {
    if (file_.isOpen()) {
        file_.close();
    }
    if (!committed_ && !temp_.isEmpty()) {
        QFile::remove(temp_);
    }
}

bool StagedFile::open() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString name = target_ + QStringLiteral(".zvpart-") + RandomSuffix();
        // Exclusive and without following a link: the name is new or the
        // attempt fails.
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                // Only a name that already exists is retried with a new suffix; any other error
                // ends open.
                continue;
            }
            error_ = ErrnoText();
            return false;
        }
        // temp_ is set before the descriptor is wrapped, so the destructor removes the file even
        // when QFile cannot take it.
        temp_ = name;
        if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            error_ = file_.errorString();
            return false; // the destructor removes it
        }
        return true;
    }
    error_ = QStringLiteral("no free temporary name");
    return false;
}

bool StagedFile::commit() {
    if (!file_.isOpen()) {
        return false;
    }
    // QFile remembers a failed write; flush reports the bytes still buffered.
    if (file_.error() != QFileDevice::NoError || !file_.flush()) {
        error_ = file_.errorString();
        return false;
    }
    // The data reaches the disk before the rename exposes it under the target's name.
    if (::fdatasync(file_.handle()) != 0) {
        error_ = ErrnoText();
        return false;
    }
    file_.close();
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        error_ = ErrnoText();
        return false;
    }
    committed_ = true;
    return true;
}

bool IsStagedFileName(const QString& name) {
    // The six characters match what RandomSuffix produces.
    static const QRegularExpression staged(QStringLiteral("^.+\\.zvpart-[A-Za-z0-9]{6}$"));
    return staged.match(name).hasMatch();
}

} // namespace zarvelo::platform
