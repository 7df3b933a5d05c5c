#include "platform/cosmicbackground.h"

#include "platform/debuglog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace zarvelo::platform {

namespace {
// A RON string literal: quotes and backslashes escaped, as are control
// characters.
QString RonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

bool WriteWhole(const QString& file, const QString& text) {
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0 && out.commit();
}
} // namespace

QString CosmicBackground::ConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/cosmic/com.system76.CosmicBackground/v1/");
}

QString CosmicBackground::Entry(const QString& path) {
    return QStringLiteral("(\n    output: \"all\",\n    source: Path(%1),\n"
                          "    filter_by_theme: false,\n    rotation_frequency: 900,\n"
                          "    filter_method: Lanczos,\n    scaling_mode: Stretch,\n"
                          "    sampling_method: Alphanumeric,\n)")
        .arg(RonString(path));
}

QString CosmicBackground::SourcePath(const QString& entry) {
    static const QLatin1String open("Path(\"");
    const qsizetype at = entry.indexOf(open);
    if (at < 0) {
        return QString();
    }
    QString out;
    for (qsizetype i = at + open.size(); i < entry.size(); ++i) {
        const QChar c = entry[i];
        if (c == QLatin1Char('"')) {
            return out;
        }
        if (c == QLatin1Char('\\') && i + 1 < entry.size()) {
            const QChar next = entry[++i];
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
            } else if (next == QLatin1Char('u') && entry.mid(i + 1, 1) == QLatin1String("{")) {
                const qsizetype close = entry.indexOf(QLatin1Char('}'), i);
                out += QChar(entry.mid(i + 2, close - i - 2).toUShort(nullptr, 16));
                i = close;
            } else {
                out += next;
            }
        } else {
            out += c;
        }
    }
    return QString();
}

bool CosmicBackground::SetPicture(const QString& path) {
    const QString folder = ConfigFolder();
    if (!QDir().mkpath(folder) ||
        !WriteWhole(folder + QStringLiteral("same-on-all"), QStringLiteral("true")) ||
        !WriteWhole(folder + QStringLiteral("all"), Entry(path))) {
        DebugLog(QStringLiteral("COSMIC: cannot write the background settings in %1").arg(folder));
        return false;
    }
    const QString shown = CurrentPicture();
    if (shown != path) {
        DebugLog(QStringLiteral("COSMIC: the settings name %1 instead of %2").arg(shown, path));
        return false;
    }
    return true;
}

QString CosmicBackground::CurrentPicture() {
    QFile same(ConfigFolder() + QStringLiteral("same-on-all"));
    QFile all(ConfigFolder() + QStringLiteral("all"));
    if (!same.open(QIODevice::ReadOnly) || same.readAll().trimmed() != "true" ||
        !all.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return SourcePath(QString::fromUtf8(all.readAll()));
}

} // namespace zarvelo::platform
