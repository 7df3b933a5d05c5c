/*
 * Reads the wallpaper metadata installed on the machine: XML wallpaper lists, XML background
 * descriptions, and package folders described by metadata.json or metadata.desktop. Every reader
 * first goes through ReadCapped, so a missing, non-regular or oversized file yields an empty
 * result rather than an error. Paths named inside a file are resolved against that file's folder
 * by Resolve. Sized pictures are filtered by PictureSizeAllowed and ordered by LargestFirst. A
 * package's display name comes from LocalName, which works over both metadata forms.
 */
#include "tools/catalogue-server/wallpapermetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace zarvelo::server {

namespace {

using nlohmann::json;

// The file's bytes when it is a regular file within the metadata cap.
std::optional<QByteArray> ReadCapped(const QString& path) {
    // The size is checked before reading and again after. The read asks for one byte past the cap,
    // so a file that grew after the size check is still rejected.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMetadataMaxBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMetadataMaxBytes + 1);
    if (bytes.size() > kMetadataMaxBytes) {
        return std::nullopt;
    }
    return bytes;
}

// A file named in a metadata file: absolute, or relative to that file.
QString Resolve(const QString& named, const QString& metadataFile) {
    // A blank or over-long name gives an empty path, which callers treat as no file.
    const QString text = named.trimmed();
    if (text.isEmpty() || text.size() > 4096) {
        return {};
    }
    // absoluteFilePath keeps an absolute name unchanged and otherwise joins it to the metadata
    // file's folder, and cleanPath folds "..". For example, "../a.jpg" named in
    // /usr/share/x/list.xml becomes /usr/share/a.jpg.
    return QDir::cleanPath(QFileInfo(metadataFile).absoluteDir().absoluteFilePath(text));
}

void LargestFirst(std::vector<SizedPicture>& pictures) {
    // Sorts by area, descending. The sort is stable, so equal areas keep their reading order, and
    // an entry with an empty QSize has area 0 and goes last. The areas are computed in 64 bits
    // because 16384 × 16384 does not fit in an int.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const SizedPicture& a, const SizedPicture& b) {
                         return qint64(a.size.width()) * a.size.height() >
                                qint64(b.size.width()) * b.size.height();
                     });
}

// Text of a JSON string member, empty when missing or of another type.
QString JsonText(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return {};
    }
    // Each value is capped at 256 characters, like the other texts read here.
    return QString::fromStdString(it->get<std::string>()).left(256);
}

// The name in the user's language where the metadata has it: Chinese first.
QString LocalName(const std::function<QString(const QString&)>& value) {
    // Keys are tried in order, and a blank value falls through to the next key.
    for (const char* key : {"Name[zh_CN]", "Name[zh]", "Name"}) {
        const QString v = value(QString::fromLatin1(key)).trimmed();
        if (!v.isEmpty()) {
            return v;
        }
    }
    return {};
}

void ReadPackageJson(const QByteArray& bytes, WallpaperPackage& package) {
    // With exceptions turned off, invalid JSON parses to a discarded value. That value is not an
    // object, so the package is left unchanged.
    const json doc =
        json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!doc.is_object()) {
        return;
    }
    const auto plugin = doc.find("KPlugin");
    if (plugin == doc.end() || !plugin->is_object()) {
        return;
    }
    package.name = LocalName(
        [&](const QString& key) { return JsonText(*plugin, key.toLatin1().constData()); });
    const auto authors = plugin->find("Authors");
    // Only the first author is read, and only when it is an object.
    if (authors != plugin->end() && authors->is_array() && !authors->empty() &&
        authors->front().is_object()) {
        package.author = JsonText(authors->front(), "Name").trimmed();
    }
}

void ReadPackageDesktop(const QByteArray& bytes, WallpaperPackage& package) {
    QHash<QString, QString> entry;
    bool inEntry = false;
    int lines = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        // Lines are capped at ten times the entry cap, that is 10000 lines.
        if (++lines > kMetadataMaxEntries * 10) {
            break;
        }
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every section header resets inEntry, so keys are kept only while inside [Desktop
            // Entry].
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Requiring eq > 0 skips lines with no '=' and lines with an empty key. A repeated key
        // overwrites the earlier value.
        if (inEntry && eq > 0) {
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed().left(256));
        }
    }
    package.name = LocalName([&](const QString& key) { return entry.value(key); });
    package.author = entry.value(QStringLiteral("X-KDE-PluginInfo-Author"));
}

} // namespace

bool PictureSizeAllowed(QSize size) {
    // isEmpty also rejects zero and negative sides, including the -1 × -1 of a default QSize. The
    // area is checked in 64 bits: 16384 × 16384 = 268,435,456 passes the side check but exceeds
    // the 200,000,000 cap.
    return !size.isEmpty() && size.width() <= kPictureMaxSide && size.height() <= kPictureMaxSide &&
           qint64(size.width()) * size.height() <= kPictureMaxPixels;
}

bool IsPictureName(const QString& fileName) {
    static const QStringList kSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("png"), QStringLiteral("bmp"),
                                       QStringLiteral("gif"), QStringLiteral("webp"),
                                       QStringLiteral("svg"), QStringLiteral("svgz")};
    // The suffix after the last dot is lowercased, so "A.JPG" matches.
    return kSuffixes.contains(QFileInfo(fileName).suffix().toLower());
}

