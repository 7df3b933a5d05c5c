// The installed tree: `cmake --install` of this build into a temporary prefix,
// checked as a user's system would see it. The installed viewer is started
// through its link in bin/, on the offscreen platform, on a private session
// bus, with a private home, against the installed catalogue-server: it must
// take its program folder from the real file (skin found there), start the
// service program from that folder and reach the server its settings name. A build without the
// service program gets the fake suite window installed as kvex_srv in its place.

#include "suite/suiteprotocol.h"
#include "tests/support/openbox.h"
#include "tests/support/testenv.h"
#include "tests/support/xvfb.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvelo::test {
namespace {

constexpr int kStartMs = 30000;
constexpr int kHttpMs = 20000;

const QString kAppId = QStringLiteral(ZV_APP_ID);
const QString kBuildFolder = QStringLiteral(ZV_BUILD_PROGRAM_FOLDER);

QString Name(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs a program to its end; its merged output, or the error text.
struct RunResult {
    bool ok = false;
    QString output;
};
RunResult RunProgram(const QString& program, const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    RunResult result;
    result.output = QString::fromUtf8(process.readAll());
    if (!finished) {
        result.output += process.errorString();
    }
    result.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// Every file under dir, relative to it, sorted.
QStringList FilesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(dir).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// A JSON file's object (empty when it is none).
QJsonObject JsonFile(const QString& file) {
    return QJsonDocument::fromJson(ReadFile(file)).object();
}

// The id Chromium gives an unpacked extension whose manifest has this "key":
// the first 128 bits of the SHA-256 of the key, one letter a…p per hex digit.
QString ChromiumExtensionId(const QString& key) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromBase64(key.toLatin1()), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    QString id;
    for (const char c : hash) {
        id += QLatin1Char(char('a' + QByteArray(1, c).toInt(nullptr, 16)));
    }
    return id;
}

// One GET on the loopback address; the body, or empty.
QByteArray HttpGet(const QString& base, const QString& path) {
    const QUrl url(base);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(kHttpMs)) {
        return {};
    }
    socket.write(QStringLiteral("GET %1 HTTP/1.0\r\nHost: %2:%3\r\n\r\n")
                     .arg(path, url.host())
                     .arg(url.port())
                     .toLatin1());
    QByteArray answer;
    while (socket.waitForReadyRead(kHttpMs)) {
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : answer.mid(body + 4);
}

// The value of key in the [Desktop Entry] group of a desktop entry file.
QString EntryValue(const QString& file, const QString& key) {
    const QStringList lines = QString::fromUtf8(ReadFile(file)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefixDir_ = std::make_unique<QTemporaryDir>();
        prefix_ = prefixDir_->path() + QLatin1Char('/');
        const RunResult install =
            RunProgram(QStringLiteral(ZV_CMAKE_COMMAND),
                       {QStringLiteral("--install"), QStringLiteral(ZV_BUILD_TREE),
                        QStringLiteral("--prefix"), prefixDir_->path()});
        installed_ = install.ok;
        installLog_ = install.output;
    }
    static void TearDownTestSuite() { prefixDir_.reset(); }

    void SetUp() override { ASSERT_TRUE(installed_) << installLog_.toStdString(); }

    static QString Installed(const QString& relative) { return prefix_ + relative; }
    static QString AppDir() { return Installed(QStringLiteral(ZV_INSTALL_APPDIR "/")); }
    static QString BinDir() { return Installed(QStringLiteral(ZV_INSTALL_BINDIR "/")); }
    static QString DataDir() { return Installed(QStringLiteral(ZV_INSTALL_DATADIR "/")); }
    static QString DesktopEntry() {
        return DataDir() + QStringLiteral("applications/") + kAppId + QStringLiteral(".desktop");
    }
    static QString Metainfo() {
        return DataDir() + QStringLiteral("metainfo/") + kAppId + QStringLiteral(".metainfo.xml");
    }

    static inline std::unique_ptr<QTemporaryDir> prefixDir_;
    static inline QString prefix_;
    static inline bool installed_ = false;
    static inline QString installLog_;
};

TEST_F(InstalledTree, ProgramsLandInTheProgramFolderAndTheirPlaces) {
    struct Expected {
        QString path;
        bool executable;
    };
    const std::vector<Expected> programs{
        {AppDir() + QStringLiteral("zarvelo-viewer"), true},
        {BinDir() + QStringLiteral("catalogue-server"), true},
        {Installed(QStringLiteral(ZV_INSTALL_PLUGINDIR "/npkvex.so")), false},
        {AppDir() + QStringLiteral("zarvelo-pagehook"), true},
#ifdef ZV_HAVE_SERVICE
        {AppDir() + QStringLiteral("kvex_srv"), true},
#endif
    };
    for (const Expected& e : programs) {
        const QFileInfo info(e.path);
        EXPECT_TRUE(info.isFile() && !info.isSymLink()) << e.path.toStdString();
        if (e.executable) {
            EXPECT_TRUE(info.isExecutable()) << e.path.toStdString();
        }
    }

    for (const char* doc : {"man/man1/zarvelo-viewer.1.gz", "man/man1/catalogue-server.1.gz",
                            "doc/zarvelo/changelog.gz", "doc/zarvelo/copyright"}) {
        EXPECT_TRUE(QFileInfo(DataDir() + QLatin1String(doc)).isFile()) << doc;
    }
    // Debian's machine-readable copyright form, as lintian reads it.
    const QByteArray copyright = ReadFile(DataDir() + QStringLiteral("doc/zarvelo/copyright"));
    EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/"
                                     "copyright-format/1.0/\n"));
    EXPECT_TRUE(copyright.contains("\nFiles: *\nCopyright: 2026 The Zarvelo developers\n"));

