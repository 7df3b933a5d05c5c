/*
 * Builds the static export. ExportCatalogue checks and clears the export folder, then writes files
 * through one TreeWriter rooted at www/ in this order: every picture variant on worker threads,
 * then the list pages, then the configuration, skin and HTML pages. It writes the two nginx files
 * last, through a second writer. ListShapes and PictureJobs derive the file set from the
 * catalogue. NginxConfiguration's map patterns must rebuild exactly the paths WriteLists writes,
 * or those queries fall through to the upstream servers. The first failed write stops the export,
 * and its path becomes the error.
 */
#include "tools/catalogue-server/staticexport.h"

#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/serverdocuments.h"
#include "tools/catalogue-server/sizecode.h"
#include "tools/catalogue-server/wallpaperart.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <unistd.h>

namespace zarvelo::server {

namespace {

// ExportCatalogue reuses a non-empty folder only when this file is in it. The marker is written
// before any content, so a failed export still leaves the folder reusable.
constexpr char kMarker[] = ".zarvelo-export";
// Relative to the export folder, not to www/; the second TreeWriter in ExportCatalogue writes it.
constexpr char kConfName[] = "nginx/zarvelo-catalogue.conf";
// Pages of the partner list (one record each) written per page size.
constexpr int kPartnerPages = 20;
// Longest encoded tag kept as a folder name; longer ones are answered upstream.
constexpr qsizetype kMaxTagName = 180;

// The picture variants every list offers: the cells' and viewer page's
// thumbnails, the whole picture, the original.
constexpr SizeCode kFixedCodes[] = {
    {205, 115, 100, false}, {422, 242, 100, false}, {880, 510, 70, false}, {79, 58, 100, false},
    {158, 158, 100, false}, {0, 0, 85, false},      {0, 0, 0, true},
};

// A query value as the viewer writes it: UTF-8; letters, digits and
// "@*._-$!'()" as they are, "+" for a blank, %XX (upper case) otherwise.
QString EncodeQueryValue(const QString& text) {
    // The second argument keeps those characters unencoded and the third forces '~' to be encoded;
    // blanks, kept by the first list, then become '+'. Example: "sea view" gives "sea+view" and
    // "a/b" gives "a%2Fb". The nginx map compares the raw query string, so this must produce the
    // same bytes the viewer sends.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "@*._-$!'() ", "~").replace(' ', '+'));
}

// A tag that may name a folder of the tree and a key of the configuration:
// its encoded form without '.' (so no "." or ".." segment) and not too long.
std::optional<QString> TagFolder(const QString& tag) {
    const QString name = EncodeQueryValue(tag);
    // An empty tag, one longer than kMaxTagName once encoded, or one with '.' yields no folder.
    // ListShapes then skips it, and the nginx tag pattern, which has no '.', sends such queries
    // upstream.
    if (name.isEmpty() || name.size() > kMaxTagName || name.contains(QLatin1Char('.'))) {
        return std::nullopt;
    }
    return name;
}

QString PageName(int start, int count) {
    // Example: PageName(20, 10) is "20_10.json", the same name the nginx map builds as
    // ${s}_${c}.json.
    return QStringLiteral("%1_%2.json").arg(start).arg(count);
}

// The starts of a list's pages of `count` records, with the first page past
// the end (the viewer asks for the next page ahead).
std::vector<int> PageStarts(std::size_t total, int count) {
    std::vector<int> starts;
    // Ceiling division; count must be positive. Example: 23 records in pages of 10 give pages = 3
    // and starts 0, 10, 20 and 30. An empty list gives pages = 0 and the single start 0, so even
    // an empty list has a first page.
    const int pages = int((total + std::size_t(count) - 1) / std::size_t(count));
    for (int p = 0; p <= pages; ++p) {
        starts.push_back(p * count);
    }
    return starts;
}

// Builds a parameter set from literal key/value pairs for the one-off queries of WriteLists.
QueryParams Query(std::initializer_list<std::pair<const char*, std::string>> items) {
    QueryParams q;
    for (const auto& [key, value] : items) {
        q.emplace(key, value);
    }
    return q;
}

// Writes files below one root and remembers the first path that failed. write() bumps an unguarded
// counter, so only the calling thread may use it. place() runs on the picture workers; the one
// piece of state they share, the failure path, is guarded by the mutex.
class TreeWriter {
public:
    TreeWriter(QString root, QDateTime time) : root_(std::move(root)), time_(std::move(time)) {}