bool IsVectorName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("svg") || suffix == QLatin1String("svgz");
}

std::vector<ListedWallpaper> ReadWallpaperList(const QString& path) {
    std::vector<ListedWallpaper> out;
    const auto bytes = ReadCapped(path);
    if (!bytes) {
        return out;
    }
    QXmlStreamReader xml(*bytes);
    ListedWallpaper current;
    bool inWallpaper = false;
    bool deleted = false;
    // The loop also stops on an XML error, because atEnd is then true.
    while (!xml.atEnd() && int(out.size()) < kMetadataMaxEntries) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("wallpaper")) {
                inWallpaper = true;
                // current is reset at each wallpaper start, so fields from a previous entry never
                // carry over.
                deleted = xml.attributes().value(QLatin1String("deleted")) == QLatin1String("true");
                current = {};
            } else if (inWallpaper && name == QLatin1String("name")) {
                current.name = xml.readElementText().trimmed().left(256);
            } else if (inWallpaper && name == QLatin1String("filename")) {
                current.file = Resolve(xml.readElementText(), path);
            } else if (inWallpaper && name == QLatin1String("filename-dark")) {
                current.darkFile = Resolve(xml.readElementText(), path);
            } else if (inWallpaper && name == QLatin1String("artist")) {
                current.artist = xml.readElementText().trimmed().left(256);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("wallpaper")) {
            inWallpaper = false;
            // An entry is added at its end tag. It needs a file, but its name may be empty.
            if (!deleted && !current.file.isEmpty()) {
                out.push_back(current);
            }
        }
    }
    return out;
}

std::vector<SizedPicture> ReadBackgroundDescription(const QString& path) {
    std::vector<SizedPicture> out;
    const auto bytes = ReadCapped(path);
    if (!bytes) {
        return out;
    }
    QXmlStreamReader xml(*bytes);
    bool inStatic = false;
    while (!xml.atEnd() && int(out.size()) < kPackageMaxSizes) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("static")) {
                inStatic = true;
            } else if (inStatic && xml.name() == QLatin1String("file")) {
                // Either a picture's name, or its sizes as <size> children.
                QString text;
                while (!xml.atEnd() && text.size() <= 4096) {
                    xml.readNext();
                    if (xml.isCharacters()) {
                        text += xml.text();
                    } else if (xml.isStartElement() && xml.name() == QLatin1String("size")) {
                        const QSize size(xml.attributes().value(QLatin1String("width")).toInt(),
                                         xml.attributes().value(QLatin1String("height")).toInt());
                        // readElementText consumes the </size> end tag, so the loop continues with
                        // the next sibling.
                        const QString file = Resolve(xml.readElementText(), path);
                        if (PictureSizeAllowed(size) && !file.isEmpty() &&
                            int(out.size()) < kPackageMaxSizes) {
                            out.push_back({size, file});
                        }
                    } else if (xml.isEndElement() && xml.name() == QLatin1String("file")) {
                        break;
                    }
                }
                const QString file = Resolve(text, path);
                // Whitespace between <size> children resolves to empty. A bare file name is taken
                // only when no sized picture has been collected.
                if (out.empty() && !file.isEmpty()) {
                    out.push_back({QSize(), file});
                }
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("static") && !out.empty()) {
            // Once a still picture has given entries, the rest of the description is ignored.
            break; // the first still picture is the wallpaper
        }
    }
    LargestFirst(out);
    return out;
}

std::optional<WallpaperPackage> ReadWallpaperPackage(const QString& folder) {
    const QDir dir(folder);
    WallpaperPackage package;
    // metadata.desktop is tried only when metadata.json cannot be read at all. A JSON file that
    // reads but fails to parse is not followed by the desktop file, and the package keeps empty
    // fields.
    if (const auto bytes = ReadCapped(dir.filePath(QStringLiteral("metadata.json")))) {
        ReadPackageJson(*bytes, package);
    } else if (const auto desktop = ReadCapped(dir.filePath(QStringLiteral("metadata.desktop")))) {
        ReadPackageDesktop(*desktop, package);
    } else {
        return std::nullopt;
    }
    // For example, "1920x1080.jpg" yields 1920 by 1080. Limiting each side to five digits keeps
    // toInt within range. Names such as "preview.png" do not match and are skipped.
    static const QRegularExpression kSized(QStringLiteral("^(\\d{1,5})x(\\d{1,5})\\.[A-Za-z]+$"));
    const QDir images(dir.filePath(QStringLiteral("contents/images")));
    // The list is sorted by name, so when there are more than kPackageMaxSizes files, the first
    // ones by name are kept.
    const QStringList names = images.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const auto m = kSized.match(name);
        if (!m.hasMatch() || !IsPictureName(name)) {
            continue;
        }
        const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
        if (PictureSizeAllowed(size) && int(package.pictures.size()) < kPackageMaxSizes) {
            package.pictures.push_back({size, images.filePath(name)});
        }
    }
    if (package.pictures.empty()) {
        return std::nullopt;
    }
    if (package.name.isEmpty()) {
        package.name = dir.dirName();
    }
    LargestFirst(package.pictures);
    return package;
}

} // namespace zarvelo::server