    // bin/zarvelo-viewer is a relative link to the viewer in the program folder,
    // so the tree can move as a whole.
    const QFileInfo link(BinDir() + QStringLiteral("zarvelo-viewer"));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_TRUE(std::filesystem::read_symlink(link.filePath().toStdString()).is_relative());
    EXPECT_EQ(link.canonicalFilePath(),
              QFileInfo(AppDir() + QStringLiteral("zarvelo-viewer")).canonicalFilePath());

    // The program folder holds every file the build's program folder has in
    // Skin/Default/ and external/ (the latter when the build makes it).
    for (const QString& sub : {QStringLiteral("Skin/Default"), QStringLiteral("external")}) {
        const QStringList built = FilesUnder(kBuildFolder + QLatin1Char('/') + sub);
        EXPECT_EQ(FilesUnder(AppDir() + sub), built) << sub.toStdString();
        if (sub.startsWith(QLatin1String("Skin"))) {
            EXPECT_FALSE(built.isEmpty());
        }
    }
}

TEST_F(InstalledTree, UserUnitsStartTheInstalledServerOnItsSocket) {
    const QString units = Installed(QStringLiteral("lib/systemd/user/"));
    const QString socket =
        QString::fromUtf8(ReadFile(units + QStringLiteral("zarvelo-catalogue.socket")));
    EXPECT_TRUE(socket.contains(QStringLiteral("\nListenStream=127.0.0.1:8737\n")))
        << socket.toStdString();
    const QString service =
        QString::fromUtf8(ReadFile(units + QStringLiteral("zarvelo-catalogue.service")));
    const QString start = QStringLiteral("\nExecStart=") + BinDir() +
                          QStringLiteral("catalogue-server --local --idle-exit 600\n");
    EXPECT_TRUE(service.contains(start)) << service.toStdString();
    // Enabled for every user: the socket is wanted by sockets.target.
    const QFileInfo wanted(units + QStringLiteral("sockets.target.wants/zarvelo-catalogue.socket"));
    EXPECT_TRUE(wanted.isSymLink());
    EXPECT_EQ(wanted.canonicalFilePath(),
              QFileInfo(units + QStringLiteral("zarvelo-catalogue.socket")).canonicalFilePath());
}

