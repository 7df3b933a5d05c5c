/*
 * Prepares the two simple catalogue sources. DemoSource reads a JSON stamp in the data folder and
 * reuses its creation time only when the stamp's version, seed and count all match; otherwise it
 * takes the current time, removes the cached pictures and writes a new stamp that also lists the
 * generated categories and wallpapers. FolderSource builds its catalogue once from a folder's
 * pictures and fails when that yields nothing. Both keep the result as an immutable shared
 * snapshot that snapshot() hands out.
 */
#include "tools/catalogue-server/cataloguesource.h"

#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <utility>

namespace zarvelo::server {

namespace {

using nlohmann::json;

// Bump when the demo generator changes, so old data folders are rebuilt.
constexpr int kDemoVersion = 1;

} // namespace

DemoSource::DemoSource(QString dataDir, quint64 seed, int count)
    : dataDir_(std::move(dataDir)), seed_(seed), count_(count) {}

bool DemoSource::prepare(QString* error) {
    const QString stampPath = dataDir_ + QStringLiteral("/catalogue.json");
    QDateTime created;
    {
        QFile f(stampPath);
        if (f.open(QIODevice::ReadOnly)) {
            // Parsed with exceptions off: unreadable JSON gives a discarded value, which fails
            // is_object() below and so counts as no stamp.
            const json stamp = json::parse(f.readAll().toStdString(), nullptr, false);
            try {
                // json::value throws when a key holds a value of another type, hence the try; all
                // three values must match for the stored time to be used, and any mismatch leaves
                // `created` invalid.
                if (stamp.is_object() && stamp.value("version", 0) == kDemoVersion &&
                    stamp.value("seed", quint64(0)) == seed_ && stamp.value("count", 0) == count_) {
                    // A created string that is not an ISO date gives an invalid QDateTime, which
                    // is treated as a fresh folder too.
                    created = QDateTime::fromString(
                        QString::fromStdString(stamp.value("created", std::string())), Qt::ISODate);
                }
            } catch (const json::exception&) {
                // A stamp with values of other types is no stamp of ours.
            }
        }
    }
    const bool fresh = !created.isValid();
    if (fresh) {
        created = QDateTime::currentDateTimeUtc();
        // Cut to whole seconds because the ISO text written to the stamp carries no milliseconds,
        // so the time read back on the next start equals the one used now.
        created.setTime(
            QTime(created.time().hour(), created.time().minute(), created.time().second()));
        // Pictures cached for another seed or count would not belong to the new catalogue, so they
        // go before it is built.
        QDir(dataDir_ + QStringLiteral("/pictures")).removeRecursively();
    }
    catalogue_ =
        std::make_shared<const ServerCatalogue>(ServerCatalogue::Demo(seed_, count_, created));
    // A matching stamp is left as it is; only a fresh catalogue is written out.
    if (!fresh) {
        return true;
    }
    // The stamp also lists the catalogue, for people looking into the folder.
    json doc{{"version", kDemoVersion},
             {"seed", seed_},
             {"count", count_},
             {"created", created.toString(Qt::ISODate).toStdString()}};
    for (const ServerCategory& c : catalogue_->categories()) {
        doc["categories"].push_back(json{{"id", c.id}, {"name", c.name.toStdString()}});
    }
    for (const ServerWallpaper& w : catalogue_->wallpapers()) {
        doc["wallpapers"].push_back(json{{"id", w.id},
                                         {"cid", w.categoryId},
                                         {"name", w.name.toStdString()},
                                         {"title", w.title.toStdString()},
                                         {"width", w.size.width()},
                                         {"height", w.size.height()},
                                         {"colour", w.colour}});
    }
    QSaveFile f(stampPath);
    // QSaveFile leaves the old stamp in place until the new content is committed, so a failed
    // write does not leave a partial stamp.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::fromStdString(doc.dump(1))) < 0 ||
        !platform::CommitSaveFile(f)) {
        *error = QStringLiteral("cannot write %1").arg(stampPath);
        return false;
    }
    return true;
}

FolderSource::FolderSource(QString folder) : folder_(std::move(folder)) {}

bool FolderSource::prepare(QString* error) {
    // A folder that gives no catalogue makes prepare() fail, naming the folder in the reason.
    auto folder = ServerCatalogue::FromFolder(folder_);
    if (!folder) {
        *error = QStringLiteral("no pictures found in %1").arg(folder_);
        return false;
    }
    catalogue_ = std::make_shared<const ServerCatalogue>(std::move(*folder));
    return true;
}

} // namespace zarvelo::server
