/*
 * Serves each picture's files from a disk cache under root_, making a file the first time it is
 * asked for. file() picks one of three routes: a picture backed by a file on this machine goes to
 * machineFile(), a painted original is rendered and saved, and any other variant is scaled from
 * the original, which original() gets back through file() itself. Every route writes through
 * produce(), which uses mutex_, busy_ and done_ so that one thread makes a given target while the
 * others wait. SaveJpeg() does the writing, and PictureMimeType() labels bytes for responses.
 */
#include "tools/catalogue-server/picturestore.h"

#include "platform/savefile.h"
#include "tools/catalogue-server/machinepicture.h"
#include "tools/catalogue-server/wallpaperart.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <utility>

namespace zarvelo::server {

// The trailing '/' lets path() join parts by plain concatenation: a root of "/srv/pics" gives
// "/srv/pics/<size code text>/<name>".
PictureStore::PictureStore(QString root) : root_(QDir(root).absolutePath() + QLatin1Char('/')) {}

QString PictureStore::path(const ServerWallpaper& picture, const SizeCode& code) const {
    return root_ + SizeCodeText(code) + QLatin1Char('/') + picture.name;
}

std::optional<QString> PictureStore::file(const ServerWallpaper& picture, const SizeCode& code,
                                          const VariantSize& variant) {
    if (!picture.sourceFile.isEmpty()) {
        return machineFile(picture, code, variant);
    }
    if (code.origin) {
        const QString target = path(picture, code);
        // The painting is rendered at the original's full size and saved at kOriginalQuality,
        // whatever quality the code carries.
        return produce(target, [&] {
            const QImage painted =
                PaintWallpaper(picture.style, picture.artSeed, picture.artColour, picture.size);
            return SaveJpeg(painted, target, kOriginalQuality);
        });
    }
    const QString target = path(picture, code);
    return produce(target, [&] {
        // This may itself make the original through a nested produce(); its target differs from
        // this variant's, so the two waits never meet on one path.
        const QImage source = original(picture, variant);
        if (source.isNull()) {
            return false;
        }
        return SaveJpeg(MakeVariant(source, variant), target, code.quality);
    });
}

std::optional<QString> PictureStore::machineFile(const ServerWallpaper& picture,
                                                 const SizeCode& code, const VariantSize& variant) {
    // A package's picture of the asked size, else its largest.
    QString source =
        picture.sizedFiles.empty() ? picture.sourceFile : picture.sizedFiles.front().second;
    // When several entries share the asked size, the last one wins; when none does, the largest
    // stays chosen.
    for (const auto& [size, file] : picture.sizedFiles) {
        if (size == variant.size) {
            source = file;
        }
    }
    if (!QFileInfo::exists(source)) {
        return std::nullopt;
    }
    // Bitmaps of the kinds every viewer reads are their own originals; others
    // (vector pictures, WebP) are served as JPEG made from them.
    if (code.origin && ServedAsItIs(source)) {
        return source;
    }
    const QString target = path(picture, code);
    return produce(target, [&] {
        const QImage image =
            ReadMachinePicture(source, variant.size, variant.fit == VariantFit::Fill);
        return SaveJpeg(image, target, code.origin ? kOriginalQuality : code.quality);
    });
}

QImage PictureStore::original(const ServerWallpaper& picture, const VariantSize& variant) {
    // The original is fetched or made through file() first, so a variant reads an existing file
    // rather than painting or decoding a source again.
    const auto file = this->file(picture, SizeCode{0, 0, 0, true}, VariantSize{picture.size});
    if (!file) {
        return {};
    }
    QImageReader reader(*file);
    reader.setAutoTransform(true);
    // A much smaller variant needs no full decode: read the picture at twice
    // the size that covers the variant (JPEG decodes that directly), and let
    // the smooth scaling make the rest.
    const QSize cover = picture.size.scaled(variant.size * 2, Qt::KeepAspectRatioByExpanding);
    if (variant.fit != VariantFit::Original && cover.width() < picture.size.width() &&
        !(reader.transformation() & QImageIOHandler::TransformationRotate90)) {
        reader.setScaledSize(cover);
    }
    return reader.read();
}

std::optional<QString> PictureStore::produce(const QString& target,
                                             const std::function<bool()>& make) {
    // This check runs without the lock, so a file already on disk is returned without waiting on
    // other threads.
    if (QFileInfo::exists(target)) {
        return target;
    }
    std::unique_lock lock(mutex_);
    while (busy_.contains(target)) {
        done_.wait(lock);
    }
    // This check runs again after waiting, since the thread that held the target may have just
    // written it.
    if (QFileInfo::exists(target)) {
        return target;
    }
    busy_.insert(target);
    // The lock is released while the picture is made, so other targets are made in parallel.
    // Waiters on this target stay blocked because it is in busy_.
    lock.unlock();
    const bool ok = make();
    lock.lock();
    busy_.remove(target);
    // Waiters wake even on failure; each finds no file, so one of them marks the target busy and
    // tries again.
    done_.notify_all();
    if (!ok) {
        return std::nullopt;
    }
    ++made_;
    return target;
}

bool SaveJpeg(const QImage& image, const QString& path, int quality) {
    if (image.isNull() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    // Converting to RGB32 drops any alpha channel, which JPEG cannot store.
    return writer.write(image.convertToFormat(QImage::Format_RGB32)) &&
           platform::CommitSaveFile(file);
}

const char* PictureMimeType(const QByteArray& head) {
    if (head.startsWith("\xFF\xD8")) {
        return "image/jpeg";
    }
    if (head.startsWith("\x89PNG")) {
        return "image/png";
    }
    if (head.startsWith("GIF8")) {
        return "image/gif";
    }
    if (head.startsWith("BM")) {
        return "image/bmp";
    }
    // A head shorter than 12 bytes gives a short mid() that cannot equal the four letters, so it
    // falls through to the generic type.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") {
        return "image/webp";
    }
    return "application/octet-stream";
}

} // namespace zarvelo::server
