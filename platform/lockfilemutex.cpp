// The Linux NamedMutex: a flock on <runtime folder>/<name>.
#include "platform/namedmutex.h"

#include "platform/debuglog.h"
#include "platform/runtimedir.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {

class LockFileMutex final : public NamedMutex {
public:
    explicit LockFileMutex(const QString& name) {
        const QString dir = RuntimeDir();
        if (dir.isEmpty()) {
            return;
        }
        const QByteArray path = QFile::encodeName(dir + name);
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            DebugLog(QStringLiteral("mutex %1: cannot open its lock file").arg(name));
            return;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            existed_ = errno == EWOULDBLOCK;
            if (!existed_) {
                DebugLog(QStringLiteral("mutex %1: cannot lock").arg(name));
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~LockFileMutex() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    LockFileMutex(const LockFileMutex&) = delete;
    LockFileMutex& operator=(const LockFileMutex&) = delete;

    [[nodiscard]] bool isNull() const override { return fd_ < 0; }
    [[nodiscard]] bool alreadyExisted() const override { return existed_; }

private:
    int fd_ = -1;
    bool existed_ = false;
};

} // namespace

std::unique_ptr<NamedMutex> CreateNamedMutex(const QString& name) {
    return std::make_unique<LockFileMutex>(name);
}

} // namespace zarvelo::platform