TEST_F(InstalledTree, IconsInEverySizeAndScalable) {
    const QString hicolor = DataDir() + QStringLiteral("icons/hicolor/");
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file =
            hicolor + QStringLiteral("%1x%1/apps/").arg(size) + kAppId + QStringLiteral(".png");
        const QImage icon(file);
        ASSERT_FALSE(icon.isNull()) << file.toStdString();
        EXPECT_EQ(icon.size(), QSize(size, size));
        // A tile with rounded corners: clear in the corner, solid in the middle.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    }

    const QString svg =
        hicolor + QStringLiteral("scalable/apps/") + kAppId + QStringLiteral(".svg");
    QXmlStreamReader xml(ReadFile(svg));
    ASSERT_TRUE(xml.readNextStartElement()) << svg.toStdString();
    EXPECT_EQ(xml.name(), QLatin1String("svg"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 256 256"));
    while (!xml.atEnd()) {
        xml.readNext();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

TEST_F(InstalledTree, DesktopEntryAndMetainfoPassTheirValidatorsAndAgree) {
    const RunResult entry = RunProgram(QStringLiteral("desktop-file-validate"), {DesktopEntry()});
    EXPECT_TRUE(entry.ok) << entry.output.toStdString();
    const RunResult meta =
        RunProgram(QStringLiteral("appstreamcli"),
                   {QStringLiteral("validate"), QStringLiteral("--no-net"), Metainfo()});
    EXPECT_TRUE(meta.ok) << meta.output.toStdString();

    // The entry starts the installed program and names the installed icon and
    // the window class the viewer sets.
    // and takes the zarvelo: links.
    const QStringList exec = EntryValue(DesktopEntry(), QStringLiteral("Exec")).split(' ');
    EXPECT_EQ(exec, (QStringList{QStringLiteral("zarvelo-viewer"), QStringLiteral("%u")}));
    EXPECT_TRUE(QFileInfo(BinDir() + exec.first()).isExecutable());
    EXPECT_EQ(EntryValue(DesktopEntry(), QStringLiteral("MimeType")),
              QStringLiteral("x-scheme-handler/zarvelo;"));
    EXPECT_EQ(EntryValue(DesktopEntry(), QStringLiteral("Icon")), kAppId);
    EXPECT_EQ(EntryValue(DesktopEntry(), QStringLiteral("StartupWMClass")),
              QStringLiteral("zarvelo-viewer"));
    const QString metainfo = QString::fromUtf8(ReadFile(Metainfo()));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kAppId +
                                  QStringLiteral(".desktop</launchable>")));
}

TEST_F(InstalledTree, BrowserExtensionAndTheHostManifestsBrowsersRead) {
    const QString extension = DataDir() + QStringLiteral("zarvelo/browser-extension/");
    const QJsonObject manifest = JsonFile(extension + QStringLiteral("manifest.json"));
    EXPECT_EQ(manifest.value(QStringLiteral("manifest_version")).toInt(), 3);
    EXPECT_TRUE(manifest.value(QStringLiteral("permissions"))
                    .toArray()
                    .contains(QStringLiteral("nativeMessaging")));
    const QJsonObject background = manifest.value(QStringLiteral("background")).toObject();
    QStringList scripts{background.value(QStringLiteral("service_worker")).toString()};
    for (const auto& value : background.value(QStringLiteral("scripts")).toArray()) {
        scripts << value.toString();
    }
    for (const auto& entry : manifest.value(QStringLiteral("content_scripts")).toArray()) {
        for (const auto& value : entry.toObject().value(QStringLiteral("js")).toArray()) {
            scripts << value.toString();
        }
    }
    EXPECT_EQ(scripts.size(), 3);
    for (const QString& script : scripts) {
        EXPECT_TRUE(QFileInfo(extension + script).isFile()) << script.toStdString();
    }
    const QString geckoId = manifest.value(QStringLiteral("browser_specific_settings"))
                                .toObject()
                                .value(QStringLiteral("gecko"))
                                .toObject()
                                .value(QStringLiteral("id"))
                                .toString();
    const QString chromiumId =
        ChromiumExtensionId(manifest.value(QStringLiteral("key")).toString());
    ASSERT_FALSE(geckoId.isEmpty());

    // Firefox's folder under lib/, Chromium's under etc/ (/etc for the prefix
    // /usr): each names the installed host by its absolute path and allows
    // exactly this extension.
    struct Expected {
        QString file;
        QString allowKey;
        QString allowed;
    };
    const Expected hosts[] = {
        {Installed(QStringLiteral("lib/mozilla/native-messaging-hosts/org.zarvelo.pagehook.json")),
         QStringLiteral("allowed_extensions"), geckoId},
        {Installed(QStringLiteral("etc/chromium/native-messaging-hosts/org.zarvelo.pagehook.json")),
         QStringLiteral("allowed_origins"),
         QStringLiteral("chrome-extension://") + chromiumId + QLatin1Char('/')},
    };
    for (const Expected& e : hosts) {
        const QJsonObject host = JsonFile(e.file);
        EXPECT_EQ(host.value(QStringLiteral("name")).toString(),
                  QStringLiteral("org.zarvelo.pagehook"))
            << e.file.toStdString();
        EXPECT_EQ(host.value(QStringLiteral("type")).toString(), QStringLiteral("stdio"));
        EXPECT_EQ(host.value(QStringLiteral("path")).toString(),
                  QFileInfo(AppDir() + QStringLiteral("zarvelo-pagehook")).absoluteFilePath());
        EXPECT_EQ(host.value(e.allowKey).toArray(), QJsonArray{e.allowed}) << e.file.toStdString();
    }
}

// A process ended with the test: terminated, then killed when it lingers.
struct ChildProcess {
    QProcess process;
    ~ChildProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
};

class InstalledRun : public InstalledTree {
protected:
    void SetUp() override {
        InstalledTree::SetUp();
        // A session bus of the test's own.
        bus_.process.start(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus_.process.waitForReadyRead(kStartMs));
        busAddress_ = QString::fromUtf8(bus_.process.readLine()).trimmed();
        ASSERT_FALSE(busAddress_.isEmpty());
        conn_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(busAddress_, QStringLiteral("install-test")));
        ASSERT_TRUE(conn_->isConnected());

        env_ = QProcessEnvironment::systemEnvironment(); // the private home
        env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("ZARVELO_LOG_STDERR"), QStringLiteral("1"));
        env_.insert(QStringLiteral("ZV_FAKE_SUITE_LOG"), home_.root() + QStringLiteral("fake.log"));
    }

    void TearDown() override {
        // The service was started by the viewer, detached: end it by its bus
        // name's owner.
        if (conn_ != nullptr && conn_->isConnected()) {
            const QDBusReply<uint> pid =
                conn_->interface()->servicePid(ServiceName(suite::kClassService));
            if (pid.isValid() && pid.value() > 0) {
                ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return !Owned(suite::kClassService); }, kStartMs));
            }
            QDBusConnection::disconnectFromBus(QStringLiteral("install-test"));
        }
        conn_.reset();
    }

    // Starts the installed reference server and points the settings at it;
    // its address, or empty.
    QString StartServer(ChildProcess& server) {
        server.process.setProcessEnvironment(env_);
        server.process.start(BinDir() + QStringLiteral("catalogue-server"),
                             {QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--data"), home_.root() + QStringLiteral("server"),
                              QStringLiteral("--count"), QStringLiteral("24")});
        if (!server.process.waitForStarted(kStartMs)) {
            return {};
        }
        QString serverLine;
        (void)QTest::qWaitFor(
            [&] {
                if (server.process.canReadLine()) {
                    serverLine = QString::fromUtf8(server.process.readLine());
                }
                return !serverLine.isEmpty() || server.process.state() == QProcess::NotRunning;
            },
            kStartMs);
        const QRegularExpressionMatch address =
            QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(serverLine);
        const QString base = address.captured(1);
        if (base.isEmpty() ||
            !WriteFile(home_.dataHome() + QStringLiteral("Zarvelo/Config.dat"),
                       QStringLiteral("[Servers]\nCatalogue=%1\nConfig=%1\nStats=%1\n")
                           .arg(base)
                           .toUtf8())) {
            return {};
        }
        return base;
    }

    static QString ServiceName(std::string_view className) {
        return QString::fromStdString(suite::BusName(className));
    }
    [[nodiscard]] bool Owned(std::string_view className) const {
        return conn_->interface()->isServiceRegistered(ServiceName(className)).value();
    }

    TempHome home_;
    ChildProcess bus_;
    QString busAddress_;
    std::unique_ptr<QDBusConnection> conn_;
    QProcessEnvironment env_;
};

