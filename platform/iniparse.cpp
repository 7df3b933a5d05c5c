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

qsizetype FindSection(const Parsed& p, const QString& section) {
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

std::optional<int> ParseInt32(const QString& text) {
    const auto v = ParseInteger(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

} // namespace zarvelo::platform::ini
