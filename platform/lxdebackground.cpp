#include "platform/lxdebackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"
#include "platform/x11desktopwindow.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>
#include <thread>

namespace zarvelo::platform {

QString LxdeBackground::SettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pcmanfm/LXDE/desktop-items-0.conf");
}

std::optional<QString> LxdeBackground::SettingsValue(const QString& text, const QString& group,
                                                     const QString& key) {
    QString current;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (current != group || eq < 0 || raw.left(eq).trimmed() != key) {
            continue;
        }
        // pcmanfm writes the value as it is, without GLib's escapes.
        return raw.mid(eq + 1).remove(QRegularExpression(QStringLiteral("^[ \\t]+")));
    }
    return std::nullopt;
}

bool LxdeBackground::SetPicture(const QString& path) {
    if (!HasDesktopWindow()) {
        DebugLog(QStringLiteral("LXDE: no pcmanfm desktop runs to show %1").arg(path));
        return false;
    }
    if (!RunCommand(QStringLiteral("pcmanfm"),
                    {QStringLiteral("--profile=LXDE"), QStringLiteral("--set-wallpaper=") + path,
                     QStringLiteral("--wallpaper-mode=stretch")},
                    5000)
             .ok()) {
        return false;
    }
    // The desktop saves what it took a moment later.
    QString shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((shown = CurrentPicture()) != path && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (shown != path) {
        DebugLog(QStringLiteral("LXDE: pcmanfm shows %1 instead of %2").arg(shown, path));
        return false;
    }
    return true;
}

QString LxdeBackground::CurrentPicture() {
    QFile file(SettingsFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return SettingsValue(QString::fromUtf8(file.readAll()), QStringLiteral("*"),
                         QStringLiteral("wallpaper"))
        .value_or(QString());
}

} // namespace zarvelo::platform