TEST_F(InstalledRun, ViewerThroughItsLinkFindsItsSkinAndStartsItsService) {
#ifndef ZV_HAVE_SERVICE
    // No service program in this build: the fake suite window takes its place.
    const QString service = AppDir() + QStringLiteral("kvex_srv");
    QFile::remove(service);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_FAKE_SUITE_WINDOW), service));
#endif

    // The installed reference server, and the settings that point at it.
    ChildProcess server;
    const QString base = StartServer(server);
    ASSERT_FALSE(base.isEmpty());

    ChildProcess viewer;
    viewer.process.setProcessEnvironment(env_);
    viewer.process.setProcessChannelMode(QProcess::MergedChannels);
    viewer.process.start(BinDir() + QStringLiteral("zarvelo-viewer"), {});
    ASSERT_TRUE(viewer.process.waitForStarted(kStartMs));
    QByteArray log;
    const auto alive = [&] {
        log += viewer.process.readAll();
        return viewer.process.state() != QProcess::NotRunning;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive() || Owned(suite::kClassViewer); }, kStartMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive() || Owned(suite::kClassService); }, kStartMs));
    ASSERT_TRUE(alive()) << log.toStdString();
    ASSERT_TRUE(Owned(suite::kClassViewer)) << log.toStdString();
    ASSERT_TRUE(Owned(suite::kClassService)) << log.toStdString();

    // The program folder is the real file's, not the link's; the skin is there.
    const QString text = QString::fromUtf8(log);
    EXPECT_TRUE(text.contains(QStringLiteral("program folder ") + AppDir())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("skin folder"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("starting the service ") + AppDir() +
                              QStringLiteral("kvex_srv")))
        << text.toStdString();

    // It reached the configured server: the start-up report is logged there.
    const QString reports = home_.root() + QStringLiteral("server/startup.log");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ReadFile(reports).isEmpty(); }, kStartMs));

    // The viewer's window answers on the bus, and closes on the suite's close.
    QDBusInterface window(ServiceName(suite::kClassViewer), Name(suite::kObjectPath),
                          Name(suite::kInterface), *conn_);
    EXPECT_EQ(window.property("Caption").toString(), Name(suite::kCaption));
    window.call(QDBus::NoBlock, QStringLiteral("PostMessage"),
                QVariant::fromValue(static_cast<uint>(suite::MSG_CLOSE_APP)),
                QVariant::fromValue(static_cast<qlonglong>(suite::CloseGuardW)),
                QVariant::fromValue(static_cast<qlonglong>(suite::CloseGuardL)));
    EXPECT_TRUE(viewer.process.waitForFinished(kStartMs));
    EXPECT_EQ(viewer.process.exitCode(), 0);
}

