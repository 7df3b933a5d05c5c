/*
 * Builds the read-only catalogue in one of three ways: painted demo records from a seed, records
 * scanned from a picture folder, or records passed in from elsewhere. Every builder ends in
 * finish(), which fills each record's search text and the byName_ and byId_ indexes. Those indexes
 * hold positions in wallpapers_, so the vector must not change after finish(). wallpaper(),
 * byName() and select() return pointers into that vector. select() applies a ListFilter to every
 * record and moves album covers to the front.
 */
#include "tools/catalogue-server/servercatalogue.h"

#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/rng.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <array>

namespace zarvelo::server {

namespace {

// Unused tag slots hold nullptr; Demo() skips them, so a category gets three or four sub-tags.
struct DemoCategory {
    const char16_t* name;
    const char* english; // searchable too
    ArtStyle style;
    std::array<const char16_t*, 4> tags;
};

// Demo category ids are the table position plus one, so id 13 is the thirteenth entry.
constexpr int kAvatarCategory = 13;

const std::array<DemoCategory, 13> kDemoCategories{{
    {u"风景", "landscape scenery", ArtStyle::Landscape, {u"山川", u"湖泊", u"日出", u"田野"}},
    {u"海洋", "ocean sea", ArtStyle::Ocean, {u"海浪", u"海岸", u"落日", nullptr}},
    {u"星空", "night stars", ArtStyle::NightSky, {u"银河", u"月夜", u"极光", nullptr}},
    {u"城市", "city urban", ArtStyle::City, {u"夜景", u"天际线", u"街道", nullptr}},
    {u"抽象", "abstract bokeh", ArtStyle::Bokeh, {u"光斑", u"流光", u"色块", nullptr}},
    {u"几何", "geometric", ArtStyle::Geometric, {u"三角", u"多边形", u"晶格", nullptr}},
    {u"极简", "minimal", ArtStyle::Minimal, {u"纯色", u"留白", u"渐变", nullptr}},
    {u"花卉", "flowers", ArtStyle::Flowers, {u"春花", u"花瓣", u"花园", nullptr}},
    {u"沙漠", "desert dunes", ArtStyle::Desert, {u"沙丘", u"驼铃", u"绿洲", nullptr}},
    {u"森林", "forest trees", ArtStyle::Forest, {u"松林", u"晨雾", u"秋叶", nullptr}},
    {u"季节", "seasons", ArtStyle::Landscape, {u"春", u"夏", u"秋", u"冬"}},
    {u"科幻", "space planet scifi", ArtStyle::Planet, {u"星球", u"宇宙", u"星环", nullptr}},
    {u"头像", "avatar", ArtStyle::Avatar, {u"卡通", u"方块", u"可爱", nullptr}},
}};

// One mood is put before the chosen sub-tag to make each demo title.
constexpr std::array<const char16_t*, 8> kMoods{u"宁静", u"清晨", u"金色", u"遥远",
                                                u"梦幻", u"静谧", u"璀璨", u"温柔"};

// Wallpaper sizes, 5:4 up to 4K, 16:9, 16:10, 4:3 and 21:9.
constexpr std::array<QSize, 11> kDemoSizes{{
    {3840, 2160},
    {1920, 1080},
    {2560, 1600},
    {1280, 1024},
    {2560, 1440},
    {1600, 1200},
    {3440, 1440},
    {1920, 1200},
    {1440, 900},
    {2560, 1080},
    {1680, 1050},
}};
// Avatar pictures cycle through these two square sizes by overall picture index. Other pictures
// cycle through kDemoSizes by their own count, so avatars leave no gaps in that cycle.
constexpr std::array<QSize, 2> kAvatarSizes{{{512, 512}, {640, 640}}};

constexpr int kFirstWallpaperId = 1001;
// Only the first kAlbumSize pictures of a qualifying category join its album.
constexpr int kAlbumSize = 5;

QString FromU16(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Colour class of a painted picture, from a small rendering of it.
int PaintedColour(ArtStyle style, quint64 seed, int target, QSize size) {
    // The sample keeps the aspect ratio within 96x96: 3840x2160 is rendered at 96x54.
    const QSize small = size.scaled(96, 96, Qt::KeepAspectRatio);
    return ColourClassOf(PaintWallpaper(style, seed, target, small));
}

bool IsPictureFile(const QFileInfo& info) {
    static const QStringList kSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("png"), QStringLiteral("bmp"),
                                       QStringLiteral("gif"), QStringLiteral("webp")};
    // Only the suffix is checked, ignoring case; files that fail to decode are dropped later, when
    // FromFolder reads them.
    return info.isFile() && kSuffixes.contains(info.suffix().toLower());
}

} // namespace

const ServerCategory* ServerCatalogue::category(int id) const {
    // Categories are found by a linear search, since there are few of them and they have no index.
    const auto it = std::find_if(categories_.cbegin(), categories_.cend(),
                                 [id](const ServerCategory& c) { return c.id == id; });
    return it == categories_.cend() ? nullptr : &*it;
}

const ServerWallpaper* ServerCatalogue::wallpaper(int id) const {
    const auto it = byId_.constFind(id);
    return it == byId_.cend() ? nullptr : &wallpapers_[*it];
}

const ServerWallpaper* ServerCatalogue::byName(const QString& pictureName) const {
    const auto it = byName_.constFind(pictureName);
    return it == byName_.cend() ? nullptr : &wallpapers_[*it];
}

// Every record is tested in catalogue order. Kinds with no matching record give an empty list.
std::vector<const ServerWallpaper*> ServerCatalogue::select(const ListFilter& f) const {
    using Kind = ListFilter::Kind;
    std::vector<const ServerWallpaper*> out;
    for (const ServerWallpaper& w : wallpapers_) {
        const ServerCategory* cat = category(w.categoryId);
        const bool avatar = cat != nullptr && cat->avatars;
        bool take = false;
        switch (f.kind) {
        case Kind::Recommend:
            take = w.recommended;
            break;
        case Kind::Category:
            take = w.categoryId == f.categoryId &&
                   (f.tag.isEmpty() || (w.rtag.isEmpty() && (w.tag == f.tag || w.album == f.tag)));
            break;
        case Kind::Keywords:
            take = !f.words.isEmpty() &&
                   std::all_of(f.words.cbegin(), f.words.cend(), [&](const QString& word) {
                       return w.keywords.contains(word.toLower());
                   });
            break;
        case Kind::Colour:
            // A record whose colour is still -1 never matches a colour query.
            take = w.colour >= 0 && (ColourValue(w.colour) & f.colourMask) != 0;
            break;
        case Kind::Partner:
            take = !avatar && w.rtag.isEmpty();
            break;
        case Kind::Oem:
            // Within the Partner set, only records whose id is a multiple of 3 are taken.
            take = !avatar && w.rtag.isEmpty() && w.id % 3 == 0;
            break;
        }
        if (take) {
            out.push_back(&w);
        }
    }
    // Albums lead their lists.
    std::stable_partition(out.begin(), out.end(),
                          [](const ServerWallpaper* w) { return !w->rtag.isEmpty(); });
    return out;
}

void ServerCatalogue::finish() {
    byName_.clear();
    byId_.clear();
    for (std::size_t i = 0; i < wallpapers_.size(); ++i) {
        ServerWallpaper& w = wallpapers_[i];
        const ServerCategory* cat = category(w.categoryId);
        // The existing keywords are kept at the end, so text set by a builder, such as a
        // category's English words, stays searchable beside the titles and tags.
        w.keywords = QStringList{w.title,
                                 w.tag,
                                 w.album,
                                 w.rtag,
                                 cat != nullptr ? cat->name : QString(),
                                 ColourName(w.colour),
                                 w.author,
                                 w.keywords}
                         .join(QLatin1Char(' '))
                         .toLower();
        // QHash::insert replaces an earlier entry, so with a duplicate name or id the later record
        // is the one found.
        byName_.insert(w.name, i);
        byId_.insert(w.id, i);
    }
}

ServerCatalogue ServerCatalogue::Demo(quint64 seed, int count, const QDateTime& modified) {
    ServerCatalogue cat;
    cat.seed_ = seed;
    cat.modified_ = modified;
    const int categoryCount = int(kDemoCategories.size());
    for (int i = 0; i < categoryCount; ++i) {
        const DemoCategory& d = kDemoCategories[std::size_t(i)];
        ServerCategory c;
        c.id = i + 1;
        c.name = FromU16(d.name);
        c.order = (i + 1) * 10;
        for (const char16_t* t : d.tags) {
            if (t != nullptr) {
                c.tags << FromU16(t);
            }
        }
        c.avatars = c.id == kAvatarCategory;
        cat.categories_.push_back(c);
    }

    Rng rng(seed);
    // The count is raised so that each category, cycled by i % categoryCount, gets at least one
    // picture; asking for 5 gives 13.
    count = std::max(count, categoryCount);
    std::vector<int> perCategory(std::size_t(categoryCount), 0);
    int wallpaperIndex = 0; // counts the non-avatar pictures, to cycle the sizes
    for (int i = 0; i < count; ++i) {
        const int ci = i % categoryCount;
        const DemoCategory& d = kDemoCategories[std::size_t(ci)];
        const ServerCategory& c = cat.categories_[std::size_t(ci)];
        ServerWallpaper w;
        w.id = kFirstWallpaperId + i;
        w.categoryId = c.id;
        w.name = QStringLiteral("wp%1.jpg").arg(w.id);
        w.size = c.avatars ? kAvatarSizes[std::size_t(i) % kAvatarSizes.size()]
                           : kDemoSizes[std::size_t(wallpaperIndex++) % kDemoSizes.size()];
        // The order of the rng calls below fixes every later value, so adding or moving a call
        // changes all pictures after it for the same seed.
        w.tag = c.tags[rng.range(0, int(c.tags.size()) - 1)];
        w.title = FromU16(kMoods[std::size_t(rng.range(0, int(kMoods.size()) - 1))]) + w.tag;
        w.style = d.style;
        w.artSeed = rng.next();
        w.recommended = rng.unit() < 0.35;
        w.keywords = QString::fromLatin1(d.english);
        // Colour targets step by five per picture with a random extra 0 or 1; picture 2 aims at
        // class 10 or 11, reduced modulo kColourCount.
        const int target = (i * 5 + rng.range(0, 1)) % kColourCount;
        w.artColour = target;
        // The stored colour class is measured from a rendering, so it can differ from the target
        // the painting was made around.
        w.colour = PaintedColour(w.style, w.artSeed, target, w.size);
        w.modified = modified;
        // Odd categories (not the avatars) have an album of their first pictures.
        const int nth = perCategory[std::size_t(ci)]++;
        if (c.id % 2 == 1 && !c.avatars && nth < kAlbumSize) {
            w.album = c.name + QStringLiteral("精选");
        }
        // Every fourth picture (i = 0, 4, 8, …) gets the two related links.
        if (i % 4 == 0) {
            w.links.push_back({QStringLiteral("更多%1壁纸").arg(c.name),
                               QStringLiteral("/gallery/%1.html").arg(c.id),
                               QStringLiteral("category")});
            w.links.push_back({QStringLiteral("查看原图"),
                               QStringLiteral("/wallpapers/origin/") + w.name,
                               QStringLiteral("picture")});
        }
        cat.wallpapers_.push_back(std::move(w));
    }
    // One cover record per album, standing for the album in the lists.
    int nextId = kFirstWallpaperId + count;
    for (const ServerCategory& c : cat.categories_) {
        // Each cover copies the first album picture of its category, so it shows that picture's
        // art and size.
        const auto first = std::find_if(
            cat.wallpapers_.cbegin(), cat.wallpapers_.cend(),
            [&](const ServerWallpaper& w) { return w.categoryId == c.id && !w.album.isEmpty(); });
        if (first == cat.wallpapers_.cend()) {
            continue;
        }
        ServerWallpaper cover = *first;
        // Cover ids follow the last picture id, so they never clash with pictures.
        cover.id = nextId++;
        cover.name = QStringLiteral("wp%1.jpg").arg(cover.id);
        cover.rtag = first->album;
        cover.tag = first->album;
        cover.title = first->album;
        // The album is cleared so the cover is not counted as one of the album's own members.
        cover.album.clear();
        cover.links.clear();
        cover.recommended = true;
        // The category id minus one is its table index, since demo ids are assigned as index plus
        // one.
        cover.keywords = QString::fromLatin1(kDemoCategories[std::size_t(c.id - 1)].english);
        cat.wallpapers_.push_back(std::move(cover));
    }
    cat.finish();
    return cat;
}

ServerCatalogue ServerCatalogue::Assemble(std::vector<ServerCategory> categories,
                                          std::vector<ServerWallpaper> wallpapers,
                                          const QDateTime& modified) {
    ServerCatalogue cat;
    cat.categories_ = std::move(categories);
    // Ids and names are not checked here; finish() indexes whatever is given.
    cat.wallpapers_ = std::move(wallpapers);
    cat.modified_ = modified;
    cat.finish();
    return cat;
}

std::optional<ServerCatalogue> ServerCatalogue::FromFolder(const QString& folder) {
    ServerCatalogue cat;
    const QDir root(folder);
    if (!root.exists()) {
        return std::nullopt;
    }
    int nextId = kFirstWallpaperId;
    const auto addPictures = [&](ServerCategory& c, const QString& dir, bool recursive) {
        QStringList files;
        // Unreadable files are left out by the iterator's Readable filter.
        QDirIterator it(dir, QDir::Files | QDir::Readable,
                        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            files << it.next();
        }
        // Sorting fixes the id order, so an unchanged folder gets the same ids at each start.
        files.sort();
        for (const QString& path : files) {
            const QFileInfo info(path);
            if (!IsPictureFile(info)) {
                continue;
            }
            QImageReader reader(path);
            reader.setAutoTransform(true);
            QSize size = reader.size();
            // The size is flipped for a quarter-turn file, so it describes the picture as
            // displayed; original() relies on this.
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
                size.transpose();
            }
            // An empty size means the reader could not read the header, so the file is skipped.
            if (size.isEmpty()) {
                continue;
            }
            // Only a small decode is needed, for the colour class.
            reader.setScaledSize(size.scaled(96, 96, Qt::KeepAspectRatio));
            const QImage small = reader.read();
            if (small.isNull()) {
                continue;
            }
            ServerWallpaper w;
            w.id = nextId++;
            w.categoryId = c.id;
            // The name carries the file's identity, so cached sizes of a
            // picture that was replaced or renumbered are never served for it.
            const QByteArray identity =
                (info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) +
                 QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()))
                    .toUtf8();
            w.name = QStringLiteral("p%1-%2.%3")
                         .arg(w.id)
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(identity, QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(8)))
                         .arg(info.suffix().toLower());
            w.size = size;
            w.title = info.completeBaseName();
            const QString sub = QDir(dir).relativeFilePath(info.absolutePath());
            // The sub-tag is the first folder below the category folder. Files directly in it get
            // relative path ".", so they get no tag.
            w.tag = sub == QLatin1String(".") ? QString() : sub.section(QLatin1Char('/'), 0, 0);
            if (!w.tag.isEmpty() && !c.tags.contains(w.tag)) {
                c.tags << w.tag;
            }
            w.colour = ColourClassOf(small);
            w.recommended = true;
            w.sourceFile = info.absoluteFilePath();
            w.modified = info.lastModified().toUTC();
            cat.wallpapers_.push_back(std::move(w));
        }
    };

    ServerCategory loose;
    loose.id = 1;
    // A root with an empty directory name, such as the filesystem root, falls back to a fixed
    // name.
    loose.name = root.dirName().isEmpty() ? QStringLiteral("图片") : root.dirName();
    loose.order = 10;
    // The loose category scans only the top folder, so its pictures never get a sub-tag.
    addPictures(loose, folder, false);
    int nextCategory = 2;
    if (std::any_of(cat.wallpapers_.cbegin(), cat.wallpapers_.cend(),
                    [](const ServerWallpaper& w) { return w.categoryId == 1; })) {
        cat.categories_.push_back(loose);
    }
    const QStringList subs = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subs) {
        ServerCategory c;
        c.id = nextCategory;
        c.name = sub;
        c.order = c.id * 10;
        // A sub-folder becomes an avatar category when its name contains that marker text.
        c.avatars = sub.contains(QStringLiteral("头像"));
        const std::size_t before = cat.wallpapers_.size();
        addPictures(c, root.filePath(sub), true);
        // nextCategory advances only when a sub-folder yields pictures, so category ids stay
        // contiguous.
        if (cat.wallpapers_.size() > before) {
            cat.categories_.push_back(c);
            ++nextCategory;
        }
    }
    if (cat.wallpapers_.empty()) {
        return std::nullopt;
    }
    // The folder is read afresh at every start, so the documents are as new as
    // this start (pictures keep their files' times).
    cat.modified_ = QDateTime::currentDateTimeUtc();
    // The milliseconds are dropped, keeping the time to the whole-second precision a Last-Modified
    // date carries.
    cat.modified_.setTime(QTime(cat.modified_.time().hour(), cat.modified_.time().minute(),
                                cat.modified_.time().second()));
    cat.finish();
    return cat;
}

} // namespace zarvelo::server
