#pragma once

// The server's picture files: each original and each size variant is made on
// its first request and kept on disk under the store's folder
// ("<root>/<size code>/<picture name>"), so later requests only read a file.
//
// Thread contract: file() may be called from any number of threads at once.
// A file is made by one thread only; other requests for the same file wait
// for it and then share it. Files appear atomically (written to a temporary
// name and renamed), so a reader never sees half a picture.

#include "tools/catalogue-server/servercatalogue.h"
#include "tools/catalogue-server/sizecode.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace zarvelo::server {

class PictureStore {
public:
    // root: the folder of the store; created on demand.
    explicit PictureStore(QString root);

    // The file of the picture in the variant `code` asks for (the size the
    // caller got from OfferedVariant), made when missing; nullopt when it
    // cannot be made. A JPEG, PNG, GIF or BMP file on this machine is its own
    // original.
    [[nodiscard]] std::optional<QString> file(const ServerWallpaper& picture, const SizeCode& code,
                                              const VariantSize& variant);
    // Where that variant is kept (whether or not it exists yet).
    [[nodiscard]] QString path(const ServerWallpaper& picture, const SizeCode& code) const;
    // How many files this store has made since it was created.
    [[nodiscard]] int madeCount() const { return made_.load(); }

    // JPEG quality of painted originals.
    static constexpr int kOriginalQuality = 92;

private:
    std::optional<QString> produce(const QString& path, const std::function<bool()>& make);
    // A picture of a file on this machine: served as it is, or made from it
    // (a vector picture rendered at the variant's size).
    std::optional<QString> machineFile(const ServerWallpaper& picture, const SizeCode& code,
                                       const VariantSize& variant);
    // The original's pixels, read at a size enough for the variant.
    [[nodiscard]] QImage original(const ServerWallpaper& picture, const VariantSize& variant);

    QString root_;
    std::mutex mutex_;
    std::condition_variable done_;
    QSet<QString> busy_; // files being made, guarded by mutex_
    std::atomic<int> made_{0};
};

// Writes a picture as JPEG, atomically; false on failure.
bool SaveJpeg(const QImage& image, const QString& path, int quality);
// The MIME type of picture bytes, from their signature.
[[nodiscard]] const char* PictureMimeType(const QByteArray& head);

} // namespace zarvelo::server