    bool write(const QString& relative, const QByteArray& bytes) {
        const QString path = root_ + relative;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            return fail(path);
        }
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // any earlier file at this path whole.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            return fail(path);
        }
        ++written_;
        return stamp(path, time_);
    }
    bool write(const QString& relative, const std::string& text) {
        return write(relative, QByteArray::fromStdString(text));
    }

    // The picture file at `relative`: a hard link to `source` where the file
    // system allows, a copy otherwise (a user's own file is always copied,
    // so that its time is left alone).
    bool place(const QString& relative, const QString& source, bool mayLink,
               const QDateTime& time) {
        const QString path = root_ + relative;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            return fail(path);
        }
        // link() fails when the target already exists, so any earlier file is removed first.
        QFile::remove(path);
        // A hard link shares the source's inode, so the stamp below would also change the source's
        // modification time; callers therefore pass mayLink false for a wallpaper's own file. When
        // link() fails, for instance across file systems, the copy takes over.
        const bool linked = mayLink && ::link(QFile::encodeName(source).constData(),
                                              QFile::encodeName(path).constData()) == 0;
        if (!linked && !QFile::copy(source, path)) {
            return fail(path);
        }
        return stamp(path, time);
    }

    [[nodiscard]] int written() const { return written_; }
    [[nodiscard]] QString failed() const {
        const std::lock_guard lock(mutex_);
        return failed_;
    }

private:
    bool stamp(const QString& path, const QDateTime& time) {
        // An invalid time skips stamping; the nginx writer relies on that. The file is opened only
        // because setFileTime needs an open device.
        QFile f(path);
        if (time.isValid() && (!f.open(QIODevice::ReadOnly) ||
                               !f.setFileTime(time, QFileDevice::FileModificationTime))) {
            return fail(path);
        }
        return true;
    }
    bool fail(const QString& path) {
        // Keeps only the first failed path. Later failures from other workers return false without
        // replacing it.
        const std::lock_guard lock(mutex_);
        if (failed_.isEmpty()) {
            failed_ = path;
        }
        return false;
    }

    QString root_;
    QDateTime time_;
    int written_ = 0; // documents; written from the calling thread only
    mutable std::mutex mutex_;
    QString failed_;
};

// One list: its folder under lists/ and the query that answers it.
struct ListShape {
    // Path under lists/, in the same form the nginx map rebuilds from the query.
    QString folder;
    // The query parameters that select this list, before start and count are added.
    std::vector<std::pair<const char*, std::string>> selector;
    // The list's record count, which sets how many pages PageStarts yields.
    std::size_t total = 0;
};

// Collects, in this order, the recommended list, each category with one narrowed list per tag or
// album name, and one list per colour. Each shape pairs its folder with the selector the documents
// answer, so a page file and the query it stands for use the same parameters.
std::vector<ListShape> ListShapes(const ServerCatalogue& catalogue) {
    using Kind = ListFilter::Kind;
    std::vector<ListShape> shapes;
    shapes.push_back({QStringLiteral("recommend"),
                      {{"recommend", "1"}},
                      catalogue.select({Kind::Recommend}).size()});
    for (const ServerCategory& c : catalogue.categories()) {
        ListFilter all(Kind::Category);
        all.categoryId = c.id;
        const auto records = catalogue.select(all);
        shapes.push_back(
            {QStringLiteral("c%1").arg(c.id), {{"cid", std::to_string(c.id)}}, records.size()});
        // Sub-tags and album names narrow a category alike.
        std::set<QString> tags(c.tags.cbegin(), c.tags.cend());
        // The set drops duplicates, so an album that shares its name with a sub-tag gives only one
        // folder.
        for (const ServerWallpaper* w : records) {
            if (!w->album.isEmpty()) {
                tags.insert(w->album);
            }
        }
        for (const QString& tag : tags) {
            const auto folder = TagFolder(tag);
            if (!folder) {
                continue;
            }
            ListFilter narrow = all;
            narrow.tag = tag;
            // Example: category 3 with tag "sea view" gives folder "c3/t/sea+view", which the
            // nginx cid/start/count/tag entry rebuilds from $i and $t.
            shapes.push_back({QStringLiteral("c%1/t/%2").arg(c.id).arg(*folder),
                              {{"cid", std::to_string(c.id)}, {"tag", tag.toStdString()}},
                              catalogue.select(narrow).size()});
        }
    }
    // The folder name and the query value both come from ColourValue(i), so the file path equals
    // what the colour map entry builds from the color parameter.
    for (int i = 0; i < kColourCount; ++i) {
        ListFilter colour(Kind::Colour);
        colour.colourMask = ColourValue(i);
        shapes.push_back({QStringLiteral("colour/%1").arg(ColourValue(i)),
                          {{"color", std::to_string(ColourValue(i))}},
                          catalogue.select(colour).size()});
    }
    return shapes;
}

