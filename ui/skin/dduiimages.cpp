/*
 * Implements the three picture holders: the list cuts strips into equal slices, the storage keeps
 * pictures at free indices, and the image control paints one picture at the top-left corner. Both
 * holders load through LoadSkinPicture and give a null pixmap for any index out of range.
 */
#include "ui/skin/dduiimages.h"

#include "ui/skin/skinpicture.h"

#include <QPainter>

namespace zarvelo {

int TDDUIImageList::AddStrip(const QPixmap& strip) {
    // A null strip or a width below 1 adds nothing, which also keeps the division below from
    // dividing by zero.
    if (strip.isNull() || FWidth < 1) {
        return 0;
    }
    // A partial slice at the end is dropped; a 100-pixel strip with width 32 gives 3 images, and
    // slices are cut no taller than the strip.
    const int count = strip.width() / FWidth;
    for (int i = 0; i < count; ++i) {
        FImages.push_back(strip.copy(i * FWidth, 0, FWidth, std::min(FHeight, strip.height())));
    }
    return count;
}

int TDDUIImageList::LoadStrip(const QString& name, const QString& dir) {
    return AddStrip(LoadSkinPicture(name, dir));
}

QPixmap TDDUIImageList::Image(int index) const {
    return index >= 0 && index < Count() ? FImages[static_cast<size_t>(index)] : QPixmap();
}

void TDDUIImageStorage::SetImage(int index, const QPixmap& picture) {
    if (index < 0) {
        return;
    }
    if (index >= Count()) {
        // Gaps become null pixmaps; setting index 5 on an empty storage makes Count 6.
        FImages.resize(static_cast<size_t>(index) + 1);
    }
    FImages[static_cast<size_t>(index)] = picture;
}

void TDDUIImageStorage::LoadImage(int index, const QString& name, const QString& dir) {
    SetImage(index, LoadSkinPicture(name, dir));
}

QPixmap TDDUIImageStorage::Image(int index) const {
    return index >= 0 && index < Count() ? FImages[static_cast<size_t>(index)] : QPixmap();
}

void TDDUIImage::SetPicture(const QPixmap& picture) {
    FPicture = picture;
    if (FAutoSize && !FPicture.isNull()) {
        resize(FPicture.size());
    }
    update();
}

void TDDUIImage::SetAutoSize(bool on) {
    FAutoSize = on;
    // Setting the picture again applies the new auto-size at once.
    SetPicture(FPicture);
}

void TDDUIImage::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, FPicture);
}

} // namespace zarvelo
