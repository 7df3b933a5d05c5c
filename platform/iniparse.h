#pragma once

// The text model shared by the INI readers and writer: a file split into
// lines, each classified as a section header, a key line or anything else.
// Sections and keys match without regard to case; values are trimmed;
// integers are decimal or "0x" + hexadecimal.
//
// Thread contract: pure functions over values; any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zarvelo::platform::ini {

// One line of the file as it was read, with the parts that matter.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed
    // The line's bytes as read, without their end, and that end ("\n",
    // "\r\n" or nothing); empty for a line a writer made.
    QByteArray raw;
    QByteArray end;
};

struct Parsed {
    QStringList text; // the lines without their ends, decoded
    QList<Line> lines;
    QString eol = QStringLiteral("\n"); // the end of a line a writer adds
    bool endsWithEol = true;
    QByteArray bom; // a UTF-8 byte-order mark the file began with
};

// UTF-8 text (a byte-order mark is set apart), LF or CR LF line ends. Bytes
// that are not UTF-8 read as U+FFFD.
[[nodiscard]] Parsed Parse(const QByteArray& bytes);
// The text again. A line whose text is still what its bytes read as is
// written with those very bytes and its own end, so bytes that are not UTF-8
// (written by another program) survive a write that changes other lines.
[[nodiscard]] QByteArray Serialise(const Parsed& p);
// The whole file, or nothing when it cannot be read.
[[nodiscard]] QByteArray ReadAll(const QString& path);

[[nodiscard]] bool Same(const QString& a, const QString& b);
// Index of the first section line with this name, or -1. Names are matched
// trimmed, as they are stored.
[[nodiscard]] qsizetype FindSection(const Parsed& p, const QString& section);
// One past the last line of the section that starts at line s.
[[nodiscard]] qsizetype SectionEnd(const Parsed& p, qsizetype s);
// Index of the first key line of this name in the section at line s, or -1.
[[nodiscard]] qsizetype FindKey(const Parsed& p, qsizetype s, const QString& key);

[[nodiscard]] std::optional<qint64> ParseInteger(const QString& text);
// ParseInteger limited to the range of int.
[[nodiscard]] std::optional<int> ParseInt32(const QString& text);

} // namespace zarvelo::platform::ini
