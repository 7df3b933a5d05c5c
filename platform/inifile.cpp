#include "platform/inifile.h"

#include "platform/debuglog.h"
#include "platform/iniparse.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarvelo::platform {

using namespace ini;

namespace {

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

// Replaces the file with bytes through "<file>.new": written whole, synced,
// then renamed over the file. Writers hold the write lock, so one fixed name
// serves them all, and a writer killed half-way leaves that one file behind,
// which the next write takes over (a random name would leave one more stray
// file after every kill). A symbolic link is followed; the file keeps its
// permissions.
bool Replace(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QString temp = target + QStringLiteral(".new");
    const auto fail = [&](const QString& why) {
        DebugLog(QStringLiteral("ini: cannot write %1: %2").arg(path, why));
        QFile::remove(temp);
        return false;
    };
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(out.errorString());
    }
    if (QFileInfo::exists(target) && !out.setPermissions(QFile::permissions(target))) {
        return fail(out.errorString());
    }
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        return fail(out.errorString());
    }
    if (::fsync(out.handle()) != 0) {
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    out.close();
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return true;
}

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
    return Replace(path, after);
}

// Why a section or key name cannot be written so that it reads back as
// itself, or nullptr when it can. Names arrive trimmed.
const char* UnstorableName(const QString& section, const QString& key) {
    const auto hasLineBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (hasLineBreak(section) || hasLineBreak(key)) {
        return "line break in a name";
    }
    if (section.contains(QLatin1Char(']'))) {
        return "']' in the section name";
    }
    if (key.isEmpty()) {
        return "empty key";
    }
    if (key.contains(QLatin1Char('='))) {
        return "'=' in the key";
    }
    if (key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';'))) {
        return "key would read as a section header or a comment";
    }
    return nullptr;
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
    return ParseInt32(*text).value_or(def);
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
    const QString key = keyName.trimmed();
    const QString section = sectionName.trimmed();
    if (const char* why = UnstorableName(section, key)) {
        DebugLog(QStringLiteral("ini: write to %1 refused: %2 ([%3] %4)")
                     .arg(path_, QLatin1String(why), section, key));
        return false;
    }
    // A line break in the value would add lines of its own to the file.
    const QString v = QString(value)
                          .replace(QLatin1Char('\r'), QLatin1Char(' '))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                          .trimmed();
    return Rewrite(path_, [&](Parsed& p) {
        qsizetype s = FindSection(p, section);
        if (s < 0) {
            p.text.append(QLatin1Char('[') + section + QLatin1Char(']'));
            p.lines.append({Line::Section, section, {}, {}, {}});
            p.text.append(key + QLatin1Char('=') + v);
            p.lines.append({Line::Key, key, v, {}, {}});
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
        p.lines.insert(at, {Line::Key, key, v, {}, {}});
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