// Every list document of the tree.
bool WriteLists(const ServerCatalogue& catalogue, const ServerDocuments& docs, TreeWriter& out) {
    // For each shape and each page size in kExportPageCounts, every page start is rendered,
    // including the one past the end. The pages come from the same document builder that answers
    // live queries.
    for (const ListShape& shape : ListShapes(catalogue)) {
        for (const int count : kExportPageCounts) {
            for (const int start : PageStarts(shape.total, count)) {
                // start and count are added to a copy of the selector, so the builder sees the
                // same parameters a live query would carry.
                QueryParams q(shape.selector.cbegin(), shape.selector.cend());
                q.emplace("start", std::to_string(start));
                q.emplace("count", std::to_string(count));
                if (!out.write(
                        QStringLiteral("lists/%1/%2").arg(shape.folder, PageName(start, count)),
                        docs.wallpaperList(q))) {
                    return false;
                }
            }
        }
    }
    const std::size_t oemTotal = catalogue.select({ListFilter::Kind::Oem}).size();
    for (const int count : kExportPageCounts) {
        // Partner pages are written as a fixed kPartnerPages pages per size, not from a record
        // count.
        for (int page = 0; page < kPartnerPages; ++page) {
            const int start = page * count;
            if (!out.write(QStringLiteral("lists/layila/") + PageName(start, count),
                           docs.wallpaperList(Query({{"layila", "1"},
                                                     {"start", std::to_string(start)},
                                                     {"count", std::to_string(count)}})))) {
                return false;
            }
        }
        // OEM pages go through oemList and follow the OEM record count.
        for (const int start : PageStarts(oemTotal, count)) {
            if (!out.write(QStringLiteral("lists/oem/") + PageName(start, count),
                           docs.oemList(Query({{"start", std::to_string(start)},
                                               {"count", std::to_string(count)}})))) {
                return false;
            }
        }
    }
    // The single records the background service asks for.
    for (const ServerWallpaper& w : catalogue.wallpapers()) {
        // Example: wallpaper 42 gives lists/id/42.json, the file that the id=42&start=0&count=1
        // map entry names.
        if (!out.write(QStringLiteral("lists/id/%1.json").arg(w.id),
                       docs.wallpaperList(Query(
                           {{"id", std::to_string(w.id)}, {"start", "0"}, {"count", "1"}})))) {
            return false;
        }
    }
    return true;
}

