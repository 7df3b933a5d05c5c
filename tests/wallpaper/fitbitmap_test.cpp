// Fitting pictures into display boxes.

#include "tests/support/testenv.h"
#include "wallpaper/fitbitmap.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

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

// A picture with detail everywhere: a gradient under many coloured rings,
// half transparent on the right when asked.
QImage DetailedPicture(QSize size, bool alpha) {
    QImage art(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    art.fill(Qt::transparent);
    QPainter painter(&art);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(alpha ? QRect(0, 0, size.width() / 2, size.height()) : art.rect(), gradient);
    for (int i = 0; i < 300; ++i) {
        painter.setPen(QColor::fromHsv((i * 37) % 360, 200, 220));
        painter.drawEllipse(QPoint((i * 97) % size.width(), (i * 53) % size.height()), 20 + i % 60,
                            10 + i % 40);
    }
    return art;
}

// The mean difference per channel (alpha included) of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum +=
                std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
        }
    }
    return sum / (4.0 * x.width() * x.height());
}

// Reduced decoding and the filtered last step look like fitting the whole
// decoded file: exact JPEG reductions (1/2, 1/4), sizes that allow none, and
// a picture with transparency.
TEST_F(LoadPicFitTest, ReducedDecodingLooksLikeFittingTheWholePicture) {
    struct Case {
        const char* format;
        QSize picture, box, result;
        bool alpha;
    };
    const Case cases[] = {
        {"JPG", {1920, 1080}, {860, 466}, {860, 466}, false},
        {"JPG", {3840, 2160}, {880, 510}, {880, 495}, false},
        {"JPG", {1921, 1081}, {860, 466}, {860, 466}, false},
        {"JPG", {1200, 700}, {860, 466}, {860, 466}, false},
        {"PNG", {1200, 700}, {860, 466}, {860, 466}, true},
    };
    for (const Case& c : cases) {
        const QString file = home_.root() + "detail." + QString::fromLatin1(c.format).toLower();
        ASSERT_TRUE(DetailedPicture(c.picture, c.alpha).save(file, c.format, 90)) << c.format;
        QImage reference(file);
        ASSERT_FALSE(reference.isNull());
        FitBitmap(reference, c.box.width(), c.box.height(), true);
        QImage png;
        ASSERT_TRUE(LoadPicFit(png, c.box.width(), c.box.height(), file));
        ASSERT_EQ(png.size(), c.result) << c.format << c.picture.width();
        EXPECT_EQ(png.format(), QImage::Format_ARGB32);
        EXPECT_EQ(reference.size(), c.result);
        EXPECT_LT(MeanDifference(png, reference), 1.5) << c.format << c.picture.width();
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
