/*
 * Sets up each remote test with its own catalogue-server, which uses private data and
 * configuration folders. The config file points the Catalogue, Config and Stats roles all at that
 * server, with an empty edition and reset server values and tool buttons. TearDown resets the
 * process-wide values again before stopping the server. The helpers put files into the server's
 * configuration folder and backdate the web cache's copies so they are checked again.
 */
#include "tests/remote/remotetestenv.h"

#include "net/webcache.h"
#include "platform/filetimes.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "remote/serversettings.h"
#include "remote/toolbtn.h"
#include "settings/settings.h"
#include "tests/tools/servertestsupport.h"

#include <QDir>
#include <QFile>

namespace zarvelo::test {

void RemoteTest::SetUp() {
    InitDataPaths();
    ASSERT_TRUE(QDir().mkpath(DataDir()));
    // Tests fill this folder through ServeFile, and the server serves its files.
    configDir_ = home_.root() + QStringLiteral("serverconfig");
    ASSERT_TRUE(QDir().mkpath(configDir_));
    server::ServerOptions o;
    o.dataDir = serverData();
    o.count = 20;
    o.configDir = configDir_;
    server_ = StartServer(o);
    ASSERT_NE(server_, nullptr);
    platform::IniFile config(ConfigFile());
    // Keeps temporary files inside the test's own cache home.
    ASSERT_TRUE(config.writeString(QStringLiteral("Main"), QStringLiteral("TempPath"),
                                   home_.cacheHome() + QStringLiteral("Zarvelo/")));
    for (const char* key : {"Catalogue", "Config", "Stats"}) {
        ASSERT_TRUE(
            config.writeString(QStringLiteral("Servers"), QLatin1String(key), server_->baseUrl()));
    }
    // Starts each test with an empty edition, so only the general settings page applies unless a
    // test sets one.
    SetEdition(QString(), QString());
    ResetServerSettings();
    ToolBtnList().Clear();
}

void RemoteTest::TearDown() {
    ResetServerSettings();
    ToolBtnList().Clear();
    // The server is stopped only after the shared values are reset.
    server_.reset();
}

void RemoteTest::SetEdition(const QString& name, const QString& channel) {
    platform::IniFile config(ConfigFile());
    ASSERT_TRUE(config.writeString(QStringLiteral("OEM"), QStringLiteral("Name"), name));
    ASSERT_TRUE(config.writeString(QStringLiteral("OEM"), QStringLiteral("Channel"), channel));
    // The settings are read again so OEMName and OEMChannel reflect the new values at once; the
    // asserts confirm they did.
    TSet_Info(nullptr).RefreshSetting();
    ASSERT_EQ(OEMName(), name);
    ASSERT_EQ(OEMChannel(), channel);
}

void RemoteTest::ServeFile(const QString& path, const QByteArray& bytes,
                           const QDateTime& modified) {
    const QString file = configDir_ + path;
    ASSERT_TRUE(WriteFile(file, bytes));
    // An invalid time leaves the file with the time it was written.
    if (modified.isValid()) {
        ASSERT_TRUE(platform::SetFileLastWriteTime(file, modified));
    }
}

void RemoteTest::AgeCachedCopy(const QString& url, qint64 seconds) {
    const QString file = WebCacheDir() + GetCacheName(url);
    // Fails early, naming the path, if the address was never cached.
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    ASSERT_TRUE(
        platform::SetFileLastWriteTime(file, QDateTime::currentDateTimeUtc().addSecs(-seconds)));
}

} // namespace zarvelo::test