// The configuration pages, the skin files and the HTML pages.
bool WritePages(const ServerCatalogue& catalogue, const ServerDocuments& docs, TreeWriter& out) {
    // The && chain stops at the first failed write, and every later write in this function
    // short-circuits on ok. So only the first failure is recorded, and the function returns false.
    bool ok = out.write(QStringLiteral("api/category"), docs.categoryList()) &&
              out.write(QStringLiteral("set/wpsets.html"), docs.generalPage()) &&
              out.write(QStringLiteral("set/wpsets_%1.html").arg(QLatin1String(kPartnerName)),
                        docs.partnerPage(QString())) &&
              out.write(QStringLiteral("srvsetting.html"), docs.skinDescription()) &&
              out.write(QStringLiteral("index.html"), docs.indexPage()) &&
              out.write(QStringLiteral("tools/clock.html"), docs.clockPage()) &&
              out.write(QStringLiteral("oem/%1/index.html").arg(QLatin1String(kPartnerName)),
                        docs.partnerHome());
    for (const QString& name : ServerDocuments::toolNames()) {
        for (const bool logo : {false, true}) {
            // Each skin is encoded to PNG in memory and then written through TreeWriter, so it
            // gets the same atomic write and catalogue time as the documents. After a failure the
            // painting still runs; only the writes are skipped.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            PaintToolSkin(name, logo).save(&buffer, "PNG");
            ok = ok &&
                 out.write(QStringLiteral("skin/%1_%2.png")
                               .arg(logo ? QStringLiteral("Logo") : QStringLiteral("Btn"), name),
                           png);
        }
    }
    // The recommended gallery (id 0) is always written, as an empty file when the documents have
    // none. Category galleries and partner items are written only when they exist.
    ok = ok && out.write(QStringLiteral("gallery/recommend.html"), docs.gallery(0).value_or(""));
    for (const ServerCategory& c : catalogue.categories()) {
        if (const auto page = docs.gallery(c.id)) {
            ok = ok && out.write(QStringLiteral("gallery/%1.html").arg(c.id), *page);
        }
    }
    for (const ServerWallpaper* w : catalogue.select({ListFilter::Kind::Oem})) {
        if (const auto page = docs.partnerItem(w->id)) {
            ok = ok && out.write(QStringLiteral("oem/%1/item/%2.html")
                                     .arg(QLatin1String(kPartnerName))
                                     .arg(w->id),
                                 *page);
        }
    }
    return ok;
}

// One picture file of the tree and where it comes from.
struct PictureJob {
    // Points into the catalogue, which must outlive the job list.
    const ServerWallpaper* wallpaper = nullptr;
    SizeCode code;
    VariantSize variant;
    QString relative;
};

// For each wallpaper the fixed codes come first, then each offered resolution at quality 85. Codes
// that OfferedVariant rejects are dropped, and a repeated code is kept once. Example: a 1920×1080
// wallpaper offering "1920_1080" adds code {1920, 1080, 85}, placed at
// wallpapers/1920_1080_85/<name>.
std::vector<PictureJob> PictureJobs(const ServerCatalogue& catalogue) {
    std::vector<PictureJob> jobs;
    for (const ServerWallpaper& w : catalogue.wallpapers()) {
        std::vector<SizeCode> codes(std::begin(kFixedCodes), std::end(kFixedCodes));
        for (const QString& size : OfferedResolutions(w.size)) {
            // Splits the "W_H" text at its underscore into width and height.
            codes.push_back(SizeCode{size.section(QLatin1Char('_'), 0, 0).toInt(),
                                     size.section(QLatin1Char('_'), 1, 1).toInt(), 85, false});
        }
        std::vector<SizeCode> seen;
        for (const SizeCode& code : codes) {
            const auto variant = OfferedVariant(code, w.size);
            if (!variant || std::find(seen.cbegin(), seen.cend(), code) != seen.cend()) {
                continue;
            }
            seen.push_back(code);
            jobs.push_back({&w, code, *variant,
                            QStringLiteral("wallpapers/%1/%2").arg(SizeCodeText(code), w.name)});
        }
    }
    for (const ServerWallpaper* w : catalogue.select({ListFilter::Kind::Partner})) {
        // Partner wallpapers also get an unscaled copy at partner/<kPartnerName>/lp<id>.jpg.
        // VariantSize's default fit is Original, so the store is asked for the original's own
        // pixels.
        jobs.push_back(
            {w, SizeCode{0, 0, 0, true}, VariantSize{w->size},
             QStringLiteral("partner/%1/lp%2.jpg").arg(QLatin1String(kPartnerName)).arg(w->id)});
    }
    return jobs;
}