// A zarvelo: link as a user's system opens it: the real xdg-open finds the
// installed desktop entry through XDG_DATA_DIRS and the desktop database,
// starts the installed viewer with the link, and the viewer's window asks
// first; the desktop changes only after "设为壁纸" (Alt+S, under openbox on
// Xvfb, as a user presses it). The desktop is a GNOME-family one whose
// xdg-open takes its generic path ("Budgie:GNOME"): on GNOME itself xdg-open
// hands links to gio, which needs GVfs for scheme handlers; the wallpaper is
// set through GNOME's gsettings (keyfile back end) either way.
TEST_F(InstalledRun, ZarveloLinkAsksFirstThenSetsTheWallpaper) {
#ifndef ZV_HAVE_SERVICE
    GTEST_SKIP() << "this build has no service program to set the wallpaper";
#endif
    ChildProcess server;
    const QString base = StartServer(server);
    ASSERT_FALSE(base.isEmpty());
    const QJsonObject list =
        QJsonDocument::fromJson(
            HttpGet(base, QStringLiteral("/api/wallpaper?start=0&count=2&recommend=1")))
            .object();
    const int id = list.value(QStringLiteral("list"))
                       .toArray()
                       .at(1)
                       .toObject()
                       .value(QStringLiteral("id"))
                       .toInt();
    ASSERT_GT(id, 0);

    const test::Xvfb display(QStringLiteral("1280x900x24"));
    ASSERT_FALSE(display.Display().isEmpty()) << "no Xvfb";
    env_.insert(QStringLiteral("DISPLAY"), display.Display());
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("Budgie:GNOME"));
    env_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    env_.insert(QStringLiteral("XDG_DATA_DIRS"), DataDir() + QStringLiteral(":/usr/share"));
    env_.insert(QStringLiteral("PATH"),
                BinDir() + QLatin1Char(':') + env_.value(QStringLiteral("PATH")));
    const test::Openbox windowManager(env_);
    ASSERT_TRUE(windowManager.Ready()) << windowManager.Failure().toStdString();

    // The desktop database the package's trigger makes; then the handler.
    const RunResult database = RunProgram(QStringLiteral("update-desktop-database"),
                                          {DataDir() + QStringLiteral("applications")}, env_);
    ASSERT_TRUE(database.ok) << database.output.toStdString();
    const RunResult handler = RunProgram(QStringLiteral("xdg-mime"),
                                         {QStringLiteral("query"), QStringLiteral("default"),
                                          QStringLiteral("x-scheme-handler/zarvelo")},
                                         env_);
    EXPECT_EQ(handler.output.trimmed(), kAppId + QStringLiteral(".desktop"));

    const auto gsettingsUri = [this] {
        return RunProgram(QStringLiteral("gsettings"),
                          {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                           QStringLiteral("picture-uri")},
                          env_)
            .output.trimmed();
    };
    const QString before = gsettingsUri();
    // Its output (and the viewer's and service's, which inherit it) goes to
    // a file: a pipe of the test's would close when xdg-open ends.
    const QString openLog = home_.root() + QStringLiteral("xdg-open.log");
    ChildProcess open;
    open.process.setProcessEnvironment(env_);
    open.process.setProcessChannelMode(QProcess::MergedChannels);
    open.process.setStandardOutputFile(openLog);
    open.process.start(QStringLiteral("xdg-open"),
                       {QStringLiteral("zarvelo://wallpaper/%1").arg(id)});
    const QStringList findWindow{QStringLiteral("search"), QStringLiteral("--name"),
                                 QStringLiteral("^Zarvelo - 设置桌面壁纸$")};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunProgram(QStringLiteral("xdotool"), findWindow, env_).ok; }, kStartMs))
        << ReadFile(openLog).toStdString();
    // Asked, not done.
    EXPECT_EQ(gsettingsUri(), before);
    EXPECT_FALSE(Owned(suite::kClassService));

    // The user presses "设为壁纸" once the window names the wallpaper (the
    // key does nothing before); the window goes when the request is out.
    QStringList press = findWindow;
    press << QStringLiteral("windowactivate") << QStringLiteral("--sync") << QStringLiteral("key")
          << QStringLiteral("alt+s");
    RunResult pressed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pressed = RunProgram(QStringLiteral("xdotool"), press, env_);
            return QTest::qWaitFor(
                [&] { return !RunProgram(QStringLiteral("xdotool"), findWindow, env_).ok; }, 1000);
        },
        kStartMs))
        << ReadFile(openLog).toStdString() << "\nxdotool: " << pressed.output.toStdString();

    const QString config = home_.dataHome() + QStringLiteral("Zarvelo/Config.dat");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ReadFile(config).contains(QStringLiteral("CurWP=%1\n").arg(id).toLatin1()); },
        60000))
        << ReadFile(config).toStdString() << ReadFile(openLog).toStdString();
    const QString uri = gsettingsUri();
    EXPECT_NE(uri, before);
    EXPECT_TRUE(uri.contains(QStringLiteral("/wallpaper"))) << uri.toStdString();
}

