/*
 * Builds the catalogue from the wallpapers on this machine and keeps it current.
 * ScanLocalWallpapers goes through background lists, wallpaper packages, plain picture folders,
 * the user's folder and folders named in a settings file, dropping files met before by their
 * canonical path and recording every path it looked at. LocalSource turns a scan into a catalogue,
 * reusing ids, sizes and colours from a JSON index in the cache folder that is keyed by source
 * file and stamped with size and modification time. snapshot() rescans when a watched path's time
 * changes; a background thread measures missing colour classes in batches and republishes. With
 * nothing found, the demo catalogue is served; one mutex guards all state.
 */
#include "tools/catalogue-server/localcatalogue.h"

#include "platform/inifile.h"
#include "platform/savefile.h"
#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/machinepicture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace zarvelo::server {

namespace {

using nlohmann::json;

constexpr int kFirstLocalId = 1001;
constexpr int kSystemCategory = 0;
constexpr int kUserCategory = 1;
constexpr qint64 kIndexMaxBytes = 64 * 1024 * 1024;
constexpr int kSmallSide = 96; // the rendering the colour class is taken from

// Walks the folders of one scan within its caps, and drops pictures found
// before.
class Scanner {
public:
    explicit Scanner(LocalScan& scan) : scan_(scan) {}

    // Checked on every add and on every folder entry, so the scan stops once either cap is
    // reached; pictures already taken stay.
    [[nodiscard]] bool full() const {
        return int(scan_.pictures.size()) >= kLocalMaxPictures || entries_ >= kLocalMaxEntries;
    }

    // Takes the picture unless one of its files was taken before; the one
    // taken before gets the author it lacked.
    void add(LocalPicture picture) {
        if (full()) {
            return;
        }
        QStringList files{picture.file};
        for (const SizedPicture& s : picture.sizes) {
            files << s.file;
        }
        // Every file is checked before any is recorded, so a package sharing even one file with an
        // earlier picture is dropped whole; a file with no canonical path, such as one that no
        // longer exists, drops the picture too.
        for (const QString& f : files) {
            const QString real = QFileInfo(f).canonicalFilePath();
            if (real.isEmpty()) {
                return;
            }
            if (const auto it = seen_.constFind(real); it != seen_.cend()) {
                LocalPicture& earlier = scan_.pictures[*it];
                // Only a missing author is filled in; the earlier picture keeps its title, tag and
                // category.
                if (earlier.author.isEmpty()) {
                    earlier.author = picture.author;
                }
                return;
            }
        }
        for (const QString& f : files) {
            // Each file maps to the index the picture is about to take; indices stay valid because
            // pictures are only appended.
            seen_.insert(QFileInfo(f).canonicalFilePath(), scan_.pictures.size());
        }
        scan_.pictures.push_back(std::move(picture));
    }

    // A picture file of a list; nothing when it is no readable picture.
    void addFile(const QString& file, const QString& title, const QString& author,
                 const QString& tag, int category) {
        // Only the name and being a regular file are checked here; whether the file decodes shows
        // later, in measure() and the colour worker.
        if (!IsPictureName(file) || !QFileInfo(file).isFile()) {
            return;
        }
        add({file, {}, title, author, tag, category});
    }

    void addPackage(const WallpaperPackage& package, int category) {
        // The package's first picture stands for it as its file; measure() takes the first entry's
        // size as its size and the last entry's file as the one to probe.
        add({package.pictures.front().file, package.pictures, package.name, package.author,
             QString(), category});
    }

    // The plain pictures of a folder and its sub-folders (not hidden ones),
    // titled by file name; `tagged` files them under their first sub-folder.
    void walk(const QString& root, int category, bool tagged, bool packages) {
        walkFolder(root, root, category, tagged, packages, 0);
    }

