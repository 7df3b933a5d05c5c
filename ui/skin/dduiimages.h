#pragma once

// Picture holders of the kit: an image list (equal-sized images cut from
// strips), an image storage (pictures by index) and an image control.
//
// Thread contract: GUI thread only.

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace zarvelo {

class TDDUIImageList {
public:
    TDDUIImageList(int width, int height) : FWidth(width), FHeight(height) {}

    [[nodiscard]] int Width() const { return FWidth; }
    [[nodiscard]] int Height() const { return FHeight; }
    // Appends every whole image of a strip (strip width / Width images).
    // Returns the number of images added.
    int AddStrip(const QPixmap& strip);
    int LoadStrip(const QString& name, const QString& dir = QString());
    [[nodiscard]] int Count() const { return static_cast<int>(FImages.size()); }
    // The image at index; a null pixmap out of range.
    [[nodiscard]] QPixmap Image(int index) const;
    void Clear() { FImages.clear(); }

private:
    int FWidth;
    int FHeight;
    std::vector<QPixmap> FImages;
};

class TDDUIImageStorage {
public:
    // Stores the picture at index, growing the storage as needed.
    void SetImage(int index, const QPixmap& picture);
    void LoadImage(int index, const QString& name, const QString& dir = QString());
    [[nodiscard]] int Count() const { return static_cast<int>(FImages.size()); }
    // The picture at index; a null pixmap out of range.
    [[nodiscard]] QPixmap Image(int index) const;

private:
    std::vector<QPixmap> FImages;
};

// Shows one picture at its own size at the top-left corner.
class TDDUIImage : public QWidget {
    Q_OBJECT
public:
    explicit TDDUIImage(QWidget* parent = nullptr) : QWidget(parent) {}

    void SetPicture(const QPixmap& picture);
    [[nodiscard]] const QPixmap& Picture() const { return FPicture; }
    // Sizes the control to its picture, now and on every new picture.
    void SetAutoSize(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    bool FAutoSize = true;
};

} // namespace zarvelo
