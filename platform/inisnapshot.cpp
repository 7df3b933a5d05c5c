#include "platform/inisnapshot.h"

#include "platform/iniparse.h"

namespace zarvelo::platform {

IniSnapshot::IniSnapshot(const QString& path) {
    const ini::Parsed parsed = ini::Parse(ini::ReadAll(path));
    Keys* current = nullptr; // keys of the section being read; nullptr when ignored
    for (const ini::Line& line : parsed.lines) {
        if (line.kind == ini::Line::Section) {
            sections_.append(line.name);
            const QString folded = line.name.toCaseFolded();
            // A repeated section name: the first one answers, as in IniFile.
            current = keys_.contains(folded) ? nullptr : &keys_[folded];
        } else if (line.kind == ini::Line::Key && current != nullptr) {
            current->append({line.name, line.value});
        }
    }
}

bool IniSnapshot::sectionExists(const QString& section) const {
    return keys_.contains(section.trimmed().toCaseFolded());
}

std::optional<QString> IniSnapshot::value(const QString& section, const QString& key) const {
    const auto it = keys_.constFind(section.trimmed().toCaseFolded());
    if (it == keys_.constEnd()) {
        return std::nullopt;
    }
    for (const auto& [name, value] : *it) {
        if (name.compare(QStringView(key).trimmed(), Qt::CaseInsensitive) == 0) {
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
    return ini::ParseInt32(*text).value_or(def);
}

} // namespace zarvelo::platform
