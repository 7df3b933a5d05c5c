// Fitting pictures into display boxes.

#include "tests/support/testenv.h"
#include "wallpaper/fitbitmap.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

TEST(FitBitmap, SizesForBoxes) {
    struct Case {
        QSize picture, box;
        bool crop;
        QSize result;
    };
    const Case cases[] = {
        {{1920, 1080}, {79, 79}, true, {79, 44}},
        {{1080, 1920}, {79, 79}, true, {79, 79}},   // width fitted to 79 × 140, top kept
        {{1080, 1920}, {79, 79}, false, {79, 140}}, // no crop
        {{30, 30}, {80, 80}, true, {80, 80}},       // small pictures fill the box
        {{50, 30}, {80, 80}, true, {50, 30}},       // own size
        {{1920, 1080}, {880, 510}, true, {880, 495}},
        {{600, 1000}, {880, 510}, true, {306, 510}}, // height fitted
        {{1000, 400}, {300, 900}, true, {300, 120}},
    };
    for (const Case& c : cases) {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        FitBitmap(image, c.box.width(), c.box.height(), c.crop);
        EXPECT_EQ(image.size(), c.result) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(FitBitmap, CropKeepsTheTop) {
    QImage image(100, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 100, 50, Qt::red);
    FitBitmap(image, 50, 50, true); // 50 × 100, cut to the top 50 rows
    ASSERT_EQ(image.size(), QSize(50, 50));
    EXPECT_EQ(QColor(image.pixel(25, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(25, 40)), QColor(Qt::blue));
}

class LoadPicFitTest : public test::TempHomeTest {};

TEST_F(LoadPicFitTest, LoadsFitsAndGivesAlpha) {
    struct Case {
        const char* format;
        QSize picture, box, result;
    };
    const Case cases[] = {
        {"JPG", {1920, 1080}, {880, 510}, {880, 495}}, // decoded at the reduced size
        {"PNG", {1080, 1920}, {79, 79}, {79, 79}},
        {"BMP", {30, 30}, {80, 80}, {80, 80}},
        {"ICO", {50, 30}, {80, 80}, {50, 30}},
    };
    for (const Case& c : cases) {
        const QString file = home_.root() + "pic." + QString::fromLatin1(c.format).toLower();
        QImage source(c.picture, QImage::Format_RGB32);
        source.fill(Qt::green);
        ASSERT_TRUE(source.save(file, c.format)) << c.format;
        QImage png;
        ASSERT_TRUE(LoadPicFit(png, c.box.width(), c.box.height(), file)) << c.format;
        EXPECT_EQ(png.size(), c.result) << c.format;
        EXPECT_TRUE(png.hasAlphaChannel()) << c.format;
    }
}

TEST_F(LoadPicFitTest, UnreadableFileLeavesTheImage) {
    QImage png(5, 5, QImage::Format_ARGB32);
    ASSERT_TRUE(test::WriteFile(home_.root() + "bad.jpg", "not a picture"));
    EXPECT_FALSE(LoadPicFit(png, 80, 80, home_.root() + "bad.jpg"));
    EXPECT_FALSE(LoadPicFit(png, 80, 80, home_.root() + "missing.png"));
    EXPECT_EQ(png.size(), QSize(5, 5));
}

} // namespace
} // namespace zarvelo
