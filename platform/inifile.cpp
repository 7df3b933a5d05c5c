#include "platform/inifile.h"

#include "platform/debuglog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarvelo::platform {

namespace {

// One line of the file as it was read, with the parts that matter.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed
};

struct Parsed {
    QStringList text; // the lines without their ends
    QList<Line> lines;
    QString eol = QStringLiteral("\n");
    bool endsWithEol = true;
};

Line ParseLine(const QString& raw) {
    const QString t = raw.trimmed();
    Line line;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        line.kind = Line::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) {
        return line;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        return line;
    }
    line.kind = Line::Key;
    line.name = t.left(eq).trimmed();
    line.value = t.mid(eq + 1).trimmed();
    return line;
}

Parsed Parse(const QByteArray& bytes) {
    Parsed p;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    if (text.contains(QLatin1String("\r\n"))) {
        p.eol = QStringLiteral("\r\n");
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    p.endsWithEol = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (!text.isEmpty()) {
        if (p.endsWithEol) {
            text.chop(1);
        }
        p.text = text.split(QLatin1Char('\n'));
    }
    p.lines.reserve(p.text.size());
    for (const QString& raw : std::as_const(p.text)) {
        p.lines.append(ParseLine(raw));
    }
    return p;
}

QByteArray Serialise(const Parsed& p) {
    if (p.text.isEmpty()) {
        return {};
    }
    QString out = p.text.join(p.eol);
    if (p.endsWithEol) {
        out += p.eol;
    }
    return out.toUtf8();
}

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first section line with this name, or -1.
qsizetype FindSection(const Parsed& p, const QString& section) {
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind == Line::Section && Same(p.lines[i].name, section)) {
            return i;
        }
    }
    return -1;
}

// One past the last line of the section that starts at line s.
qsizetype SectionEnd(const Parsed& p, qsizetype s) {
    qsizetype i = s + 1;
    while (i < p.lines.size() && p.lines[i].kind != Line::Section) {
        ++i;
    }
    return i;
}

qsizetype FindKey(const Parsed& p, qsizetype s, const QString& key) {
    const qsizetype end = SectionEnd(p, s);
    for (qsizetype i = s + 1; i < end; ++i) {
        if (p.lines[i].kind == Line::Key && Same(p.lines[i].name, key)) {
            return i;
        }
    }
    return -1;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<qint64> ParseInteger(const QString& text) {
    bool ok = false;
    qint64 v = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        v = text.mid(2).toLongLong(&ok, 16);
    } else if (text.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive)) {
        v = -text.mid(3).toLongLong(&ok, 16);
    } else {
        v = text.toLongLong(&ok, 10);
    }
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

// An exclusive flock on "<file>.lock" for the life of the object.
class WriteLock {
public:
    explicit WriteLock(const QString& file) {
        const QByteArray name = QFile::encodeName(file + QStringLiteral(".lock"));
        fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    [[nodiscard]] bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the file under the write lock, lets change() edit it and replaces the
// file when the text changed. change() answers false when nothing is to be done.
template <typename Change> bool Rewrite(const QString& path, Change change) {
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !(info.permissions() & QFileDevice::WriteOwner))) {
        DebugLog(QStringLiteral("ini: %1 is read-only").arg(path));
        return false;
    }
    WriteLock lock(path);
    if (!lock.held()) {
        DebugLog(QStringLiteral("ini: cannot lock %1").arg(path));
        return false;
    }
    const QByteArray before = ReadAll(path);
    Parsed p = Parse(before);
    if (!change(p)) {
        return true;
    }
    const QByteArray after = Serialise(p);
    if (after == before && info.exists()) {
        return true;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(after) != after.size() || !out.commit()) {
        DebugLog(QStringLiteral("ini: cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

} // namespace

bool IniFile::exists() const {
    return QFileInfo(path_).isFile();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Parsed p = Parse(ReadAll(path_));
    const qsizetype s = FindSection(p, section);
    if (s < 0) {
        return std::nullopt;
    }
    const qsizetype k = FindKey(p, s, key);
    if (k < 0) {
        return std::nullopt;
    }
    return p.lines[k].value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    return value(section, key).value_or(def);
}

qint64 IniFile::readInt64(const QString& section, const QString& key, qint64 def) const {
    const auto text = value(section, key);
    if (!text) {
        return def;
    }
    return ParseInteger(*text).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const auto text = value(section, key);
    if (!text) {
        return def;
    }
    const auto v = ParseInteger(*text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
        return def;
    }
    return static_cast<int>(*v);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInt64(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::sections() const {
    const Parsed p = Parse(ReadAll(path_));
    QStringList out;
    for (const Line& line : p.lines) {
        if (line.kind == Line::Section) {
            out.append(line.name);
        }
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    const Parsed p = Parse(ReadAll(path_));
    const qsizetype s = FindSection(p, section);
    QStringList out;
    if (s < 0) {
        return out;
    }
    const qsizetype end = SectionEnd(p, s);
    for (qsizetype i = s + 1; i < end; ++i) {
        if (p.lines[i].kind == Line::Key) {
            out.append(p.lines[i].name);
        }
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const {
    return FindSection(Parse(ReadAll(path_)), section) >= 0;
}

bool IniFile::writeString(const QString& sectionName, const QString& keyName,
                          const QString& value) {
    // A line break in a name or value would add lines of its own to the file.
    const auto oneLine = [](QString text) {
        return text.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '))
            .trimmed();
    };
    const QString v = oneLine(value);
    const QString key = oneLine(keyName);
    const QString section = oneLine(sectionName);
    return Rewrite(path_, [&](Parsed& p) {
        qsizetype s = FindSection(p, section);
        if (s < 0) {
            p.text.append(QLatin1Char('[') + section + QLatin1Char(']'));
            p.lines.append({Line::Section, section, {}});
            p.text.append(key + QLatin1Char('=') + v);
            p.lines.append({Line::Key, key, v});
            p.endsWithEol = true;
            return true;
        }
        const qsizetype k = FindKey(p, s, key);
        if (k >= 0) {
            if (p.lines[k].value == v) {
                return false;
            }
            p.text[k] = p.lines[k].name + QLatin1Char('=') + v;
            p.lines[k].value = v;
            return true;
        }
        // A new key goes after the last non-blank line of its section.
        qsizetype at = SectionEnd(p, s);
        while (at > s + 1 && p.text[at - 1].trimmed().isEmpty()) {
            --at;
        }
        p.text.insert(at, key + QLatin1Char('=') + v);
        p.lines.insert(at, {Line::Key, key, v});
        if (at == p.text.size() - 1) {
            p.endsWithEol = true;
        }
        return true;
    });
}

bool IniFile::writeInteger(const QString& section, const QString& key, qint64 value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    return Rewrite(path_, [&](Parsed& p) {
        const qsizetype s = FindSection(p, section);
        const qsizetype k = s < 0 ? -1 : FindKey(p, s, key);
        if (k < 0) {
            return false;
        }
        p.text.removeAt(k);
        p.lines.removeAt(k);
        return true;
    });
}

bool IniFile::eraseSection(const QString& section) {
    return Rewrite(path_, [&](Parsed& p) {
        const qsizetype s = FindSection(p, section);
        if (s < 0) {
            return false;
        }
        const qsizetype end = SectionEnd(p, s);
        p.text.remove(s, end - s);
        p.lines.remove(s, end - s);
        return true;
    });
}

} // namespace zarvelo::platform
