#pragma once

// The catalogue of the wallpapers on this machine:
//
// - category "系统壁纸": what the system's packages installed, read from the
//   desktops' wallpaper list files (<data dir>/gnome-background-properties/
//   *.xml: names, artists, dark variants, background descriptions with one
//   picture per size), from wallpaper packages (<data dir>/wallpapers/<name>/
//   with metadata.json or metadata.desktop and contents/images/<W>x<H>.<ext>,
//   whose sizes are the sizes offered) and from the plain pictures of
//   <data dir>/backgrounds and <data dir>/wallpapers (file name as title);
// - category "我的壁纸": the user's wallpaper folder (the pictures folder's
//   "Wallpapers"), and one category for each further folder of the setting
//   [LocalCatalogue] Folders; their sub-folders are the tags.
//
// A picture found twice (a package that is also listed) is taken once. Every
// file read is capped (wallpapermetadata.h); folders are walked to a bounded
// depth and number of entries. Pictures are only read. Each list of the
// catalogue sees the folders as they are: a request looks at the change times
// of the folders of the last scan (and of the settings file), and scans again
// when one changed. Ids stay with their files across scans and restarts, and
// sizes and colours are measured once per file version: both are kept in the
// source's cache folder (index.json), the only place it writes. A scan reads
// only the pictures' headers; their colours are measured afterwards on the
// source's own thread and published a few pictures at a time, so the first
// lists do not wait for them (a picture is in the colour lists once its
// colour is known; one that cannot be decoded leaves the catalogue).
//
// Thread contract: as CatalogueSource. Scanning runs under the source's lock
// on the requesting thread; other requests wait for it.

#include "tools/catalogue-server/cataloguesource.h"
#include "tools/catalogue-server/wallpapermetadata.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvelo::server {

// Where the machine's wallpapers are looked for.
struct LocalFolders {
    // Data folders, most important first: each may hold
    // gnome-background-properties/, wallpapers/ and backgrounds/.
    QStringList dataDirs;
    QString userFolder;       // "我的壁纸"; empty for none
    QStringList extraFolders; // each a category named after the folder
    // An INI file whose [LocalCatalogue] Folders (separated by ";", "~/"
    // for the home folder) adds folders; read at every scan. Empty for none.
    QString settingsFile;

    // The defaults of this session: $XDG_DATA_HOME and $XDG_DATA_DIRS, the
    // pictures folder's "Wallpapers", and the suite's Config.dat.
    [[nodiscard]] static LocalFolders FromEnvironment();
};

// One wallpaper found on the machine.
struct LocalPicture {
    QString file;                    // the picture (a package's largest)
    std::vector<SizedPicture> sizes; // a package's pictures, largest first
    QString title;
    QString author;
    QString tag;
    int category = 0; // index into LocalScan::categories
};

struct LocalScan {
    QStringList categories; // category id = index + 1
    std::vector<LocalPicture> pictures;
    QStringList watched; // folders and files whose change calls for a new scan
};

// Caps of a scan.
inline constexpr int kLocalMaxPictures = 20000;
inline constexpr int kLocalMaxEntries = 200000; // folder entries looked at
inline constexpr int kLocalMaxDepth = 8;
inline constexpr int kLocalMaxListFiles = 500;

// Looks for the wallpapers; reads metadata but no picture.
[[nodiscard]] LocalScan ScanLocalWallpapers(const LocalFolders& folders);

class LocalSource final : public CatalogueSource {
public:
    // cacheDir: the source's own folder. The demo catalogue (dataDir, seed,
    // count as DemoSource) is served while no wallpaper is found.
    LocalSource(LocalFolders folders, QString cacheDir, QString demoDataDir, quint64 demoSeed,
                int demoCount);
    ~LocalSource() override;

    [[nodiscard]] bool prepare(QString* error) override;
    [[nodiscard]] CatalogueSnapshot snapshot() override;
    // Scans made so far.
    [[nodiscard]] int scanCount() const;

private:
    struct Measured {
        int id = 0;
        QString stamp; // the file's size and time when measured
        QSize size;
        int colour = 0;
    };

    void scan(); // under mutex_
    // The demo catalogue, made on first use (under mutex_).
    [[nodiscard]] CatalogueSnapshot demo();
    void republish(); // under mutex_
    void colourWorker();
    [[nodiscard]] std::vector<qint64> watchTimes() const;
    void loadIndex();
    void saveIndex() const;
    // The size and colour of a picture, measured anew when its file changed.
    [[nodiscard]] const Measured* measure(const LocalPicture& picture);

    const LocalFolders folders_;
    const QString cacheDir_;
    mutable std::mutex mutex_;
    std::unique_ptr<DemoSource> demo_;
    CatalogueSnapshot current_;
    QStringList watched_;
    std::vector<qint64> watchTimes_;
    QHash<QString, Measured> index_; // by file path
    int nextId_;
    bool indexChanged_ = false; // measured since the index was saved
    int scans_ = 0;
    std::condition_variable colourWake_; // a catalogue with pictures to measure
    bool stopping_ = false;
    std::thread colourThread_;
};

} // namespace zarvelo::server
