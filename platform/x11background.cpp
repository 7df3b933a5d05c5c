#include "platform/x11background.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QDir>
#include <QFile>

namespace zarvelo::platform {

QString X11Background::PictureInFehbg(const QString& script) {
    // feh writes one shell command line, the path as one shell word:
    //   feh --no-fehbg --bg-scale '/path/it'"'"'s.jpg'
    // (feh 3.9 closes the single quotes around a quote, puts it in double
    // quotes and opens them again; a '\'' form is read as well). The word is
    // read as the shell reads it: single quotes literal, double quotes with
    // backslash escapes of \ " $ ` and newline, a backslash outside quotes
    // escaping the next character.
    const qsizetype at = script.indexOf(QLatin1String(" --bg-"));
    if (at < 0) {
        return QString();
    }
    const qsizetype space = script.indexOf(QLatin1Char(' '), at + 1);
    if (space < 0) {
        return QString();
    }
    const QString rest = script.mid(space + 1).trimmed();
    QString out;
    enum class Quote { None, Single, Double } quote = Quote::None;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        switch (quote) {
        case Quote::Single:
            if (c == QLatin1Char('\'')) {
                quote = Quote::None;
            } else {
                out += c;
            }
            break;
        case Quote::Double:
            if (c == QLatin1Char('"')) {
                quote = Quote::None;
            } else if (c == QLatin1Char('\\') && i + 1 < rest.size() &&
                       QStringLiteral("\\\"$`\n").contains(rest[i + 1])) {
                out += rest[++i];
            } else {
                out += c;
            }
            break;
        case Quote::None:
            if (c == QLatin1Char('\'')) {
                quote = Quote::Single;
            } else if (c == QLatin1Char('"')) {
                quote = Quote::Double;
            } else if (c == QLatin1Char('\\') && i + 1 < rest.size()) {
                out += rest[++i];
            } else if (c.isSpace()) {
                return out;
            } else {
                out += c;
            }
            break;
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