// Makes (or finds) every picture in the store and places it in the tree, on
// `threads` workers. The number placed, or nullopt on the first failure.
std::optional<int> WritePictures(const ServerCatalogue& catalogue, PictureStore& store,
                                 TreeWriter& out, int threads) {
    const std::vector<PictureJob> jobs = PictureJobs(catalogue);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        // Workers claim indexes from the shared atomic counter, so each job runs exactly once.
        // After any failure the others stop at their next claim; jobs already claimed still
        // finish.
        for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
            const PictureJob& job = jobs[i];
            const auto file = store.file(*job.wallpaper, job.code, job.variant);
            // When the store hands back the wallpaper's own source file, place() copies it instead
            // of linking, so stamping the placed file leaves the source's time alone.
            const bool own = file && *file == job.wallpaper->sourceFile;
            if (!file || !out.place(job.relative, *file, !own, job.wallpaper->modified)) {
                failed = true;
            }
        }
    };
    std::vector<std::thread> workers;
    // At least one worker runs, even when threads is zero or negative.
    for (int t = 0; t < std::max(1, threads); ++t) {
        workers.emplace_back(work);
    }
    for (std::thread& t : workers) {
        t.join();
    }
    if (failed) {
        return std::nullopt;
    }
    // On success every job was placed, so the job count is the number of pictures.
    return int(jobs.size());
}

} // namespace

