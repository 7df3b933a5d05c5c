#include "platform/swaybgbackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/runtimedir.h"
#include "platform/screencopyname.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {
const QString kSwaybg = QStringLiteral("swaybg");
const QString kWbg = QStringLiteral("wbg");

QByteArray ProcFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The start time (clock ticks after boot, field 22 of /proc/<pid>/stat) of a
// live process; nothing for a zombie or a pid without a process.
std::optional<quint64> StartTimeOf(qint64 pid) {
    // The fields after the name in parentheses, which may itself hold ") ":
    // the state (field 3) first, the start time 19 fields later.
    const QByteArray stat = ProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(") ");
    if (close < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    bool ok = false;
    const quint64 start = fields.size() > 19 ? fields[19].toULongLong(&ok) : 0;
    if (!ok || fields[0] == "Z") {
        return std::nullopt;
    }
    return start;
}

bool Alive(qint64 pid) {
    return StartTimeOf(pid).has_value();
}

// Whether the client still runs as recorded: a live process of the recorded
// program, started at the recorded time, with the picture among its
// arguments.
bool RunsAs(const SwaybgBackground::Client& client) {
    if (client.pid <= 1) {
        return false;
    }
    // comm holds at most 15 bytes of the program's name.
    const QByteArray comm = ProcFile(client.pid, "comm").trimmed();
    if (comm.isEmpty() || comm != client.program.toUtf8().left(15) ||
        StartTimeOf(client.pid) != client.startTime) {
        return false;
    }
    const QList<QByteArray> args = ProcFile(client.pid, "cmdline").split('\0');
    return args.contains(client.picture.toUtf8());
}

// Ends the client when it still runs as recorded. The process is held by a
// pidfd before it is checked, so the signal reaches the process checked even
// when the pid is reused meanwhile.
void EndClient(const SwaybgBackground::Client& client) {
    // Through syscall(): glibc 2.36's <sys/pidfd.h> declares no C linkage.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(client.pid), 0));
    if (fd < 0) {
        // A kernel before 5.3: the check and the signal by pid.
        if (errno == ENOSYS && RunsAs(client)) {
            ::kill(static_cast<pid_t>(client.pid), SIGTERM);
        }
        return;
    }
    if (RunsAs(client)) {
        ::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0);
    }
    ::close(fd);
}
} // namespace

SwaybgBackground::SwaybgBackground(QString recordFile, int settleMs)
    : recordFile_(std::move(recordFile)), settleMs_(settleMs) {}

QString SwaybgBackground::RecordFile() const {
    if (!recordFile_.isEmpty()) {
        return recordFile_;
    }
    const QString dir = RuntimeDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("background-client");
}

std::optional<QStringList>
SwaybgBackground::ClientCommand(const std::vector<MonitorPicture>& pictures) {
    if (pictures.empty()) {
        return std::nullopt;
    }
    if (HaveCommand(kSwaybg)) {
        QStringList command{kSwaybg};
        const auto add = [&command](const QString& output, const QString& path) {
            command << QStringLiteral("-o") << output << QStringLiteral("-i") << path
                    << QStringLiteral("-m") << QStringLiteral("stretch");
        };
        add(QStringLiteral("*"), pictures.front().path);
        for (const MonitorPicture& picture : pictures) {
            if (!picture.monitor.isEmpty()) {
                add(picture.monitor, picture.path);
            }
        }
        return command;
    }
    if (HaveCommand(kWbg)) {
        return QStringList{kWbg, pictures.front().path};
    }
    return std::nullopt;
}

MonitorLayout SwaybgBackground::Layout() const {
    return HaveCommand(kSwaybg) ? MonitorLayout::PerMonitor : MonitorLayout::OnePicture;
}

std::optional<SwaybgBackground::Client> SwaybgBackground::RecordedClient() const {
    QFile file(RecordFile());
    if (RecordFile().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A record is a few hundred bytes; anything longer is none of ours.
    const QJsonObject record = QJsonDocument::fromJson(file.read(4096)).object();
    bool startOk = false;
    Client client{record.value(QStringLiteral("pid")).toInteger(),
                  record.value(QStringLiteral("start")).toString().toULongLong(&startOk),
                  record.value(QStringLiteral("program")).toString(),
                  record.value(QStringLiteral("picture")).toString()};
    if (!startOk || (client.program != kSwaybg && client.program != kWbg) ||
        !IsDesktopCopyName(client.picture) || !RunsAs(client)) {
        return std::nullopt;
    }
    return client;
}

bool SwaybgBackground::SetPicture(const QString& path) {
    return SetMonitorPictures({MonitorPicture{QString(), path, QPoint()}});
}

bool SwaybgBackground::SetMonitorPictures(const std::vector<MonitorPicture>& pictures) {
    if (pictures.empty()) {
        return false;
    }
    const QString path = pictures.front().path;
    if (!IsDesktopCopyName(path)) {
        DebugLog(QStringLiteral("background client: %1 is not the desktop copy").arg(path));
        return false;
    }
    for (const MonitorPicture& picture : pictures) {
        if (picture.path != path && !IsScreenCopyName(picture.path)) {
            DebugLog(
                QStringLiteral("background client: %1 is not a screen's copy").arg(picture.path));
            return false;
        }
    }
    const auto command = ClientCommand(pictures);
    if (!command) {
        DebugLog(QStringLiteral("background client: neither swaybg nor wbg is installed"));
        return false;
    }
    const QString record = RecordFile();
    if (record.isEmpty()) {
        DebugLog(QStringLiteral("background client: no runtime folder to record it in"));
        return false;
    }
    const std::optional<Client> previous = RecordedClient();

    // Detached: the client lives on in a session of its own when the viewer
    // ends. Its output goes nowhere.
    QProcess process;
    process.setProgram(QStandardPaths::findExecutable(command->first()));
    process.setArguments(command->mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) {
        DebugLog(QStringLiteral("background client: cannot start %1").arg(command->join(' ')));
        return false;
    }
    // A client that cannot reach the compositor (or cannot run at all) ends
    // at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs_);
    while (Alive(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::optional<quint64> start = StartTimeOf(pid);
    if (!start) {
        DebugLog(QStringLiteral("background client ended at once: %1").arg(command->join(' ')));
        return false;
    }
    const Client started{pid, *start, command->first(), path};

    QSaveFile out(record);
    // The start time as text: JSON numbers are doubles.
    const QJsonObject entry{{QStringLiteral("pid"), pid},
                            {QStringLiteral("start"), QString::number(*start)},
                            {QStringLiteral("program"), started.program},
                            {QStringLiteral("picture"), path}};
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(entry).toJson(QJsonDocument::Compact)) < 0 || !out.commit()) {
        // Untracked, it could never be replaced: ended again, and the
        // previous client stays.
        DebugLog(QStringLiteral("background client: cannot record it in %1").arg(record));
        EndClient(started);
        return false;
    }
    if (previous && previous->pid != pid) {
        EndClient(*previous);
    }
    return true;
}

QString SwaybgBackground::CurrentPicture() {
    const auto client = RecordedClient();
    return client ? client->picture : QString();
}

} // namespace zarvelo::platform
