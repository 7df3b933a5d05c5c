// Picture types by signature, extensions and conversion.
#include "imaging/pictype.h"

#include "tests/support/testenv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

class PicTypeTest : public test::TempHomeTest {
protected:
    // A failed write fails the test without stopping it, and the path is still returned.
    QString File(const char* name, const QByteArray& bytes) const {
        const QString path = home_.root() + QLatin1String(name);
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return path;
    }
    // A small picture in the given Qt format.
    static QByteArray Encoded(const char* format) {
        // A single-colour 8 x 6 picture, which the conversion test checks by pixel after a round
        // trip.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 40));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format)) << format;
        return bytes;
    }
};

// The type comes from the leading bytes: each case becomes its own file, an unknown signature
// answers ptNone and an empty file ptEmpty, neither with an error text.
TEST_F(PicTypeTest, TypeBySignature) {
    const std::pair<QByteArray, TPicType> cases[] = {
        {QByteArray("BM\0\0", 4), ptBMP},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), ptJPG},
        {QByteArray("GIF89a"), ptGIF},
        {QByteArray("\x0A\x05\x01", 3), ptPCX},
        {QByteArray("\x89PNG"), ptPNG},
        {QByteArray("8BPS"), ptPSD},
        {QByteArray("\x59\xA6\x6A\x95", 4), ptRAS},
        {QByteArray("\x01\xDA\x01", 3), ptSGI},
        {QByteArray("II*\0", 4), ptTIFF},
        {QByteArray("MM\0*", 4), ptNone},    // big-endian TIFF
        {QByteArray("\0\0\1\0", 4), ptNone}, // an icon
        {QByteArray("<html>"), ptNone},
        {QByteArray(), ptEmpty},
    };
    int n = 0;
    for (const auto& [bytes, type] : cases) {
        // Names run f0, f1 and so on, so no case overwrites another.
        const QString path = File(("f" + std::to_string(n++)).c_str(), bytes);
        QString error;
        EXPECT_EQ(GetPicType(path, &error), type) << bytes.toHex().toStdString();
        EXPECT_TRUE(error.isEmpty());
    }
    // A PNG stored under a .jpg name is a PNG.
    EXPECT_EQ(GetPicType(File("png.jpg", Encoded("png"))), ptPNG);
}

// A one-byte file and a missing file both answer ptNone with a message, unlike the empty file
// above, which is ptEmpty without one.
TEST_F(PicTypeTest, UnreadableFilesReportAnError) {
    QString error;
    EXPECT_EQ(GetPicType(File("one", "B"), &error), ptNone);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(GetPicType(home_.root() + QStringLiteral("missing"), &error), ptNone);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PicTypeTest, ExtensionsAndPictureObjects) {
    const std::tuple<TPicType, const char*, const char*> types[] = {
        {ptNone, "", nullptr},    {ptEmpty, "", nullptr},     {ptBMP, ".bmp", "bmp"},
        {ptJPG, ".jpg", "jpg"},   {ptGIF, ".gif", "gif"},     {ptPCX, ".pcx", nullptr},
        {ptPNG, ".png", "png"},   {ptPSD, ".psd", nullptr},   {ptRAS, ".ras", nullptr},
        {ptSGI, ".sgi", nullptr}, {ptTIFF, ".tiff", nullptr}, {ptICO, ".ico", "ico"},
    };
    for (const auto& [type, ext, format] : types) {
        EXPECT_EQ(GetPicTypeExt(type), QLatin1String(ext)) << type;
        const std::optional<TPicture> pic = CreatePicOfType(type);
        // A type gets a picture object exactly when it has a Qt format here; that object holds the
        // format and no image yet.
        EXPECT_EQ(pic.has_value(), format != nullptr) << type;
        if (pic) {
            EXPECT_EQ(pic->format, QByteArray(format));
            EXPECT_TRUE(pic->image.isNull());
        }
    }
    for (const char* ext : {".bmp", ".ico", ".png", ".gif", ".jpg"}) {
        // CreatePicOfExt wants a lower-case extension with its dot: .JPG, .jpeg, bmp and an empty
        // one fail, and .tiff fails though GetPicTypeExt gives it.
        EXPECT_TRUE(CreatePicOfExt(QLatin1String(ext))) << ext;
    }
    for (const char* ext : {".JPG", ".jpeg", ".tiff", "", "bmp"}) {
        EXPECT_FALSE(CreatePicOfExt(QLatin1String(ext))) << ext;
    }

    const std::pair<const char*, const char*> names[] = {
        {"/a/b/PIC.JPEG", ".jpg"}, {"x.Png", ".png"},         {"noext", ""},
        {"/a.b/noext", ""},        {"archive.tar.gz", ".gz"}, {"x.jpeg", ".jpg"},
    };
    for (const auto& [name, ext] : names) {
        // GetPicExt lower-cases, maps .jpeg to .jpg and takes only the last suffix of the file
        // name, so a dot in a folder name gives no extension.
        EXPECT_EQ(GetPicExt(QLatin1String(name)), QLatin1String(ext)) << name;
    }
}

