#include "platform/swaybgbackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"
#include "platform/runtimedir.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <chrono>
#include <thread>

#include <signal.h>

namespace zarvelo::platform {

namespace {
const QString kSwaybg = QStringLiteral("swaybg");
const QString kWbg = QStringLiteral("wbg");

QByteArray ProcFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether pid is a live process (not a zombie) of program with picture among
// its arguments.
bool RunsAs(qint64 pid, const QString& program, const QString& picture) {
    if (pid <= 1) {
        return false;
    }
    // comm holds at most 15 bytes of the program's name.
    const QByteArray comm = ProcFile(pid, "comm").trimmed();
    if (comm.isEmpty() || comm != program.toUtf8().left(15)) {
        return false;
    }
    // The state follows the name in parentheses, which may itself hold ")".
    const QByteArray stat = ProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(") ");
    if (close < 0 || stat.mid(close + 2, 1) == "Z") {
        return false;
    }
    const QList<QByteArray> args = ProcFile(pid, "cmdline").split('\0');
    return args.contains(picture.toUtf8());
}

bool Alive(qint64 pid) {
    const QByteArray stat = ProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(") ");
    return close >= 0 && stat.mid(close + 2, 1) != "Z";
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

std::optional<QStringList> SwaybgBackground::ClientCommand(const QString& path) {
    if (HaveCommand(kSwaybg)) {
        return QStringList{
            kSwaybg, QStringLiteral("-o"), QStringLiteral("*"),      QStringLiteral("-i"),
            path,    QStringLiteral("-m"), QStringLiteral("stretch")};
    }
    if (HaveCommand(kWbg)) {
        return QStringList{kWbg, path};
    }
    return std::nullopt;
}

std::optional<SwaybgBackground::Client> SwaybgBackground::RecordedClient() const {
    QFile file(RecordFile());
    if (RecordFile().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    Client client{record.value(QStringLiteral("pid")).toInteger(),
                  record.value(QStringLiteral("program")).toString(),
                  record.value(QStringLiteral("picture")).toString()};
    if ((client.program != kSwaybg && client.program != kWbg) ||
        !RunsAs(client.pid, client.program, client.picture)) {
        return std::nullopt;
    }
    return client;
}

bool SwaybgBackground::SetPicture(const QString& path) {
    const auto command = ClientCommand(path);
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
    if (!Alive(pid)) {
        DebugLog(QStringLiteral("background client ended at once: %1").arg(command->join(' ')));
        return false;
    }

    QSaveFile out(record);
    const QJsonObject entry{{QStringLiteral("pid"), pid},
                            {QStringLiteral("program"), command->first()},
                            {QStringLiteral("picture"), path}};
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(entry).toJson(QJsonDocument::Compact)) < 0 || !out.commit()) {
        // Untracked, it could never be replaced: ended again, and the
        // previous client stays.
        DebugLog(QStringLiteral("background client: cannot record it in %1").arg(record));
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        return false;
    }
    if (previous && previous->pid != pid &&
        RunsAs(previous->pid, previous->program, previous->picture)) {
        ::kill(static_cast<pid_t>(previous->pid), SIGTERM);
    }
    return true;
}

QString SwaybgBackground::CurrentPicture() {
    const auto client = RecordedClient();
    return client ? client->picture : QString();
}

} // namespace zarvelo::platform
