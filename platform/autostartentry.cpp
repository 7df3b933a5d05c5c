#include "platform/autostartentry.h"

#include "platform/debuglog.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace zarvelo::platform {

namespace {

QString AutostartDir() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/autostart/");
}

// A value of a desktop entry: no line breaks, and '\\' written twice (the
// string-level escape that the Exec rules then read through).
QString EntryValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString AutostartEntryFile(const QString& name) {
    return AutostartDir() + name + QStringLiteral(".desktop");
}

bool AutostartEntryEnabled(const QString& name) {
    QFile file(AutostartEntryFile(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.startsWith(QLatin1String("Hidden"))) {
            const QString value = line.section(QLatin1Char('='), 1).trimmed();
            if (line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("Hidden") &&
                value == QLatin1String("true")) {
                return false;
            }
        }
    }
    return true;
}

QString DesktopEntryExec(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
            quoted += c;
        } else if (c == QLatin1Char('%')) {
            quoted += QStringLiteral("%%");
        } else {
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

bool WriteAutostartEntry(const QString& name, const QString& displayName, const QString& program) {
    const QString path = AutostartEntryFile(name);
    if (!QDir().mkpath(AutostartDir())) {
        DebugLog(QStringLiteral("autostart: cannot create %1").arg(AutostartDir()));
        return false;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "TryExec=%3\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(EntryValue(displayName), EntryValue(DesktopEntryExec(program)),
                                  EntryValue(program));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 ||
        !CommitSaveFile(file)) {
        DebugLog(QStringLiteral("autostart: cannot write %1").arg(path));
        return false;
    }
    return true;
}

bool RemoveAutostartEntry(const QString& name) {
    const QString path = AutostartEntryFile(name);
    if (QFile::exists(path) && !QFile::remove(path)) {
        DebugLog(QStringLiteral("autostart: cannot remove %1").arg(path));
        return false;
    }
    return true;
}

} // namespace zarvelo::platform