TEST_F(PicTypeTest, ConvertPngStoredAsJpgToBmp) {
    // Conversion goes by content, not the source name: a PNG named wall.jpg must become a real BMP
    // of the same size.
    const QString source = File("wall.jpg", Encoded("png"));
    const QString target = home_.root() + QStringLiteral("wall.bmp");
    EXPECT_EQ(ConvertPicture(source, target), QStringLiteral("Done"));
    EXPECT_EQ(GetPicType(target), ptBMP);
    const QImage back(target);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(8, 6));
    // The exact colour must survive because both PNG and BMP are lossless.
    EXPECT_EQ(back.pixelColor(3, 3), QColor(200, 30, 40));

    // Every readable format into every writable one.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9"
                         "\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                         "\x02\x02\x44\x01\x00\x3b",
                         43);
    // Four sources by four targets, so 16 conversions; each must answer Done and give a file Qt
    // reads back.
    const std::pair<const char*, QByteArray> sources[] = {{"s.bmp", Encoded("bmp")},
                                                          {"s.jpg", Encoded("jpg")},
                                                          {"s.png", Encoded("png")},
                                                          {"s.gif", gif}};
    const std::pair<const char*, TPicType> targets[] = {
        {"t.bmp", ptBMP}, {"t.jpg", ptJPG}, {"t.png", ptPNG}, {"t.ico", ptNone}};
    for (const auto& [name, bytes] : sources) {
        const QString src = File(name, bytes);
        for (const auto& [targetName, type] : targets) {
            const QString dst = home_.root() + QLatin1String(targetName);
            EXPECT_EQ(ConvertPicture(src, dst), QStringLiteral("Done")) << name << targetName;
            EXPECT_EQ(GetPicType(dst), type) << name << targetName;
            EXPECT_FALSE(QImage(dst).isNull()) << name << targetName;
        }
    }
}

TEST_F(PicTypeTest, ConversionFailuresAnswerMessagesAndWriteNothing) {
    const QString target = home_.root() + QStringLiteral("out.bmp");
    const QString missing = home_.root() + QStringLiteral("none.png");
    // A missing source answers this exact text, with the path.
    EXPECT_EQ(ConvertPicture(missing, target),
              QStringLiteral("File \"%1\" does not exist").arg(missing));

    struct Case {
        const char* what;
        QString source;
        QString target;
    };
    // Covers a TIFF source, unknown or empty bytes, a PNG signature with a broken body, targets
    // whose extension is not writable, and a target folder that does not exist.
    const Case cases[] = {
        {"tiff source", File("a.tiff", QByteArray("II*\0\x08\0\0\0", 8)), target},
        {"unknown bytes", File("a.dat", "hello"), target},
        {"empty source", File("empty.png", QByteArray()), target},
        {"damaged png", File("bad.png", QByteArray("\x89PNG\r\n\x1a\n garbage", 17)), target},
        {"gif target", File("ok.png", Encoded("png")), home_.root() + QStringLiteral("out.gif")},
        {"unknown target", File("ok2.png", Encoded("png")),
         home_.root() + QStringLiteral("out.tga")},
        {"target folder missing", File("ok3.png", Encoded("png")),
         home_.root() + QStringLiteral("no/dir/out.bmp")},
    };
    for (const Case& c : cases) {
        const QString answer = ConvertPicture(c.source, c.target);
        EXPECT_NE(answer, QStringLiteral("Done")) << c.what;
        EXPECT_FALSE(answer.isEmpty()) << c.what;
        // A failed conversion must leave no file, not even a partial one, at the target.
        EXPECT_FALSE(QFile::exists(c.target)) << c.what;
    }
}

} // namespace
} // namespace zarvelo