// An object of the accessibility bus: its bus name and path.
struct AtspiObject {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& arg, const AtspiObject& o) {
    arg.beginStructure();
    arg << o.service << o.path;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, AtspiObject& o) {
    arg.beginStructure();
    arg >> o.service >> o.path;
    arg.endStructure();
    return arg;
}

} // namespace
} // namespace zarvelo::test

Q_DECLARE_METATYPE(zarvelo::test::AtspiObject)

namespace zarvelo::test {
namespace {

// Reads the accessible objects of the desktop as a screen reader does, over
// the accessibility bus.
class AtspiReader {
public:
    explicit AtspiReader(const QDBusConnection& bus) : bus_(bus) {
        qDBusRegisterMetaType<AtspiObject>();
        qDBusRegisterMetaType<QList<AtspiObject>>();
    }

    [[nodiscard]] QList<AtspiObject> children(const AtspiObject& o) const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Accessible"),
            QStringLiteral("GetChildren"));
        const QDBusReply<QList<AtspiObject>> reply = bus_.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QList<AtspiObject>();
    }
    [[nodiscard]] QString role(const AtspiObject& o) const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Accessible"),
            QStringLiteral("GetRoleName"));
        const QDBusReply<QString> reply = bus_.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QString();
    }
    [[nodiscard]] QString name(const AtspiObject& o) const {
        // Plain calls: a QDBusInterface would introspect each object and keep
        // the meta-object it builds for as long as the process runs.
        QDBusMessage call = QDBusMessage::createMethodCall(
            o.service, o.path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        call << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = bus_.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }

    // The names of the list items of an application's windows (a bounded walk).
    [[nodiscard]] QStringList listItemNames(const QString& application) const {
        const AtspiObject root{QStringLiteral("org.a11y.atspi.Registry"),
                               QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
        QList<AtspiObject> queue;
        for (const AtspiObject& app : children(root)) {
            if (name(app) == application) {
                queue << app;
            }
        }
        QStringList names;
        for (int visited = 0; !queue.isEmpty() && visited < 5000; ++visited) {
            const AtspiObject o = queue.takeFirst();
            if (role(o) == QLatin1String("list item")) {
                names << name(o);
                continue;
            }
            queue << children(o);
        }
        return names;
    }

private:
    QDBusConnection bus_;
};

// A loopback connection to the port; -1 when nothing accepts it.
int Connect(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

// The titles of the first wallpapers the catalogue on the port lists.
QStringList FirstTitles(quint16 port, int count) {
    const int fd = Connect(port);
    if (fd < 0) {
        return {};
    }
    const QByteArray request = QStringLiteral("GET /api/wallpaper?recommend=1&start=0&count=%1 "
                                              "HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
                                   .arg(count)
                                   .toLatin1();
    QByteArray answer;
    if (::write(fd, request.constData(), std::size_t(request.size())) == request.size()) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && answer.size() < 4 * 1024 * 1024) {
            answer.append(buffer, n);
        }
    }
    ::close(fd);
    const QJsonObject doc =
        QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    QStringList titles;
    for (const QJsonValue item : doc.value(QStringLiteral("list")).toArray()) {
        titles << item.toObject().value(QStringLiteral("title")).toString();
    }
    return titles;
}

TEST_F(InstalledRun, ViewerWithNothingRunningShowsThisMachinesWallpapers) {
    if (const int fd = Connect(8737); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "something already listens on 127.0.0.1:8737; this test needs it free";
    }
#ifndef ZV_HAVE_SERVICE
    const QString service = AppDir() + QStringLiteral("kvex_srv");
    QFile::remove(service);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_FAKE_SUITE_WINDOW), service));
