// The skin generator writes every file of the default-skin table with its
// number of states and state size; the gallery takes its screenshot.
#include "ui/skin/skinfiles.h"
#include "ui/skin/skinpicture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// The table's name is turned into a QString with its explicit length, so it needs no terminating
// zero.
QString Name(const TSkinFileInfo& info) {
    return QString::fromLatin1(info.Name.data(), static_cast<qsizetype>(info.Name.size()));
}

// Runs a built program of this project; true when it ends with status 0.
bool RunProgram(const char* program, const QStringList& args) {
    QProcess process;
    // The program's error output goes into the test log. A timeout after 120 seconds, a crash or a
    // non-zero status all count as failure.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromLocal8Bit(program), args);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

class SkinGen : public ::testing::Test {
protected:
    // The generator runs once for the whole suite, writing into one temporary folder that every
    // test reads. Its result is kept in Generated so each test that needs the files can assert it.
    static void SetUpTestSuite() {
        Dir = new QTemporaryDir();
        Generated = RunProgram(ZV_SKIN_GEN, {Dir->path()});
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir removes the folder and the generated files.
        delete Dir;
        Dir = nullptr;
    }

    static inline QTemporaryDir* Dir = nullptr;
    static inline bool Generated = false;
};

TEST_F(SkinGen, WritesEveryFileWithItsStatesAndSize) {
    ASSERT_TRUE(Generated);
    for (const TSkinFileInfo& info : kSkinFiles) {
        const QString name = Name(info);
        const QString path = Dir->filePath(name);
        ASSERT_TRUE(QFileInfo::exists(path)) << name.toStdString();
        const QSize state = info.StateSize;
        // Cursor entries are checked as cursors: the hotspot sits one pixel above and left of the
        // centre, so a 32 × 32 cursor gives (15, 15).
        if (name.endsWith(QLatin1String(".cur"))) {
            const QCursor cursor = LoadSkinCursor(name, Dir->path());
            EXPECT_EQ(cursor.pixmap().size(), state) << name.toStdString();
            EXPECT_EQ(cursor.hotSpot(), QPoint(state.width() / 2 - 1, state.height() / 2 - 1))
                << name.toStdString();
            continue;
        }
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray("png")) << name.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // A picture file is a horizontal strip whose width is the state width times the state
        // count; two 53-wide states give 106.
        EXPECT_EQ(image.size(), QSize(state.width() * info.StateCount, state.height()))
            << name.toStdString();
        // Slicing the strip back must return the table's state size.
        EXPECT_EQ(StateSize(QPixmap::fromImage(image), info.StateCount), state)
            << name.toStdString();
    }
}

TEST_F(SkinGen, SizesTheControlsAsTheWindowsNeedThem) {
    // Returns a copy of the entry. A name missing from the table records a failure and yields an
    // empty entry, so the expectations below fail instead of crashing.
    const auto find = [](std::string_view name) {
        for (const TSkinFileInfo& info : kSkinFiles) {
            if (info.Name == name) {
                return info;
            }
        }
        ADD_FAILURE() << name;
        return TSkinFileInfo{};
    };
    // The category buttons are 53 pixels wide; the local tabs twice that.
    EXPECT_EQ(find("Btn_Cates.png").StateSize.width(), 53);
    EXPECT_EQ(find("Local_Tab.png").StateSize.width(), 2 * 53);
    EXPECT_EQ(find("PrevFav.png").StateSize, QSize(17, 17));
    EXPECT_EQ(find("PrevClose.png").StateSize, QSize(24, 24));
    EXPECT_EQ(find("Pre_HotBkg.png").StateSize, QSize(76, 24));
    EXPECT_EQ(find("Viewer_Btn_Fav.png").StateSize, QSize(43, 48));
    EXPECT_EQ(find("Tip_bkg.png").StateSize, QSize(114, 42));
    EXPECT_EQ(find("PrevBkg.png").StateSize, QSize(422, 242));
    EXPECT_EQ(find("PrevBkgSmall.png").StateSize, QSize(205, 115));
    // Pictures split at fixed positions reach past them.
    EXPECT_GT(find("Bkg_Frm.png").StateSize.width(), 95);
    EXPECT_GT(find("Bkg_Frm.png").StateSize.height(), 172);
    EXPECT_GT(find("Viewer_Hint_Bkg.png").StateSize.width(), 200);
    EXPECT_GT(find("Viewer_Hint_Bkg.png").StateSize.height(), 118);
    EXPECT_GT(find("MnBtn_AutoTime.png").StateSize.width(), 78);
}

TEST_F(SkinGen, GalleryWritesItsScreenshot) {
    ASSERT_TRUE(Generated);
    const QString shot = Dir->filePath(QStringLiteral("gallery.png"));
    // The gallery loads the generated folder as its skin and writes the screenshot to the given
    // path.
    ASSERT_TRUE(RunProgram(ZV_SKIN_GALLERY, {QStringLiteral("--skin"), Dir->path(),
                                             QStringLiteral("--screenshot"), shot}));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
    // The window shows the skin: the caption bar is in the accent colour.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 2)).blue(), 0xFF);
}

} // namespace
} // namespace zarvelo