// Builds the nginx text from the options alone. The map blocks turn a list query string into a
// file path under the export. Their default, /-, is a path no export writes, so try_files falls
// through to the @catalogue proxy.
QString NginxConfiguration(const ServerCatalogue& catalogue, const QString& root,
                           const ExportOptions& o) {
    Q_UNUSED(catalogue);
    // TLS needs both the certificate and the key. With either one empty, the server listens in
    // plain HTTP and http2 is ignored.
    const bool tls = !o.tlsCertificate.isEmpty() && !o.tlsKey.isEmpty();
    // Decimal numbers as the viewer writes them (no sign, no leading zero).
    const QString start = QStringLiteral("(?<s>0|[1-9][0-9]{0,8})");
    // Page sizes 1 to 999 match, but only the kExportPageCounts sizes have files, so other sizes
    // end upstream. The id pattern also serves category ids and colour values, so 0 or a value
    // with a leading zero does not match it.
    const QString count = QStringLiteral("(?<c>[1-9][0-9]{0,2})");
    const QString id = QStringLiteral("(?<i>[1-9][0-9]{0,8})");
    // Matches the characters EncodeQueryValue leaves as they are, plus upper-case %XX. It has no
    // '.', in line with TagFolder.
    const QString tag = QStringLiteral("(?<t>(?:[A-Za-z0-9@*_$!'()+-]|%[0-9A-F]{2})+)");
    QString t;
    t += QStringLiteral("# Zarvelo catalogue: a static export behind nginx. Written by\n"
                        "# \"catalogue-server export\"; goes into nginx's http context (conf.d/).\n"
                        "# The catalogue API's query addresses map onto files of the export; what\n"
                        "# the files do not answer (keyword search, logs, feedback, other page\n"
                        "# sizes) goes to the catalogue-server instances below.\n\n");
    t += QStringLiteral("upstream zarvelo_catalogue {\n");
    for (const QString& u : o.upstreams) {
        t += QStringLiteral("    server %1 max_fails=3 fail_timeout=10s;\n").arg(u);
    }
    t += QStringLiteral("    keepalive 32;\n}\n\n");
    // The query forms the viewer sends, in its parameter order; any other
    // form (or value) finds no file and is answered upstream.
    t += QStringLiteral("map $args $zarvelo_list {\n    default /-;\n");
    // Each entry is a regex anchored over the whole query, so parameters in another order, or
    // extra ones, match nothing. Example: "cid=3&start=20&count=10" gives /lists/c3/20_10.json.
    const auto entry = [&](const QString& query, const QString& file) {
        t += QStringLiteral("    \"~^%1$\" %2;\n").arg(query, file);
    };
    const QString page = QStringLiteral("${s}_${c}.json");
    entry(QStringLiteral("start=%1&count=%2&recommend=1").arg(start, count),
          QStringLiteral("/lists/recommend/") + page);
    entry(QStringLiteral("cid=%1&start=%2&count=%3").arg(id, start, count),
          QStringLiteral("/lists/c$i/") + page);
    entry(QStringLiteral("cid=%1&start=%2&count=%3&tag=%4").arg(id, start, count, tag),
          QStringLiteral("/lists/c$i/t/$t/") + page);
    entry(QStringLiteral("color=%1&start=%2&count=%3").arg(id, start, count),
          QStringLiteral("/lists/colour/$i/") + page);
    entry(QStringLiteral("start=%1&count=%2&layila=1").arg(start, count),
          QStringLiteral("/lists/layila/") + page);
    entry(QStringLiteral("id=%1&start=0&count=1").arg(id), QStringLiteral("/lists/id/$i.json"));
    t += QStringLiteral("}\n\n");
    t += QStringLiteral("map $args $zarvelo_oem_list {\n    default /-;\n");
    entry(QStringLiteral("start=%1&count=%2").arg(start, count),
          QStringLiteral("/lists/oem/") + page);
    t += QStringLiteral("}\n\n");

    t += QStringLiteral("server {\n");
    // Example: listen "443" with TLS and http2 gives "listen 443 ssl http2;", and without TLS just
    // "listen 443;".
    t += QStringLiteral("    listen %1%2;\n")
             .arg(o.listen, !tls      ? QString()
                            : o.http2 ? QStringLiteral(" ssl http2")
                                      : QStringLiteral(" ssl"));
    t += QStringLiteral("    server_name %1;\n").arg(o.serverName);
    if (tls) {
        t += QStringLiteral("    ssl_certificate %1;\n    ssl_certificate_key %2;\n")
                 .arg(o.tlsCertificate, o.tlsKey);
        t += QStringLiteral("    ssl_protocols TLSv1.2 TLSv1.3;\n"
                            "    ssl_session_cache shared:zarvelo:10m;\n");
    }
    t += QStringLiteral("    root %1;\n").arg(root);
    // The %1 used twice in this text is the proxy settings file. root is <export folder>/www, so
    // root/../nginx cleans to the nginx folder beside it, where ExportCatalogue writes
    // zarvelo-proxy.conf. The internal /lists/ location keeps list files from being fetched by
    // their own path; they are served through the try_files of the list locations.
    t += QStringLiteral("    charset utf-8;\n"
                        "    charset_types text/plain;\n"
                        "    gzip on;\n"
                        "    gzip_vary on;\n"
                        "    gzip_types application/json text/plain;\n"
                        "    etag on;\n"
                        "    # HTTP/2: one connection carries a whole page of thumbnails.\n"
                        "    http2_max_concurrent_streams 128;\n"
                        "    keepalive_timeout 65s;\n"
                        "    keepalive_requests 10000;\n\n"
                        "    # Catalogue documents: any cache keeps them five minutes, then asks\n"
                        "    # again (ETag / Last-Modified).\n"
                        "    location = /api/wallpaper {\n"
                        "        types { }\n"
                        "        default_type application/json;\n"
                        "        add_header Cache-Control \"public, max-age=300\" always;\n"
                        "        try_files $zarvelo_list @catalogue;\n"
                        "    }\n"
                        "    location = /oem/vexa77/recommend {\n"
                        "        types { }\n"
                        "        default_type application/json;\n"
                        "        add_header Cache-Control \"public, max-age=300\" always;\n"
                        "        try_files $zarvelo_oem_list @catalogue;\n"
                        "    }\n"
                        "    location = /api/category {\n"
                        "        types { }\n"
                        "        default_type application/json;\n"
                        "        add_header Cache-Control \"public, max-age=300\";\n"
                        "        try_files $uri @catalogue;\n"
                        "    }\n"
                        "    # Configuration pages and the skin description are INI text.\n"
                        "    location ~ ^/(set/|srvsetting\\.html$) {\n"
                        "        types { }\n"
                        "        default_type text/plain;\n"
                        "        add_header Cache-Control \"public, max-age=60\";\n"
                        "        try_files $uri @catalogue;\n"
                        "    }\n"
                        "    # Pictures never change under their address within a catalogue.\n"
                        "    location ~ ^/(wallpapers|partner|skin)/ {\n"
                        "        add_header Cache-Control \"public, max-age=86400\";\n"
                        "        try_files $uri @catalogue;\n"
                        "    }\n"
                        "    # Lists are reached through /api/wallpaper only.\n"
                        "    location ^~ /lists/ {\n"
                        "        internal;\n"
                        "    }\n"
                        "    # Written by the program: start-up and statistics logs, feedback.\n"
                        "    location ~ ^/(startup|tj/|api/feedback) {\n"
                        "        add_header Cache-Control \"no-store\" always;\n"
                        "        proxy_pass http://zarvelo_catalogue;\n"
                        "        include %1;\n"
                        "    }\n"
                        "    location / {\n"
                        "        add_header Cache-Control \"public, max-age=300\";\n"
                        "        try_files $uri $uri/index.html @catalogue;\n"
                        "    }\n"
                        "    # Keyword search and the rest: a minute in any cache.\n"
                        "    location @catalogue {\n"
                        "        add_header Cache-Control \"public, max-age=60\";\n"
                        "        proxy_pass http://zarvelo_catalogue;\n"
                        "        include %1;\n"
                        "    }\n"
                        "}\n")
             .arg(QDir::cleanPath(root + QStringLiteral("/../nginx/zarvelo-proxy.conf")));
    return t;
}