    void watch(const QString& path) {
        if (!scan_.watched.contains(path)) {
            scan_.watched << path;
        }
    }

private:
    void walkFolder(const QString& root, const QString& folder, int category, bool tagged,
                    bool packages, int depth) {
        // Watched before the depth and existence checks, so a folder that appears later, or
        // changes, triggers a rescan.
        watch(folder);
        const QDir dir(folder);
        if (depth > kLocalMaxDepth || !dir.exists() || full()) {
            return;
        }
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable,
                              QDir::Name | QDir::DirsLast);
        for (const QFileInfo& info : entries) {
            // Every entry counts toward kLocalMaxEntries across the whole scan, hidden ones and
            // folders included.
            if (++entries_ > kLocalMaxEntries || full()) {
                return;
            }
            if (info.isHidden()) {
                continue;
            }
            if (info.isDir()) {
                // Only direct sub-folders of the root are tried as packages; one that is not a
                // package is walked as a plain folder.
                if (packages && depth == 0) {
                    if (const auto package = ReadWallpaperPackage(info.absoluteFilePath())) {
                        watch(info.absoluteFilePath());
                        // The images folder is watched as well, so adding a size to a package also
                        // triggers a rescan.
                        watch(info.absoluteFilePath() + QStringLiteral("/contents/images"));
                        addPackage(*package, category);
                        continue;
                    }
                }
                walkFolder(root, info.absoluteFilePath(), category, tagged, packages, depth + 1);
                continue;
            }
            QString tag;
            if (tagged) {
                // The tag is the first path part below the root: a file in root/Nature/2020 is
                // tagged Nature, a file directly in the root gets none.
                const QString sub = QDir(root).relativeFilePath(info.absolutePath());
                tag = sub == QLatin1String(".") ? QString() : sub.section(QLatin1Char('/'), 0, 0);
            }
            addFile(info.absoluteFilePath(), info.completeBaseName(), QString(), tag, category);
        }
    }

    LocalScan& scan_;
    QHash<QString, std::size_t> seen_; // real file → picture taken
    int entries_ = 0;
};

// The wallpapers of a list file, light and dark variants apart.
void ScanList(Scanner& scanner, const QString& listFile) {
    static const QString kDark = QStringLiteral("深色");
    static const QString kLight = QStringLiteral("浅色");
    for (const ListedWallpaper& w : ReadWallpaperList(listFile)) {
        // A listed wallpaper with a dark file becomes two pictures, tagged kLight and kDark, with
        // a suffix on the dark one's title.
        const bool pair = !w.darkFile.isEmpty();
        const auto take = [&](const QString& file, const QString& title, const QString& tag) {
            // An XML entry is a background description: with no sizes it is dropped, with one
            // size-less entry it is a plain file, otherwise it becomes a sized picture led by its
            // first file.
            if (file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
                auto sizes = ReadBackgroundDescription(file);
                if (sizes.empty()) {
                    return;
                }
                if (sizes.size() == 1 && sizes.front().size.isEmpty()) {
                    scanner.addFile(sizes.front().file, title, w.artist, tag, kSystemCategory);
                    return;
                }
                scanner.add(
                    {sizes.front().file, std::move(sizes), title, w.artist, tag, kSystemCategory});
                return;
            }
            scanner.addFile(file, title, w.artist, tag, kSystemCategory);
        };
        take(w.file, w.name, pair ? kLight : QString());
        if (pair) {
            take(w.darkFile, w.name + QStringLiteral("（深色）"), kDark);
        }
    }
}

