#pragma once

// The catalogue the reference server serves: categories with sub-tags, and
// wallpaper records with their picture, colour class, album and related links.
// Built once at start (from a seed, or from a folder of the user's pictures)
// and read-only afterwards, so any number of threads may read it at once.

#include "tools/catalogue-server/wallpaperart.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace zarvelo::server {

struct ServerCategory {
    int id = 0;
    QString name;
    int order = 0;
    QStringList tags;
    bool avatars = false; // the category of square avatar pictures
};

struct ServerLink {
    QString title;
    QString path; // address on this server, from its first "/"
    QString type;
};

struct ServerWallpaper {
    int id = 0;
    int categoryId = 0;
    QString name; // picture name in the addresses ("wp1001.jpg")
    QSize size;   // of the original
    QString title;
    QString tag;   // the sub-tag it is filed under
    QString album; // the album it belongs to, empty for none
    QString rtag;  // non-empty on an album's cover record: the album's name
    std::vector<ServerLink> links;
    int colour = 0;   // colour class 0 … 11; -1 while not known
    QString keywords; // lower-case text searched by keyword queries
    bool recommended = false;
    // Where the picture comes from: painted (style and seed) or a file.
    ArtStyle style = ArtStyle::Landscape;
    quint64 artSeed = 0;
    int artColour = 0;  // the colour class the painting is made around
    QString sourceFile; // absolute path when the picture is a file on this machine
    // A wallpaper package's own pictures, one per size, largest first: these
    // are the sizes it offers. Empty when sourceFile is its only picture.
    std::vector<std::pair<QSize, QString>> sizedFiles;
    QString author;     // searched by keyword queries
    QDateTime modified; // the picture's time (Last-Modified)
};

// The sizes of a wallpaper package's own pictures, largest first (empty for
// a single picture).
[[nodiscard]] inline QList<QSize> OwnSizes(const ServerWallpaper& w) {
    QList<QSize> sizes;
    for (const auto& [size, file] : w.sizedFiles) {
        sizes << size;
    }
    return sizes;
}

// What one wallpaper list holds.
struct ListFilter {
    enum class Kind { Recommend, Category, Keywords, Colour, Partner, Oem };
    ListFilter() = default;
    ListFilter(Kind k) : kind(k) {} // NOLINT(google-explicit-constructor): {Kind} reads well
    Kind kind = Kind::Recommend;
    int categoryId = 0;
    QString tag;        // Category: a sub-tag or an album name, or empty for all
    QStringList words;  // Keywords: every word must occur
    int colourMask = 0; // Colour: the sum of the wanted colour values
};

class ServerCatalogue {
public:
    ServerCatalogue() = default;

    [[nodiscard]] const std::vector<ServerCategory>& categories() const { return categories_; }
    [[nodiscard]] const std::vector<ServerWallpaper>& wallpapers() const { return wallpapers_; }
    [[nodiscard]] const ServerCategory* category(int id) const;
    [[nodiscard]] const ServerWallpaper* wallpaper(int id) const;
    [[nodiscard]] const ServerWallpaper* byName(const QString& pictureName) const;
    // The records of a list, in list order: album covers first, then by id.
    [[nodiscard]] std::vector<const ServerWallpaper*> select(const ListFilter& filter) const;
    // The time of the catalogue documents (Last-Modified).
    [[nodiscard]] QDateTime modified() const { return modified_; }
    // The seed and size of a demo catalogue; 0 for a folder catalogue.
    [[nodiscard]] quint64 seed() const { return seed_; }

    // The demo catalogue: `count` wallpapers (at least the number of
    // categories) painted from `seed`, with the same result for the same seed.
    // Colour classes are taken from small renderings of each picture.
    [[nodiscard]] static ServerCatalogue Demo(quint64 seed, int count, const QDateTime& modified);
    // A catalogue of the pictures in a folder: each sub-folder with pictures
    // is a category (pictures straight in the folder go to one named after
    // it), its own sub-folders the sub-tags. nullopt when no picture is found.
    // The documents' time is the time of the call.
    [[nodiscard]] static std::optional<ServerCatalogue> FromFolder(const QString& folder);
    // A catalogue of records made elsewhere (ids and names unique); adds the
    // search keywords (titles, tags, authors, category and colour names).
    [[nodiscard]] static ServerCatalogue Assemble(std::vector<ServerCategory> categories,
                                                  std::vector<ServerWallpaper> wallpapers,
                                                  const QDateTime& modified);

private:
    void finish(); // keywords, indexes

    std::vector<ServerCategory> categories_;
    std::vector<ServerWallpaper> wallpapers_;
    QDateTime modified_;
    quint64 seed_ = 0;
    QHash<QString, std::size_t> byName_;
    QHash<int, std::size_t> byId_;
};

} // namespace zarvelo::server
