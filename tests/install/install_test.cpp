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
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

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

} // namespace
} // namespace zarvelo::test