QStringList FoldersOfSetting(const QString& settingsFile) {
    QStringList out;
    if (settingsFile.isEmpty()) {
        return out;
    }
    const auto value = platform::IniFile(settingsFile)
                           .value(QStringLiteral("LocalCatalogue"), QStringLiteral("Folders"));
    // The LocalCatalogue/Folders value is a semicolon-separated list; empty parts are skipped.
    for (QString folder : value.value_or(QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        folder = folder.trimmed();
        // A leading ~/ becomes the home folder; paths still relative after that are dropped below.
        if (folder.startsWith(QLatin1String("~/"))) {
            folder = QDir::homePath() + folder.mid(1);
        }
        // At most 64 folders are kept, in the order given.
        if (QDir::isAbsolutePath(folder) && !out.contains(folder) && out.size() < 64) {
            out << QDir::cleanPath(folder);
        }
    }
    return out;
}

// A colour class the colour worker records for a picture it cannot decode.
constexpr int kUndecodable = -2;

// The documents' time: now, to the second (Last-Modified).
QDateTime DocumentTime() {
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Milliseconds are dropped, so the time has the whole-second precision of Last-Modified.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

QString FileStamp(const QString& file) {
    // "<bytes>@<msecs since epoch>": a rewrite that changes either the size or the modification
    // time gives a new stamp, and the index entry no longer matches.
    const QFileInfo info(file);
    return QString::number(info.size()) + QLatin1Char('@') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The name of a picture in the addresses: its id and its file's identity,
// so that sizes cached for an older version are never served. Pictures
// served as they are keep their kind; others are served as JPEG.
QString PictureName(int id, const QString& file, const QString& stamp) {
    // The first 8 hex digits of the SHA-1 of path and stamp, as in "p1001-<8 hex>.jpg", so a new
    // version of a file gets a new name.
    const QByteArray hash = QCryptographicHash::hash((file + QLatin1Char('\n') + stamp).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(8);
    return QStringLiteral("p%1-%2.%3")
        .arg(id)
        .arg(QString::fromLatin1(hash))
        .arg(ServedAsItIs(file) ? QFileInfo(file).suffix().toLower() : QStringLiteral("jpg"));
}

} // namespace

LocalFolders LocalFolders::FromEnvironment() {
    LocalFolders f;
    // Every generic data folder QStandardPaths lists is searched for lists, packages and
    // backgrounds.
    f.dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) {
        f.userFolder = pictures + QStringLiteral("/Wallpapers");
    }
    f.settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/Zarvelo/Config.dat");
    return f;
}

LocalScan ScanLocalWallpapers(const LocalFolders& folders) {
    LocalScan scan;
    // Index 0 is the system category and 1 the user's (kSystemCategory, kUserCategory); extra
    // folders take the indices after them.
    scan.categories << QStringLiteral("系统壁纸") << QStringLiteral("我的壁纸");
    Scanner scanner(scan);
    if (!folders.settingsFile.isEmpty()) {
        scanner.watch(folders.settingsFile);
    }
    // What the packages describe first, so that their names win over file
    // names; then the plain pictures of the same folders.
    for (const QString& data : folders.dataDirs) {
        const QString lists = data + QStringLiteral("/gnome-background-properties");
        scanner.watch(lists);
        QStringList names = QDir(lists).entryList({QStringLiteral("*.xml")},
                                                  QDir::Files | QDir::Readable, QDir::Name);
        // At most kLocalMaxListFiles list files per data folder, the first ones by name.
        names = names.mid(0, kLocalMaxListFiles);
        for (const QString& name : names) {
            ScanList(scanner, lists + QLatin1Char('/') + name);
        }
    }
    for (const QString& data : folders.dataDirs) {
        // Packages are looked for only in the wallpapers folders; the backgrounds folders give
        // plain, untagged pictures.
        scanner.walk(data + QStringLiteral("/wallpapers"), kSystemCategory, false, true);
    }
    for (const QString& data : folders.dataDirs) {
        scanner.walk(data + QStringLiteral("/backgrounds"), kSystemCategory, false, false);
    }
    if (!folders.userFolder.isEmpty()) {
        // The user's folder is tagged by sub-folder.
        scanner.walk(folders.userFolder, kUserCategory, true, false);
    }
    QStringList extra = folders.extraFolders;
    for (const QString& f : FoldersOfSetting(folders.settingsFile)) {
        if (!extra.contains(f)) {
            extra << f;
        }
    }
    // Each extra folder becomes a category of its own, named after the folder or, when that name
    // is empty as for the root, after its path; the user's folder is skipped since it was walked
    // above.
    for (const QString& folder : extra) {
        if (folder == folders.userFolder) {
            continue;
        }
        const QString name = QDir(folder).dirName();
        scan.categories << (name.isEmpty() ? folder : name);
        // The index of the category just appended.
        scanner.walk(folder, int(scan.categories.size()) - 1, true, false);
    }
    return scan;
}

// The demo source is created here but prepared only when the machine offers no picture.
LocalSource::LocalSource(LocalFolders folders, QString cacheDir, QString demoDataDir,
                         quint64 demoSeed, int demoCount)
    : folders_(std::move(folders)), cacheDir_(std::move(cacheDir)),
      demo_(std::make_unique<DemoSource>(std::move(demoDataDir), demoSeed, demoCount)),
      nextId_(kFirstLocalId) {}

// stopping_ is set under the mutex before the notify, so the worker, which checks it holding the
// mutex, cannot miss the wake-up.
LocalSource::~LocalSource() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    colourWake_.notify_all();
    if (colourThread_.joinable()) {
        colourThread_.join();
    }
}

// The index is loaded before the first scan, so stored ids, sizes and colours are reused rather
// than read from every picture again.
bool LocalSource::prepare(QString* error) {
    if (!QDir().mkpath(cacheDir_)) {
        *error = QStringLiteral("cannot create the cache folder %1").arg(cacheDir_);
        return false;
    }
    // The worker takes this mutex first, so it starts working only after prepare() returns.
    const std::lock_guard lock(mutex_);
    loadIndex();
    scan();
    if (current_ == nullptr) {
        // Nothing on the machine: the demo, until pictures appear.
        if (!demo_->prepare(error)) {
            return false;
        }
        // current_ then equals the demo's snapshot, which the worker and republish() take to mean
        // there is nothing of the machine's to colour.
        current_ = demo_->snapshot();
    }
    colourThread_ = std::thread([this] { colourWorker(); });
    return true;
}

CatalogueSnapshot LocalSource::snapshot() {
    const std::lock_guard lock(mutex_);
    // Each call stats every watched path under the lock; any changed time, or a path appearing or
    // vanishing, causes a full rescan.
    if (watchTimes() != watchTimes_) {
        scan();
        if (current_ == nullptr) {
            // An empty rescan falls back to the demo, preparing it on first need.
            current_ = demo();
        }
    }
    return current_;
}

CatalogueSnapshot LocalSource::demo() {
    // Prepared once, on first need; later calls return the same snapshot.
    if (demo_->snapshot() == nullptr) {
        QString error;
        if (!demo_->prepare(&error)) {
            // Its pictures are painted on request; only the stamp failed.
            qWarning("catalogue-server: demo catalogue: %s", qPrintable(error));
        }
    }
    return demo_->snapshot();
}

int LocalSource::scanCount() const {
    const std::lock_guard lock(mutex_);
    return scans_;
}

std::vector<qint64> LocalSource::watchTimes() const {
    std::vector<qint64> times;
    times.reserve(std::size_t(watched_.size()));
    for (const QString& path : watched_) {
        const QFileInfo info(path);
        // -1 marks a missing path, so a path that appears later compares different.
        times.push_back(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
    }
    return times;
}

void LocalSource::scan() {
    ++scans_;
    const LocalScan found = ScanLocalWallpapers(folders_);
    // watched_ is replaced before the times are taken, so the baseline covers exactly the paths
    // this scan looked at.
    watched_ = found.watched;
    watchTimes_ = watchTimes();

    std::vector<ServerCategory> categories;
    for (int i = 0; i < int(found.categories.size()); ++i) {
        ServerCategory c;
        // Ids are scan indices plus one, so the system category is 1 and the user's 2; order 10,
        // 20, 30 … follows the same sequence.
        c.id = i + 1;
        c.name = found.categories[i];
        c.order = c.id * 10;
        categories.push_back(c);
    }
    std::vector<ServerWallpaper> wallpapers;
    {
        for (const LocalPicture& p : found.pictures) {
            // Pictures without a known size, unreadable or found undecodable, are left out.
            const Measured* m = measure(p);
            if (m == nullptr) {
                continue;
            }
            ServerWallpaper w;
            w.id = m->id;
            // Scan index plus one, matching the ids given above.
            w.categoryId = p.category + 1;
            w.name = PictureName(m->id, p.file, m->stamp);
            w.size = m->size;
            w.title = p.title;
            w.author = p.author;
            w.tag = p.tag;
            w.colour = m->colour;
            w.recommended = true;
            w.sourceFile = p.file;
            for (const SizedPicture& s : p.sizes) {
                // Kept in the description's order; the worker probes the last entry as the
                // smallest.
                w.sizedFiles.emplace_back(s.size, s.file);
            }
            // Last-Modified of a single wallpaper comes from its own file's time in UTC.
            w.modified = QFileInfo(p.file).lastModified().toUTC();
            ServerCategory& c = categories[std::size_t(p.category)];
            if (!w.tag.isEmpty() && !c.tags.contains(w.tag)) {
                c.tags << w.tag;
            }
            wallpapers.push_back(std::move(w));
        }
    }
    // The user's own pictures lead the lists.
    std::stable_partition(wallpapers.begin(), wallpapers.end(),
                          [](const ServerWallpaper& w) { return w.categoryId != 1; });
    // Categories left without a wallpaper are dropped; the others keep their ids, which may then
    // have gaps.
    std::erase_if(categories, [&](const ServerCategory& c) {
        return std::none_of(wallpapers.cbegin(), wallpapers.cend(),
                            [&](const ServerWallpaper& w) { return w.categoryId == c.id; });
    });
    // The index is written only when measure() added or replaced an entry during this scan.
    if (indexChanged_) {
        saveIndex();
        indexChanged_ = false;
    }
    if (wallpapers.empty()) {
        current_.reset();
        return;
    }
    // A colour below 0 means not yet measured; the worker is woken only when one is.
    const bool uncoloured = std::any_of(wallpapers.cbegin(), wallpapers.cend(),
                                        [](const ServerWallpaper& w) { return w.colour < 0; });
    current_ = std::make_shared<const ServerCatalogue>(
        ServerCatalogue::Assemble(std::move(categories), std::move(wallpapers), DocumentTime()));
    if (uncoloured) {
        colourWake_.notify_all();
    }
}

// Measures the colours of the pictures the catalogue lists without one, a
// few at a time, and publishes them; a picture that cannot be decoded leaves
// the catalogue.
void LocalSource::colourWorker() {
    constexpr int kBatch = 4;
    // Behind the requests: answering comes first.
    constexpr int kNice = 10;
    (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), kNice);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        struct Job {
            QString file;
            QString probe;
            QSize size;
            QString stamp;
        };
        std::vector<Job> jobs;
        // The demo catalogue holds no machine pictures, so it is never measured.
        if (current_ != nullptr && current_ != demo_->snapshot()) {
            for (const ServerWallpaper& w : current_->wallpapers()) {
                // Takes the first kBatch unmeasured wallpapers in catalogue order; the list is
                // searched afresh for every batch.
                if (w.colour < 0 && int(jobs.size()) < kBatch) {
                    // A package by its smallest picture.
                    const bool sized = !w.sizedFiles.empty();
                    const QString probe = sized ? w.sizedFiles.back().second : w.sourceFile;
                    const auto it = index_.constFind(w.sourceFile);
                    // The index stamp at the time the job is made goes with it, so a result for a
                    // file that changed meanwhile is dropped below.
                    jobs.push_back({w.sourceFile, probe, sized ? w.sizedFiles.back().first : w.size,
                                    it != index_.cend() ? it->stamp : QString()});
                }
            }
        }
        if (jobs.empty()) {
            // Nothing to measure: waits for scan() or the destructor; a spurious wake-up only
            // repeats the search.
            colourWake_.wait(lock);
            continue;
        }
        // Decoding runs without the lock, so snapshot() and rescans are not held up by it.
        lock.unlock();
        std::vector<std::pair<Job, int>> done;
        for (const Job& job : jobs) {
            const QImage small =
                ReadMachinePicture(job.probe,
                                   job.size.scaled(kSmallSide, kSmallSide, Qt::KeepAspectRatio)
                                       .expandedTo(QSize(1, 1)),
                                   false);
            done.emplace_back(job, small.isNull() ? kUndecodable : ColourClassOf(small));
        }
        lock.lock();
        for (const auto& [job, colour] : done) {
            const auto it = index_.find(job.file);
            // Applied only while the entry still has the job's stamp; an entry re-measured by a
            // rescan meanwhile keeps its own values.
            if (it != index_.end() && it->stamp == job.stamp) {
                it->colour = colour;
                if (colour == kUndecodable) {
                    // An empty size makes measure() and republish() leave the picture out until
                    // its file changes.
                    it->size = QSize();
                }
                indexChanged_ = true;
            }
        }
        // Republished after each batch, so colours reach the catalogue a few at a time.
        republish();
    }
}