#endif
    // The accessibility bus beside the test's session bus, and a display
    // its bridge reaches the viewer on.
    ChildProcess a11y;
    a11y.process.setProcessEnvironment(env_);
    a11y.process.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                       {QStringLiteral("--launch-immediately")});
    ASSERT_TRUE(a11y.process.waitForStarted(kStartMs));
    QString a11yAddress;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QDBusReply<QString> reply = conn_->call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            a11yAddress = reply.isValid() ? reply.value() : QString();
            return !a11yAddress.isEmpty();
        },
        kStartMs));
    const test::Xvfb display(QStringLiteral("1280x900x24"));
    ASSERT_FALSE(display.Display().isEmpty()) << "no Xvfb";

    // Nothing answers on the default address, and the settings name none:
    // the installed viewer starts the installed server there itself.
    QProcessEnvironment env = env_;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.Display());
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    ChildProcess viewer;
    viewer.process.setProcessEnvironment(env);
    viewer.process.setProcessChannelMode(QProcess::MergedChannels);
    viewer.process.start(BinDir() + QStringLiteral("zarvelo-viewer"), {});
    ASSERT_TRUE(viewer.process.waitForStarted(kStartMs));
    QByteArray log;
    const auto alive = [&] {
        log += viewer.process.readAll();
        return viewer.process.state() != QProcess::NotRunning;
    };
    // The server it started ends with the test, found by the viewer's log.
    struct ServerEnd {
        QByteArray& log;
        ~ServerEnd() {
            const auto m = QRegularExpression(QStringLiteral("\\(process (\\d+)\\)"))
                               .match(QString::fromUtf8(log));
            if (m.hasMatch()) {
                ::kill(static_cast<pid_t>(m.captured(1).toLongLong()), SIGTERM);
            }
        }
    } serverEnd{log};
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive() || Owned(suite::kClassViewer); }, kStartMs));
    ASSERT_TRUE(alive()) << log.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return log.contains("local server: started " + QFile::encodeName(BinDir()) +
                                "catalogue-server");
        },
        kStartMs))
        << log.toStdString();

    // The first page's cells are named after the machine's wallpapers, as
    // the catalogue lists them.
    const QStringList titles = FirstTitles(8737, 6);
    ASSERT_EQ(titles.size(), 6) << "the local catalogue lists the installed wallpapers";
    const QDBusConnection bus = QDBusConnection::connectToBus(a11yAddress, QStringLiteral("a11y"));
    ASSERT_TRUE(bus.isConnected());
    const AtspiReader reader(bus);
    QStringList names;
    const bool shown = QTest::qWaitFor(
        [&] {
            names = reader.listItemNames(QStringLiteral("zarvelo-viewer"));
            return std::all_of(titles.cbegin(), titles.cend(),
                               [&](const QString& t) { return names.contains(t); });
        },
        kStartMs * 4);
    EXPECT_TRUE(shown) << "titles " << titles.join(QLatin1Char('|')).toStdString() << "; cells "
                       << names.join(QLatin1Char('|')).toStdString() << "; log "
                       << log.toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
    viewer.process.terminate();
    viewer.process.waitForFinished(kStartMs);
}

} // namespace
} // namespace zarvelo::test
