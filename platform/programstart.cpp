#include "platform/programstart.h"

#include "platform/debuglog.h"

#include <QFile>

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace zarvelo::platform {

bool StartProgram(const QString& file, const QStringList& args) {
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(file));
    for (const QString& a : args) {
        storage.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc =
        ::posix_spawn(&pid, storage.front().constData(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        DebugLog(QStringLiteral("cannot start %1: %2")
                     .arg(file, QString::fromLocal8Bit(std::strerror(rc))));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace zarvelo::platform