// The current catalogue again, with the colours measured since.
void LocalSource::republish() {
    if (current_ == nullptr || current_ == demo_->snapshot()) {
        return;
    }
    std::vector<ServerWallpaper> wallpapers;
    for (ServerWallpaper w : current_->wallpapers()) {
        const auto it = index_.constFind(w.sourceFile);
        // Pictures without an index entry, or found undecodable, leave the catalogue here.
        if (it == index_.cend() || it->size.isEmpty()) {
            continue;
        }
        // kUndecodable never reaches the catalogue; -1 is the lowest colour it sees.
        w.colour = it->colour == kUndecodable ? -1 : it->colour;
        wallpapers.push_back(std::move(w));
    }
    if (indexChanged_) {
        saveIndex();
        indexChanged_ = false;
    }
    // When every picture turned out undecodable, the demo takes over.
    if (wallpapers.empty()) {
        current_ = demo();
        return;
    }
    // A fresh DocumentTime is used, so every republish moves the documents' Last-Modified.
    current_ = std::make_shared<const ServerCatalogue>(
        ServerCatalogue::Assemble(current_->categories(), std::move(wallpapers), DocumentTime()));
}

const LocalSource::Measured* LocalSource::measure(const LocalPicture& picture) {
    // A package is measured by its smallest picture: its sizes are known.
    const QString probe = picture.sizes.empty() ? picture.file : picture.sizes.back().file;
    // The stamp is taken from the probe, so a package is measured again when its smallest picture
    // changes.
    const QString stamp = FileStamp(probe);
    auto it = index_.find(picture.file);
    if (it != index_.end() && it->stamp == stamp) {
        // Unchanged file: the stored entry is returned as it is, or nothing when it has no size.
        return it->size.isEmpty() ? nullptr : &*it;
    }
    Measured m;
    // A changed file keeps its id, so only the stamp hash in its name changes.
    m.id = it != index_.end() ? it->id : nextId_++;
    m.stamp = stamp;
    // A plain picture's size is read from its file; a package's is its first entry's size.
    m.size = picture.sizes.empty() ? MachinePictureSize(picture.file) : picture.sizes.front().size;
    m.colour = -1; // measured by the colour worker
    // insert replaces the old entry, so a changed file's colour goes back to -1 and is measured
    // again.
    it = index_.insert(picture.file, m);
    indexChanged_ = true;
    return m.size.isEmpty() ? nullptr : &*it;
}

