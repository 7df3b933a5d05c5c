// The catalogue of this machine's wallpapers, served over HTTP by the real
// server: the metadata of Debian's installed wallpapers (gnome-backgrounds,
// desktop-base) and of fixture packages and folders of the test's own, the
// sizes each offers, vector pictures rendered at the asked size, colours
// taken from the pictures, folders followed without a restart, and the caps
// on what is read from files the server does not own.

#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/colourclass.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <zlib.h>

#include <map>

namespace zarvelo::test {
namespace {

using nlohmann::json;
using server::CatalogueServer;
using server::LocalFolders;
using server::ServerOptions;

const QString kSystem = QStringLiteral("系统壁纸");
const QString kMine = QStringLiteral("我的壁纸");

bool SavePicture(const QString& path, QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

// Half red, half blue: a sharp edge in the middle at any size.
const QByteArray kTwoColourSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200' viewBox='0 0 400 200'>"
    "<rect x='0' y='0' width='200' height='200' fill='#ff0000'/>"
    "<rect x='200' y='0' width='200' height='200' fill='#0000ff'/></svg>";

// The fixture folders: a data folder of the test's own (a wallpaper list, a
// package described by metadata.desktop, plain pictures), the user's
// wallpaper folder and a folder named by the setting.
struct Fixture {
    explicit Fixture(const QString& root) : root(root) {}

    [[nodiscard]] QString data() const { return root + QStringLiteral("/share"); }
    [[nodiscard]] QString user() const { return root + QStringLiteral("/Pictures/Wallpapers"); }
    [[nodiscard]] QString holiday() const { return root + QStringLiteral("/假日"); }
    [[nodiscard]] QString settings() const { return root + QStringLiteral("/Config.dat"); }

    void write() const {
        const QString pack = data() + QStringLiteral("/wallpapers/TestPack");
        WriteFile(pack + QStringLiteral("/metadata.desktop"),
                  "[Desktop Entry]\nName=Test Pack\nName[zh_CN]=测试壁纸包\n"
                  "X-KDE-PluginInfo-Author=Fixture Painter\n");
        SavePicture(pack + QStringLiteral("/contents/images/1920x1080.png"), {1920, 1080},
                    Qt::darkGreen);
        SavePicture(pack + QStringLiteral("/contents/images/1280x1024.png"), {1280, 1024},
                    Qt::darkGreen);
        SavePicture(data() + QStringLiteral("/backgrounds/extra/sunset.jpg"), {1600, 1200},
                    QColor(255, 140, 0));
        SavePicture(user() + QStringLiteral("/猫/小白.png"), {1280, 800}, Qt::white);
        WriteFile(user() + QStringLiteral("/two-colours.svg"), kTwoColourSvg);
        SavePicture(holiday() + QStringLiteral("/海边.jpg"), {1920, 1200}, QColor(0, 120, 255));
        WriteFile(settings(), ("[LocalCatalogue]\nFolders=" + holiday() + "\n").toUtf8());
    }

    [[nodiscard]] LocalFolders folders(bool withSystem) const {
        LocalFolders f;
        f.dataDirs = QStringList{data()};
        if (withSystem) {
            f.dataDirs << QStringLiteral("/usr/share");
        }
        f.userFolder = user();
        f.settingsFile = settings();
        return f;
    }

    QString root;
};

std::unique_ptr<CatalogueServer> StartLocal(const LocalFolders& folders, const QString& dataDir) {
    ServerOptions options;
    options.dataDir = dataDir;
    options.local = folders;
    return StartServer(options);
}

json All(int port) {
    return Fetch(port, "/api/wallpaper?recommend=1&start=0&count=100").json();
}

const json* ByTitle(const json& list, const QString& title) {
    for (const json& item : list["list"]) {
        if (item.value("title", std::string()) == title.toStdString()) {
            return &item;
        }
    }
    return nullptr;
}

std::string PictureName(const json& item) {
    const std::string url = item.value("url", std::string());
    return url.substr(url.rfind('/') + 1);
}

std::map<int, std::string> CategoryNames(int port) {
    std::map<int, std::string> names;
    const json doc = Fetch(port, "/api/category").json();
    for (const json& c : doc["list"]) {
        names[c["id"].get<int>()] = c["name"].get<std::string>();
    }
    return names;
}

QImage Picture(const Reply& reply) {
    return QImage::fromData(QByteArray::fromStdString(reply.body));
}

// One server over Debian's wallpapers and the fixture, for the whole table:
// measuring the installed pictures once is enough.
class MachineCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture_ = std::make_unique<Fixture>(dir_->path());
        fixture_->write();
        server_ = StartLocal(fixture_->folders(true), dir_->path() + QStringLiteral("/server"));
    }
    static void TearDownTestSuite() {
        server_.reset();
        fixture_.reset();
        dir_.reset();
    }
    void SetUp() override { ASSERT_NE(server_, nullptr); }

