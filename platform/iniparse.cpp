#include "platform/iniparse.h"

#include <QFile>

#include <limits>

namespace zarvelo::platform::ini {

// One line of the file as it was read, with the parts that matter.
namespace {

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

} // namespace

Parsed Parse(const QByteArray& bytes) {
    Parsed p;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF")) {
        p.bom = rest.first(3).toByteArray();
        rest = rest.sliced(3);
    }
    p.endsWithEol = rest.isEmpty() || rest.endsWith('\n');
    while (!rest.isEmpty()) {
        const qsizetype nl = rest.indexOf('\n');
        QByteArrayView content = nl < 0 ? rest : rest.first(nl);
        QByteArray end;
        if (nl >= 0) {
            end = content.endsWith('\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            content.chop(end.size() - 1);
        }
        rest = nl < 0 ? QByteArrayView() : rest.sliced(nl + 1);
        if (end.size() == 2) {
            p.eol = QStringLiteral("\r\n");
        }
        const QString text = QString::fromUtf8(content);
        Line line = ParseLine(text);
        line.raw = content.toByteArray();
        line.end = std::move(end);
        p.text.append(text);
        p.lines.append(std::move(line));
    }
    return p;
}

QByteArray Serialise(const Parsed& p) {
    if (p.text.isEmpty()) {
        return p.bom;
    }
    const QByteArray eol = p.eol.toUtf8();
    QByteArray out = p.bom;
    for (qsizetype i = 0; i < p.text.size(); ++i) {
        const Line& line = p.lines[i];
        const bool unchanged = !line.raw.isEmpty() && QString::fromUtf8(line.raw) == p.text[i];
        out += unchanged ? line.raw : p.text[i].toUtf8();
        if (i + 1 < p.text.size() || p.endsWithEol) {
            out += line.end.isEmpty() ? eol : line.end;
        }
    }
    return out;
}

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype FindSection(const Parsed& p, const QString& sectionName) {
    const QString section = sectionName.trimmed();
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind == Line::Section && Same(p.lines[i].name, section)) {
            return i;
        }
    }
    return -1;
}

qsizetype SectionEnd(const Parsed& p, qsizetype s) {
    qsizetype i = s + 1;
    while (i < p.lines.size() && p.lines[i].kind != Line::Section) {
        ++i;
    }
    return i;
}

qsizetype FindKey(const Parsed& p, qsizetype s, const QString& keyName) {
    const QString key = keyName.trimmed();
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

std::optional<int> ParseInt32(const QString& text) {
    const auto v = ParseInteger(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

} // namespace zarvelo::platform::ini