void LocalSource::loadIndex() {
    QFile file(cacheDir_ + QStringLiteral("/index.json"));
    // A missing, unreadable or oversized index (over 64 MiB) is ignored, and every picture is
    // measured anew.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kIndexMaxBytes) {
        return;
    }
    const json doc = json::parse(file.readAll().toStdString(), nullptr, false);
    if (!doc.is_object() || !doc.contains("files") || !doc["files"].is_object()) {
        return;
    }
    try {
        // A type error partway keeps the entries read before it.
        for (const auto& [path, entry] : doc["files"].items()) {
            Measured m;
            m.id = entry.value("id", 0);
            m.stamp = QString::fromStdString(entry.value("stamp", std::string()));
            m.size = QSize(entry.value("width", 0), entry.value("height", 0));
            m.colour = entry.value("colour", 0);
            // Entries with an id below kFirstLocalId, including a missing id read as 0, or a
            // colour outside -2 … 11 are skipped.
            if (m.id < kFirstLocalId || m.colour < kUndecodable || m.colour >= kColourCount) {
                continue;
            }
            index_.insert(QString::fromStdString(path), m);
            // nextId_ ends above every id kept, so a new picture never reuses one.
            nextId_ = std::max(nextId_, m.id + 1);
        }
    } catch (const json::exception&) {
        // Entries of other types: the rest is measured again.
    }
}

void LocalSource::saveIndex() const {
    json files = json::object();
    // Every entry is written, including those of pictures no longer found, so they keep their ids
    // if they return.
    for (auto it = index_.cbegin(); it != index_.cend(); ++it) {
        files[it.key().toStdString()] = json{{"id", it->id},
                                             {"stamp", it->stamp.toStdString()},
                                             {"width", it->size.width()},
                                             {"height", it->size.height()},
                                             {"colour", it->colour}};
    }
    QSaveFile file(cacheDir_ + QStringLiteral("/index.json"));
    // A failed open or commit is not reported.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(json{{"files", files}}.dump(1)));
        (void)platform::CommitSaveFile(file);
    }
}

} // namespace zarvelo::server
