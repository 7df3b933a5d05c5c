/*
 * Sets the sway background by running swaymsg with one output command and reading its JSON reply,
 * an array with one result per command.
 */
#include "platform/swaybackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zarvelo::platform {

QString SwayBackground::Command(const QString& path) {
    QString quoted = path;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("output * bg \"%1\" stretch").arg(quoted);
}

bool SwayBackground::SetPicture(const QString& path) {
    const auto r = RunCommand(QStringLiteral("swaymsg"), {Command(path)});
    if (!r.ok()) {
        return false;
    }
    const QJsonArray replies = QJsonDocument::fromJson(r.out).array();
    // An empty or unparsable reply counts as failure, and so does any entry whose success is not
    // true.
    bool took = !replies.isEmpty();
    for (const auto& reply : replies) {
        if (!reply.toObject().value(QStringLiteral("success")).toBool()) {
            DebugLog(QStringLiteral("sway: %1")
                         .arg(reply.toObject().value(QStringLiteral("error")).toString()));
            took = false;
        }
    }
    if (!took) {
        DebugLog(QStringLiteral("sway: the outputs did not take %1").arg(path));
    }
    return took;
}

} // namespace zarvelo::platform
