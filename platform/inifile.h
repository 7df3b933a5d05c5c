#pragma once

// INI files with the semantics of the classic private-profile functions:
// sections and keys match without regard to case (names trimmed, as they
// are stored), the first match wins, values are trimmed, a new section is
// appended at the end of the file and a new key at the end of its section. One value is read or written per call
// and nothing is cached: every call reads the file as it is now. Files are
// UTF-8 without a byte-order mark (a UTF-8 BOM is accepted on reading).
//
// A write holds an exclusive flock on "<file>.lock" while it reads the file,
// changes it and replaces it atomically (temporary file + rename), so two
// programs writing at once lose nothing and a reader never sees a half-written
// file. A write that cannot be done (missing folder, read-only file or folder)
// changes nothing and answers false.
//
// Thread contract: an IniFile holds only the path; any number of objects on
// any threads may use the same file at once.

#include <QString>
#include <QStringList>

#include <optional>

namespace zarvelo::platform {

class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] bool exists() const;

    // The value, or nullopt when the section or key is missing.
    [[nodiscard]] std::optional<QString> value(const QString& section, const QString& key) const;
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& def) const;
    // Decimal text, or "0x" followed by hexadecimal digits; def otherwise.
    [[nodiscard]] qint64 readInt64(const QString& section, const QString& key, qint64 def) const;
    [[nodiscard]] int readInteger(const QString& section, const QString& key, int def) const;
    // Read as an integer: any integer other than 0 is true; def otherwise.
    [[nodiscard]] bool readBool(const QString& section, const QString& key, bool def) const;

    // Section names and the key names of one section, in file order.
    [[nodiscard]] QStringList sections() const;
    [[nodiscard]] QStringList keys(const QString& section) const;
    [[nodiscard]] bool sectionExists(const QString& section) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, qint64 value);
    // Written as "1" or "0".
    bool writeBool(const QString& section, const QString& key, bool value);
    // Removes one key, or a whole section with its keys. Missing ones are fine.
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

private:
    QString path_;
};

} // namespace zarvelo::platform
