// The installed tree: `cmake --install` of this build into a temporary prefix,
// checked as a user's system would see it. The installed viewer is started
// through its link in bin/, on the offscreen platform, on a private session
// bus, with a private home, against the installed catalogue-server: it must
// take its program folder from the real file (skin found there), start the
// service program from that folder and reach the server its settings name. A build without the
// service program gets the fake suite window installed as kvex_srv in its place.

#include "suite/suiteprotocol.h"
#include "tests/support/testenv.h"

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
#include <QTemporaryDir>
#include <QTest>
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
RunResult RunProgram(const QString& program, const QStringList& args) {
    QProcess process;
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
    EXPECT_TRUE(
        QFileInfo(BinDir() + EntryValue(DesktopEntry(), QStringLiteral("Exec"))).isExecutable());
    EXPECT_EQ(EntryValue(DesktopEntry(), QStringLiteral("Icon")), kAppId);
    EXPECT_EQ(EntryValue(DesktopEntry(), QStringLiteral("StartupWMClass")),
              QStringLiteral("zarvelo-viewer"));
    const QString metainfo = QString::fromUtf8(ReadFile(Metainfo()));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kAppId +
                                  QStringLiteral(".desktop</launchable>")));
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
    server.process.setProcessEnvironment(env_);
    server.process.start(BinDir() + QStringLiteral("catalogue-server"),
                         {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                          home_.root() + QStringLiteral("server"), QStringLiteral("--count"),
                          QStringLiteral("24")});
    ASSERT_TRUE(server.process.waitForStarted(kStartMs));
    QString serverLine;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (server.process.canReadLine()) {
                serverLine = QString::fromUtf8(server.process.readLine());
            }
            return !serverLine.isEmpty() || server.process.state() == QProcess::NotRunning;
        },
        kStartMs));
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(serverLine);
    ASSERT_TRUE(address.hasMatch()) << serverLine.toStdString();
    const QString base = address.captured(1);
    ASSERT_TRUE(WriteFile(
        home_.dataHome() + QStringLiteral("Zarvelo/Config.dat"),
        QStringLiteral("[Servers]\nCatalogue=%1\nConfig=%1\nStats=%1\n").arg(base).toUtf8()));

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
        QDBusInterface props(o.service, o.path.path(),
                             QStringLiteral("org.freedesktop.DBus.Properties"), bus_);
        const QDBusReply<QDBusVariant> reply =
            props.call(QStringLiteral("Get"), QStringLiteral("org.a11y.atspi.Accessible"),
                       QStringLiteral("Name"));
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
            const QDBusReply<QString> reply =
                QDBusInterface(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                               QStringLiteral("org.a11y.Bus"), *conn_)
                    .call(QStringLiteral("GetAddress"));
            a11yAddress = reply.isValid() ? reply.value() : QString();
            return !a11yAddress.isEmpty();
        },
        kStartMs));
    ChildProcess display;
    display.process.start(QStringLiteral("Xvfb"),
                          {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    ASSERT_TRUE(display.process.waitForReadyRead(kStartMs));
    const QString displayNumber = QString::fromUtf8(display.process.readLine()).trimmed();
    ASSERT_FALSE(displayNumber.isEmpty());

    // Nothing answers on the default address, and the settings name none:
    // the installed viewer starts the installed server there itself.
    QProcessEnvironment env = env_;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + displayNumber);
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
