#include "platform/x11background.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QDir>
#include <QFile>

namespace zarvelo::platform {

QString X11Background::PictureInFehbg(const QString& script) {
    // feh writes: feh --no-fehbg --bg-scale '/path/with'\''quote.jpg'
    const qsizetype at = script.lastIndexOf(QLatin1String("--bg-"));
    if (at < 0) {
        return QString();
    }
    const QString rest = script.mid(script.indexOf(QLatin1Char(' '), at) + 1).trimmed();
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('\\') && i + 1 < rest.size()) {
            out += rest[++i];
        } else if (!quoted && c.isSpace()) {
            break;
        } else {
            out += c;
        }
    }
    return out;
}

bool X11Background::SetPicture(const QString& path) {
    if (!RunCommand(QStringLiteral("feh"), {QStringLiteral("--bg-scale"), path}).ok()) {
        return false;
    }
    const QString shown = CurrentPicture();
    if (shown != path) {
        DebugLog(QStringLiteral("X11: feh shows %1 instead of %2").arg(shown, path));
        return false;
    }
    return true;
}

QString X11Background::CurrentPicture() {
    QFile file(QDir::homePath() + QStringLiteral("/.fehbg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return PictureInFehbg(QString::fromUtf8(file.readAll()));
}

} // namespace zarvelo::platform
