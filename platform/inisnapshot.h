#pragma once

// One reading of a whole INI file, for operations that read many values at
// once (a local list of a few hundred records). It answers exactly what the
// readers of IniFile (platform/inifile.h) would answer for the file as it was
// when the snapshot was taken: sections and keys match without regard to
// case, the first match wins, values are trimmed, integers are decimal or
// "0x" + hexadecimal. It writes nothing and is not kept between operations.
//
// Thread contract: immutable after construction; any thread.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zarvelo::platform {

class IniSnapshot {
public:
    // A missing or unreadable file reads as a file without sections.
    explicit IniSnapshot(const QString& path);

    [[nodiscard]] QStringList sections() const { return sections_; }
    [[nodiscard]] bool sectionExists(const QString& section) const;
    [[nodiscard]] std::optional<QString> value(const QString& section, const QString& key) const;
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& def) const;
    [[nodiscard]] int readInteger(const QString& section, const QString& key, int def) const;

private:
    using Keys = QList<std::pair<QString, QString>>; // name, value in file order

    QStringList sections_;
    QHash<QString, Keys> keys_; // case-folded section name -> first section's keys
};

} // namespace zarvelo::platform