    static int port() { return server_->port(); }

    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline std::unique_ptr<Fixture> fixture_;
    static inline std::unique_ptr<CatalogueServer> server_;
};

struct MetadataCase {
    const char* label;
    const char* title;
    const char* category;
    const char* tag;
    const char* author;               // found by a keyword search; empty for none
    std::vector<std::string> offered; // size codes served
    std::vector<std::string> refused; // size codes answered 404
};

void PrintTo(const MetadataCase& c, std::ostream* out) {
    *out << c.label;
}

class MetadataTable : public MachineCatalogue,
                      public ::testing::WithParamInterface<MetadataCase> {};

TEST_P(MetadataTable, NamesAuthorsTagsAndSizesComeFromTheMetadata) {
    const MetadataCase& c = GetParam();
    const json list = All(port());
    const json* item = ByTitle(list, QString::fromUtf8(c.title));
    ASSERT_NE(item, nullptr) << c.title << " in " << list.dump();
    EXPECT_EQ(CategoryNames(port())[(*item)["category_id"].get<int>()], c.category);
    EXPECT_EQ((*item)["tag"], c.tag);

    if (*c.author != '\0') {
        const json found =
            Fetch(port(), "/api/wallpaper?keywords=" + EncodeQuery(QString::fromUtf8(c.author)) +
                              "&start=0&count=100")
                .json();
        bool listed = false;
        for (const json& f : found["list"]) {
            listed = listed || f["id"] == (*item)["id"];
        }
        EXPECT_TRUE(listed) << c.author;
    }
    const std::string name = PictureName(*item);
    for (const std::string& code : c.offered) {
        const Reply r = Fetch(port(), "/wallpapers/" + code + "/" + name);
        ASSERT_EQ(r.status, 200) << code;
        const QImage image = Picture(r);
        const auto w = std::stoi(code.substr(0, code.find('_')));
        const auto h = std::stoi(code.substr(code.find('_') + 1));
        EXPECT_EQ(image.size(), QSize(w, h)) << code;
    }
    for (const std::string& code : c.refused) {
        EXPECT_EQ(Fetch(port(), "/wallpapers/" + code + "/" + name).status, 404) << code;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MetadataTable,
    ::testing::Values(
        // gnome-backgrounds: a list entry with a light and a dark SVG.
        MetadataCase{"ListLight", "Blobs", "系统壁纸", "浅色", "", {"1920_1080_85"}, {}},
        MetadataCase{"ListDark", "Blobs（深色）", "系统壁纸", "深色", "", {"1366_768_85"}, {}},
        // desktop-base: a list entry whose file is a background description
        // with one picture per size; the package of the same pictures adds
        // its author.
        MetadataCase{"ListDescription",
                     "Joy",
                     "系统壁纸",
                     "",
                     "Adrien Aubourg",
                     {"1280_720_85", "3840_2160_85"},
                     {"2560_1440_85", "1440_900_85"}},
        // desktop-base: a package only (metadata.json), its sizes offered.
        MetadataCase{"PackageJson",
                     "Lines Lock Screen",
                     "系统壁纸",
                     "",
                     "Juliette Taka Belin",
                     {"2560_1080_85", "1280_1024_85"},
                     {"1920_1440_85", "1680_1050_85"}},
        // The fixture's package (metadata.desktop): Chinese name, two sizes.
        MetadataCase{"PackageDesktop",
                     "测试壁纸包",
                     "系统壁纸",
                     "",
                     "Fixture Painter",
                     {"1920_1080_85", "1280_1024_85"},
                     {"1440_900_85", "1600_1200_85"}},
        // Plain folders: file names as titles; in the user's folders the
        // sub-folder is the tag, and the setting's folder a category.
        MetadataCase{"PlainSystem", "sunset", "系统壁纸", "", "", {"1600_1200_85"}, {}},
        MetadataCase{"PlainUser", "小白", "我的壁纸", "猫", "", {"1280_800_85"}, {}},
        MetadataCase{"SettingFolder", "海边", "假日", "", "", {"1920_1080_85"}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MachineCatalogue, VectorPicturesAreRenderedAtTheAskedSize) {
    const json list = All(port());
    const json* item = ByTitle(list, QStringLiteral("two-colours"));
    ASSERT_NE(item, nullptr);
    // Offered as large as a screen gets, whatever the drawing's own size.
    EXPECT_EQ((*item)["width"], 3840);
    EXPECT_EQ((*item)["height"], 1920);
    const Reply r = Fetch(port(), "/wallpapers/1920_1080_85/" + PictureName(*item));
    ASSERT_EQ(r.status, 200);
    const QImage image = Picture(r);
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    // Covered and cut evenly: the edge stays in the middle, and sharp.
    const auto isRed = [&](int x) { return qRed(image.pixel(x, 540)) > 200; };
    const auto isBlue = [&](int x) { return qBlue(image.pixel(x, 540)) > 200; };
    EXPECT_TRUE(isRed(2) && isRed(954));
    EXPECT_TRUE(isBlue(966) && isBlue(1917));

    // The origin of a vector picture is a JPEG at its offered size.
    const QImage origin = Picture(Fetch(port(), "/wallpapers/origin/" + PictureName(*item)));
    EXPECT_EQ(origin.size(), QSize(3840, 1920));
    // A real one from gnome-backgrounds, at a size of its own.
    const json* blobs = ByTitle(list, QStringLiteral("Blobs"));
    ASSERT_NE(blobs, nullptr);
    EXPECT_EQ(Picture(Fetch(port(), "/wallpapers/205_115_100/" + PictureName(*blobs))).size(),
              QSize(205, 115));
}

TEST_F(MachineCatalogue, ColourFilterUsesThePicturesColours) {
    const json list = All(port());
    for (const auto& [title, colour] : std::vector<std::pair<QString, QColor>>{
             {QStringLiteral("海边"), QColor(0, 120, 255)},
             {QStringLiteral("sunset"), QColor(255, 140, 0)},
             {QStringLiteral("测试壁纸包"), QColor(Qt::darkGreen)}}) {
        const json* item = ByTitle(list, title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        // Colours are measured after the first lists, a few pictures at a time.
        const std::string query =
            "/api/wallpaper?color=" +
            std::to_string(server::ColourValue(server::ColourClassOf(colour))) +
            "&start=0&count=100";
        const auto listed = [&] {
            const json found = Fetch(port(), query).json();
            for (const json& f : found["list"]) {
                if (f["id"] == (*item)["id"]) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(listed, 240000)) << title.toStdString();
    }
}

// Fingerprints of every file under a folder: path, size, time, content hash.
std::map<QString, QByteArray> Fingerprints(const QString& folder) {
    std::map<QString, QByteArray> prints;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        prints[path] = QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha1) +
                       QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    }
    return prints;
}

class FollowedFolders : public TempHomeTest {};

TEST_F(FollowedFolders, NewAndRemovedFilesShowInTheNextListAndNothingIsWritten) {
    const Fixture fixture(home_.root() + QStringLiteral("fixture"));
    fixture.write();
    const auto before = Fingerprints(fixture.root);
    const auto srv = StartLocal(fixture.folders(false), home_.root() + QStringLiteral("server"));
    ASSERT_NE(srv, nullptr);
    const int port = srv->port();
    ASSERT_NE(ByTitle(All(port), QStringLiteral("小白")), nullptr);
    ASSERT_EQ(ByTitle(All(port), QStringLiteral("新来的")), nullptr);

    // A new picture in a new sub-folder: listed, with its tag, at once.
    ASSERT_TRUE(
        SavePicture(fixture.user() + QStringLiteral("/狗/新来的.jpg"), {1920, 1080}, Qt::yellow));
    const json list = All(port);
    const json* added = ByTitle(list, QStringLiteral("新来的"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ((*added)["tag"], "狗");
    bool tagListed = false;
    const json categories = Fetch(port, "/api/category").json();
    for (const json& c : categories["list"]) {
        for (const json& t : c["tag"]) {
            tagListed = tagListed || t["name"] == "狗";
        }
    }
    EXPECT_TRUE(tagListed);
    EXPECT_EQ(Fetch(port, "/wallpapers/205_115_100/" + PictureName(*added)).status, 200);

    // Removed: gone from the next list, and its pictures are no longer served.
    ASSERT_TRUE(QFile::remove(fixture.user() + QStringLiteral("/猫/小白.png")));
    const json after = All(port);
    EXPECT_EQ(ByTitle(after, QStringLiteral("小白")), nullptr);
    const json* kept = ByTitle(after, QStringLiteral("新来的"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ((*kept)["id"], (*added)["id"]) << "ids stay with their files";

    // A folder added to the setting is a category of the next list.
    const QString more = home_.root() + QStringLiteral("fixture/更多");
    ASSERT_TRUE(SavePicture(more + QStringLiteral("/雪山.png"), {1280, 1024}, Qt::gray));
    ASSERT_TRUE(
        WriteFile(fixture.settings(),
                  ("[LocalCatalogue]\nFolders=" + fixture.holiday() + ";" + more + "\n").toUtf8()));
    const json withMore = All(port);
    const json* snow = ByTitle(withMore, QStringLiteral("雪山"));
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(CategoryNames(port)[(*snow)["category_id"].get<int>()], "更多");

    // The pictures were only read: the fixture holds what the test wrote.
    auto now = Fingerprints(fixture.root);
    now.erase(fixture.user() + QStringLiteral("/狗/新来的.jpg"));
    now.erase(more + QStringLiteral("/雪山.png"));
    now.erase(fixture.settings());
    auto expected = before;
    expected.erase(fixture.user() + QStringLiteral("/猫/小白.png"));
    expected.erase(fixture.settings());
    EXPECT_EQ(now, expected);
}

TEST_F(FollowedFolders, DemoUntilTheFirstPictureAppears) {
    LocalFolders folders;
    folders.dataDirs = {home_.root() + QStringLiteral("empty-share")};
    folders.userFolder = home_.root() + QStringLiteral("Pictures/Wallpapers");
    const auto srv = StartLocal(folders, home_.root() + QStringLiteral("server"));
    ASSERT_NE(srv, nullptr);
    EXPECT_EQ(CategoryNames(srv->port()).size(), 13U) << "the demo's categories";

    // The folder did not exist at start; made now, it is seen.
    ASSERT_TRUE(
        SavePicture(folders.userFolder + QStringLiteral("/第一张.png"), {1920, 1080}, Qt::red));
    const auto names = CategoryNames(srv->port());
    ASSERT_EQ(names.size(), 1U);
    EXPECT_EQ(names.begin()->second, kMine.toStdString());
    EXPECT_NE(ByTitle(All(srv->port()), QStringLiteral("第一张")), nullptr);
}

// A PNG that claims the given size (a valid header and nothing else).
QByteArray PngHeaderOnly(quint32 width, quint32 height) {
    QByteArray ihdr("IHDR");
    for (const quint32 v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            ihdr.append(char((v >> shift) & 0xFF));
        }
    }
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append("\x00\x00\x00\x0d", 4);
    png.append(ihdr);
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.append(char((crc >> shift) & 0xFF));
    }
    return png;
}

TEST_F(FollowedFolders, WhatTheFilesClaimIsBounded) {
    const QString data = home_.root() + QStringLiteral("share");
    const QString user = home_.root() + QStringLiteral("Pictures/Wallpapers");
    ASSERT_TRUE(SavePicture(user + QStringLiteral("/ok.png"), {640, 480}, Qt::cyan));
    const QString named = user + QStringLiteral("/named-by-list.png");
    ASSERT_TRUE(SavePicture(named, {640, 480}, Qt::cyan));
    // A wallpaper list beyond the size cap: none of its names is taken.
    QByteArray list = "<?xml version=\"1.0\"?><wallpapers><wallpaper><name>Too Big List</name>"
                      "<filename>" +
                      named.toUtf8() + "</filename></wallpaper>";
    list += "<!--" + QByteArray(2 * 1024 * 1024, 'x') + "--></wallpapers>";
    ASSERT_TRUE(WriteFile(data + QStringLiteral("/gnome-background-properties/big.xml"), list));
    // A package whose sizes exceed the caps, and one whose metadata is too big.
    const QString huge = data + QStringLiteral("/wallpapers/Huge");
    ASSERT_TRUE(WriteFile(huge + QStringLiteral("/metadata.json"),
                          R"({"KPlugin":{"Name":"Huge Package"}})"));
    ASSERT_TRUE(WriteFile(huge + QStringLiteral("/contents/images/99999x99999.png"),
                          PngHeaderOnly(64, 64)));
    const QString fat = data + QStringLiteral("/wallpapers/Fat");
    ASSERT_TRUE(WriteFile(fat + QStringLiteral("/metadata.json"),
                          R"({"KPlugin":{"Name":"Fat Package"}, "pad":")" +
                              QByteArray(2 * 1024 * 1024, 'y') + "\"}"));
    ASSERT_TRUE(
        SavePicture(fat + QStringLiteral("/contents/images/640x480.png"), {640, 480}, Qt::cyan));
    // A picture that claims 30000 × 30000, and one nested too deep.
    ASSERT_TRUE(WriteFile(user + QStringLiteral("/claims-huge.png"), PngHeaderOnly(30000, 30000)));
    ASSERT_TRUE(
        SavePicture(user + QStringLiteral("/1/2/3/4/5/6/7/8/9/10/deep.png"), {64, 64}, Qt::cyan));

    LocalFolders folders;
    folders.dataDirs = {data};
    folders.userFolder = user;
    const auto srv = StartLocal(folders, home_.root() + QStringLiteral("server"));
    ASSERT_NE(srv, nullptr);
    const json all = All(srv->port());
    EXPECT_NE(ByTitle(all, QStringLiteral("ok")), nullptr);
    for (const char* title :
         {"Too Big List", "Huge Package", "Fat Package", "claims-huge", "deep"}) {
        EXPECT_EQ(ByTitle(all, QString::fromUtf8(title)), nullptr) << title;
    }
}

} // namespace
} // namespace zarvelo::test
