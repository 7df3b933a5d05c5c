// The INI text model under outside bytes: the text comes back byte for byte,
// a snapshot answers what the file reader answers, and a write either is
// refused or reads back as written while every other key keeps its value.
//
// Input: one byte of choices, the file's bytes, then the section, key and
// value of a write, separated by 0x01.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "platform/inifile.h"
#include "platform/iniparse.h"
#include "platform/inisnapshot.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <utility>

namespace {

using namespace zarvelo::platform;

// Every value the file reader answers, by section and key as listed.
using Values = std::map<std::pair<QString, QString>, std::optional<QString>>;

Values AllValues(const IniFile& file) {
    Values out;
    for (const QString& section : file.sections()) {
        for (const QString& key : file.keys(section)) {
            out.emplace(std::pair{section, key}, file.value(section, key));
        }
    }
    return out;
}

QString OneLine(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .trimmed();
}

const QString& FilePath() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zarvelo::fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    const QByteArray bytes = in.piece();

    // The text model keeps every byte, also bytes that are not UTF-8.
    const ini::Parsed parsed = ini::Parse(bytes);
    FUZZ_CHECK(ini::Serialise(parsed) == bytes);
    FUZZ_CHECK(parsed.text.size() == parsed.lines.size());
    (void)ini::ParseInteger(parsed.text.value(0));

    if ((choices & 1) == 0) {
        return 0;
    }
    const QString& path = FilePath();
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }
    IniFile file(path);

    // A snapshot answers exactly what the reader answers.
    const IniSnapshot snapshot(path);
    FUZZ_CHECK(snapshot.sections() == file.sections());
    const Values before = AllValues(file);
    for (const auto& [name, value] : before) {
        FUZZ_CHECK(snapshot.sectionExists(name.first));
        FUZZ_CHECK(snapshot.value(name.first, name.second) == value);
    }

    // A write: refused, or read back as written with everything else kept.
    const QString section = QString::fromUtf8(in.piece());
    const QString key = QString::fromUtf8(in.piece());
    const QString value = QString::fromUtf8(in.rest());
    if (!file.writeString(section, key, value)) {
        FUZZ_CHECK(ini::ReadAll(path) == bytes);
        return 0;
    }
    FUZZ_CHECK(file.value(section, key) == OneLine(value));
    const Values after = AllValues(file);
    for (const auto& [name, old] : before) {
        if (ini::Same(name.first, section.trimmed()) && ini::Same(name.second, key.trimmed())) {
            continue;
        }
        FUZZ_CHECK(file.value(name.first, name.second) == old);
    }
    FUZZ_CHECK(after.size() >= before.size());
    return 0;
}