std::optional<ExportResult> ExportCatalogue(const ServerCatalogue& catalogue, PictureStore& store,
                                            const ExportOptions& o, QString* error) {
    QString ignored;
    // why refers to *error or to a local, so the code below sets the reason without checking for
    // null.
    QString& why = error != nullptr ? *error : ignored;
    QDir dir(o.dir);
    // A non-empty folder is written over only when it carries the marker of an earlier export. A
    // folder that does not exist passes and is created below.
    if (dir.exists() && !dir.isEmpty() &&
        !QFileInfo::exists(dir.filePath(QLatin1String(kMarker)))) {
        why = QStringLiteral("%1 is not empty and holds no earlier export").arg(o.dir);
        return std::nullopt;
    }
    if (!QDir().mkpath(o.dir)) {
        why = QStringLiteral("cannot create %1").arg(o.dir);
        return std::nullopt;
    }
    // Absolute, because it goes into nginx's root directive and into the proxy include path.
    const QString root = dir.absoluteFilePath(QStringLiteral("www"));
    // A previous export of another catalogue must leave no stale file.
    QDir(root).removeRecursively();
    // Only www/ and nginx/ are cleared; other entries in the export folder stay.
    QDir(dir.absoluteFilePath(QStringLiteral("nginx"))).removeRecursively();
    QFile marker(dir.filePath(QLatin1String(kMarker)));
    if (!marker.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("cannot write in %1").arg(o.dir);
        return std::nullopt;
    }
    marker.close();

    const ServerDocuments docs(catalogue, o.publicUrl);
    TreeWriter out(root + QLatin1Char('/'), catalogue.modified());
    ExportResult result;
    // threads of 0 or less means one worker per processor, and at least one.
    const int threads = o.threads > 0 ? o.threads : std::max(1, QThread::idealThreadCount());
    const auto pictures = WritePictures(catalogue, store, out, threads);
    // Pictures come first, and the || chain stops at the first failing step. failed() then holds
    // the first path that could not be written.
    if (!pictures || !WriteLists(catalogue, docs, out) || !WritePages(catalogue, docs, out)) {
        why = QStringLiteral("cannot write %1").arg(out.failed());
        return std::nullopt;
    }
    // This writer is rooted at the export folder, not at www/. Its invalid time leaves the nginx
    // files with the time they were written.
    TreeWriter conf(dir.absolutePath() + QLatin1Char('/'), QDateTime());
    const QByteArray proxy = "# Settings of the requests nginx passes on to catalogue-server.\n"
                             "proxy_http_version 1.1;\n"
                             "proxy_set_header Connection \"\";\n"
                             "proxy_set_header Host $http_host;\n"
                             "proxy_connect_timeout 5s;\n"
                             "proxy_read_timeout 30s;\n"
                             "proxy_next_upstream error timeout http_502 http_503;\n";
    if (!conf.write(QLatin1String(kConfName), NginxConfiguration(catalogue, root, o).toUtf8()) ||
        !conf.write(QStringLiteral("nginx/zarvelo-proxy.conf"), proxy)) {
        why = QStringLiteral("cannot write %1").arg(conf.failed());
        return std::nullopt;
    }
    result.pictures = *pictures;
    // Counts only the tree writer's write() calls, so neither the placed pictures nor the two
    // nginx files are included.
    result.documents = out.written();
    return result;
}

} // namespace zarvelo::server
