/*
 * Gives each test a private home and a few small helpers for reading the system. TempHome's
 * constructor makes one owner-only subfolder per kVars entry under a QTemporaryDir. It records
 * each variable's previous value, or its absence, in saved_, then points the variable at that
 * subfolder. The destructor first ends kvex_srv processes whose environment carries this HOME,
 * then restores or unsets every saved variable. The free functions write and read files, add up
 * folder sizes, start a server program and read the address it prints, run gsettings, and read
 * this process's resident memory from /proc.
 */
#include "tests/support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/types.h>

namespace zarvelo::test {

namespace {
// Pairs an environment variable with the subfolder of the temporary root it is pointed at.
struct EnvVar {
    const char* name;
    const char* sub;
};
// The subfolder names must match the ones TempHome's accessors spell out (home(), dataHome(),
// ...), since those build their paths by name and not from this table.
constexpr EnvVar kVars[] = {
    {"HOME", "home"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

// Ends the suite's service programs that were started with this HOME: a
// viewer part that announces a change starts the service next to the test
// program when none runs, and such a service must not outlive its test (it
// would own the service window on the shared bus for the tests after it).
void EndServicesOf(const QByteArray& home) {
    // Holds only the processes that were sent SIGTERM, so the wait below covers just those.
    std::vector<pid_t> ended;
    const QDir proc(QStringLiteral("/proc"));
    // Each process has an all-digit folder in /proc; other entries such as self or sys fail the
    // number check below.
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        // comm ends in a newline, hence trimmed(). A process that ends between the listing and
        // this open fails to open and is skipped.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "kvex_srv") {
            continue;
        }
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        // environ holds NUL-separated NAME=value entries. Matching the whole entry means a HOME
        // that only begins with this path does not count, and a process whose environ cannot be
        // read is left alone.
        if (environ.open(QIODevice::ReadOnly) &&
            environ.readAll().split('\0').contains("HOME=" + home)) {
            ::kill(pid, SIGTERM);
            ended.push_back(pid);
        }
    }
    // Gone, or a zombie ("Z" after the name in stat) that its parent reaps.
    const auto running = [](pid_t pid) {
        // A missing stat file means the process is gone and already reaped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray text = stat.readAll();
        // The name in stat sits in parentheses and may itself hold ')' or spaces, so the state
        // letter is read after the last ')'; "123 (kvex_srv) Z 1 ..." gives "Z".
        return !text.mid(text.lastIndexOf(')') + 1).trimmed().startsWith('Z');
    };
    // One deadline is shared by all ended processes, so the wait lasts about 5 s at most however
    // many there are.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const pid_t pid : ended) {
        while (running(pid) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

} // namespace

TempHome::TempHome() {
    // On this early return no variable is changed and saved_ stays empty, so the destructor
    // restores nothing.
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a temporary home";
        return;
    }
    for (const auto& v : kVars) {
        const QString path = root() + QLatin1String(v.sub);
        QDir().mkpath(path);
        // Owner-only access (0700), the mode the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        // An unset variable is kept as nullopt, apart from one set to empty, so the destructor can
        // unset it again instead of leaving it empty.
        saved_.emplace_back(QByteArray(v.name), qEnvironmentVariableIsSet(v.name)
                                                    ? std::optional<QByteArray>(qgetenv(v.name))
                                                    : std::nullopt);
        qputenv(v.name, QFile::encodeName(path));
    }
}

TempHome::~TempHome() {
    if (dir_.isValid()) {
        // HOME is matched as root() + "home" with no trailing slash, the exact value the
        // constructor set.
        EndServicesOf(QFile::encodeName(root() + QLatin1String("home")));
    }
    for (const auto& [name, value] : saved_) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
}

QString TempHome::root() const {
    // QTemporaryDir::path() has no trailing slash; adding one lets callers append subfolder names
    // directly.
    return dir_.path() + QLatin1Char('/');
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    // mkpath's result is not checked; a folder that cannot be made shows up as the open below
    // failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate replaces earlier content, and a short write also counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 FolderBytes(const QString& folder, const QString& leaveOut) {
    qint64 total = 0;
    // Hidden counts dot-files, NoSymLinks keeps linked files out, and Subdirectories recurses.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // leaveOut is compared as a plain string prefix of each path, so it must be written in the
        // same form as folder followed by the subfolder.
        if (leaveOut.isEmpty() || !it.filePath().startsWith(leaveOut)) {
            total += it.fileInfo().size();
        }
    }
    return total;
}

QString StartServerProgram(QProcess& server, const QString& program, const QStringList& args) {
    server.start(program, args);
    // Waits up to 60 s for the first output. Only the first line is read, so the address must be
    // on it.
    if (!server.waitForStarted() || !server.waitForReadyRead(60000)) {
        return {};
    }
    const auto match = QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+"))
                           .match(QString::fromUtf8(server.readLine()));
    return match.hasMatch() ? match.captured(0) : QString();
}

QString Gsettings(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("gsettings"), args);
    // waitForFinished waits 30 s by default; on timeout, whatever was printed so far is returned.
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

qint64 ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // "VmRSS:    123456 kB" loses its 6-character label, is trimmed to "123456 kB", and
            // its first field gives 123456.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace zarvelo::test
