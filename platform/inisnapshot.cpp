#include "platform/inisnapshot.h"

#include <QFile>

#include <limits>

namespace zarvelo::platform {

IniSnapshot::IniSnapshot(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Keys* current = nullptr; // keys of the section being read; nullptr when ignored
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView t = raw.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
            sections_.append(name);
            const QString folded = name.toCaseFolded();
            // A repeated section name: the first one answers, as in IniFile.
            current = keys_.contains(folded) ? nullptr : &keys_[folded];
            continue;
        }
        if (current == nullptr || t.isEmpty() || t.startsWith(QLatin1Char(';'))) {
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            continue;
        }
        current->append({t.left(eq).trimmed().toString(), t.mid(eq + 1).trimmed().toString()});
    }
}

bool IniSnapshot::sectionExists(const QString& section) const {
    return keys_.contains(section.toCaseFolded());
}

std::optional<QString> IniSnapshot::value(const QString& section, const QString& key) const {
    const auto it = keys_.constFind(section.toCaseFolded());
    if (it == keys_.constEnd()) {
        return std::nullopt;
    }
    for (const auto& [name, value] : *it) {
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

QString IniSnapshot::readString(const QString& section, const QString& key,
                                const QString& def) const {
    return value(section, key).value_or(def);
}

int IniSnapshot::readInteger(const QString& section, const QString& key, int def) const {
    const auto text = value(section, key);
    if (!text) {
        return def;
    }
    bool ok = false;
    qint64 v = 0;
    if (text->startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        v = text->mid(2).toLongLong(&ok, 16);
    } else if (text->startsWith(QLatin1String("-0x"), Qt::CaseInsensitive)) {
        v = -text->mid(3).toLongLong(&ok, 16);
    } else {
        v = text->toLongLong(&ok, 10);
    }
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return def;
    }
    return static_cast<int>(v);
}

} // namespace zarvelo::platform
