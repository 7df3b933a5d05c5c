// The whole way in a real browser: Debian's Chromium, headless, with the
// extension loaded unpacked from the source tree and the native messaging
// host registered in its profile (the user-level host folder of Chromium's
// user data directory), driven through chromedriver. It opens the reference
// server's partner page on loopback, presses its "设为桌面壁纸" button as a
// user clicks it, and the desktop changes: extension → host → kvex_srv →
// GNOME's gsettings (keyfile back end).

#include "platform/paths.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using nlohmann::json;

// These are fixed install paths; SetUp skips the test, rather than failing it, when either is
// absent.
constexpr char kChromium[] = "/usr/bin/chromium";
constexpr char kChromedriver[] = "/usr/bin/chromedriver";
// WebDriver answers carry an element's reference under this key; PressSetWallpaper reads the found
// button's reference from it.
constexpr char kElementKey[] = "element-6066-11e4-a52e-4f735466cecf";
// Every wait below, including the wait for chromedriver to come up, is bounded by 60 s.
constexpr int kWaitMs = 60000;

// The OS picks a free loopback port, which is released again when the probe leaves scope; 0 means
// no port could be had.
int FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A WebDriver session of chromedriver's, ended with the test.
class Browser {
public:
    // Reads may wait up to 120 s, because creating a session launches the browser before
    // chromedriver answers.
    explicit Browser(int port) : client_("127.0.0.1", port) { client_.set_read_timeout(120, 0); }
    // Deleting the session has chromedriver close its browser; a failed delete is ignored because
    // the test is ending.
    ~Browser() {
        if (!session_.empty()) {
            (void)client_.Delete("/session/" + session_);
        }
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // The command's "value", or a discarded value when it failed.
    json Command(const std::string& method, const std::string& path,
                 const json& body = json::object()) {
        // Paths beginning with "/session" are used as given, which lets Start create a session
        // before session_ is known; all other paths are scoped to the current session.
        const std::string target =
            path.starts_with("/session") ? path : "/session/" + session_ + path;
        // Any method other than "GET" is sent as a POST carrying the JSON body.
        const auto result = method == "GET" ? client_.Get(target)
                                            : client_.Post(target, body.dump(), "application/json");
        // When no reply arrives at all, error_ is left unchanged, so error() may still hold an
        // earlier message.
        if (!result) {
            return json(json::value_t::discarded);
        }
        // Parsing does not throw: bad JSON becomes a discarded value and is handled like a non-200
        // status, with the raw body kept for assertion messages.
        json answer = json::parse(result->body, nullptr, false);
        if (answer.is_discarded() || result->status != 200) {
            error_ = result->body;
            return json(json::value_t::discarded);
        }
        // WebDriver wraps every result in "value"; for a new session that object holds
        // "sessionId".
        return answer["value"];
    }
    bool Start(const std::vector<std::string>& arguments) {
        // The "goog:chromeOptions" capability points chromedriver at the Chromium binary and
        // passes the browser's command line.
        const json value =
            Command("POST", "/session",
                    {{"capabilities",
                      {{"alwaysMatch",
                        {{"browserName", "chrome"},
                         {"goog:chromeOptions", {{"binary", kChromium}, {"args", arguments}}}}}}}});
        if (value.is_discarded() || !value.contains("sessionId")) {
            return false;
        }
        session_ = value["sessionId"].get<std::string>();
        return true;
    }
    json Script(const std::string& script) {
        return Command("POST", "/execute/sync", {{"script", script}, {"args", json::array()}});
    }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    httplib::Client client_;
    std::string session_;
    std::string error_;
};

class BrowserTest : public test::TempHomeTest {
protected:
    // The environment variables are set before chromedriver is launched, so the browser and the
    // processes it starts inherit the offscreen Qt platform, the keyfile GSettings back end and
    // the GNOME desktop.
    void SetUp() override {
        if (!QFileInfo::exists(kChromium) || !QFileInfo::exists(kChromedriver)) {
            GTEST_SKIP() << "chromium and chromedriver are not installed (scripts/install-deps.sh)";
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Main", "AutoStart", "0"));

        server::ServerOptions options;
        options.dataDir = home_.root() + "server";
        options.count = 24;
        server_ = test::StartServer(options);
        ASSERT_NE(server_, nullptr);
        // The config names the loopback server as the catalogue, and it does so before any process
        // of the program is started.
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Servers", "Catalogue", server_->baseUrl()));

        // The program folder: host, service and plug-in, the partner page's
        // origin on the plug-in's allow-list.
        appDir_ = home_.root() + "app/";
        ASSERT_TRUE(QDir().mkpath(appDir_));
        // The built host, service and plug-in are copied under the names the program folder uses;
        // the manifest below points at this copy of the host.
        for (const auto& [from, name] :
             {std::pair{ZV_PAGEHOOK_PATH, "zarvelo-pagehook"},
              std::pair{ZV_KVEX_SRV_PATH, "kvex_srv"}, std::pair{ZV_NPKVEX_PATH, "npkvex.so"}}) {
            ASSERT_TRUE(QFile::copy(from, appDir_ + name)) << name;
        }
        // The allow-list has one origin per line, here the loopback server's base address, which
        // is the origin of the partner page.
        ASSERT_TRUE(
            test::WriteFile(appDir_ + "npkvex-origins.conf", server_->baseUrl().toUtf8() + "\n"));

        // Chromium's profile with the host manifest as the package writes it.
        profile_ = home_.root() + "chromium/";
        // The template's two placeholders receive the copied host's absolute path and the
        // extension id; Chromium reads host manifests from the NativeMessagingHosts folder of the
        // --user-data-dir profile that StartBrowser passes.
        QByteArray manifest =
            test::ReadFile(ZV_PAGEHOOK_SOURCE_DIR "/hosts/org.zarvelo.pagehook.chromium.json.in");
        manifest.replace("@ZV_PAGEHOOK_HOST@", (appDir_ + "zarvelo-pagehook").toUtf8());
        manifest.replace("@ZV_EXTENSION_CHROMIUM_ID@", ZV_EXTENSION_CHROMIUM_ID);
        ASSERT_TRUE(
            test::WriteFile(profile_ + "NativeMessagingHosts/org.zarvelo.pagehook.json", manifest));

        // This window registers as "TFrm_ZIR_List" and logs the messages it receives; the tests
        // read those lines back.
        viewer_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_List", "Zarvelo", home_.root() + "viewer.log", ""});
        ASSERT_TRUE(viewer_->start());

        driverPort_ = FreePort();
        ASSERT_GT(driverPort_, 0);
        driver_.setProcessChannelMode(QProcess::MergedChannels);
        driver_.setStandardOutputFile(home_.root() + "chromedriver.log");
        // The port is passed explicitly so that both the Browser client and the status probe below
        // know where chromedriver listens.
        driver_.start(kChromedriver, {QStringLiteral("--port=%1").arg(driverPort_)});
        ASSERT_TRUE(driver_.waitForStarted());
        httplib::Client status("127.0.0.1", driverPort_);
        // Until chromedriver listens, Get returns no result and the wait retries, for at most
        // kWaitMs.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return static_cast<bool>(status.Get("/status")); }, kWaitMs));
    }

    // The session is ended while chromedriver still runs, so it can close the browser; terminate
    // gets 10 s before a kill.
    void TearDown() override {
        browser_.reset();
        if (driver_.state() != QProcess::NotRunning) {
            driver_.terminate();
            if (!driver_.waitForFinished(10000)) {
                driver_.kill();
                driver_.waitForFinished();
            }
        }
        // The "TFrm_ZIR_Srv" window, if one was started during the test, is ended, then the viewer
        // window, and the three variables are removed for later tests.
        test::EndSuiteWindowOwner("TFrm_ZIR_Srv");
        viewer_.reset();
        for (const char* name : {"QT_QPA_PLATFORM", "GSETTINGS_BACKEND", "XDG_CURRENT_DESKTOP"}) {
            qunsetenv(name);
        }
    }

    // Headless Chromium as this machine runs it (root, no GPU, no network
    // beyond loopback), with the unpacked extension or without it.
    void StartBrowser(bool withExtension) {
        // --user-data-dir makes the browser use the prepared profile, whose NativeMessagingHosts
        // folder holds the host manifest.
        std::vector<std::string> arguments{"--headless=new",
                                           "--no-sandbox",
                                           "--disable-gpu",
                                           "--disable-quic",
                                           "--no-first-run",
                                           "--disable-background-networking",
                                           "--disable-component-update",
                                           "--disable-sync",
                                           "--user-data-dir=" + profile_.toStdString()};
        // The source tree's extension is loaded unpacked and every other extension is disabled, so
        // only this one can act on the page.
        if (withExtension) {
            const std::string extension = ZV_PAGEHOOK_SOURCE_DIR "/extension";
            arguments.push_back("--load-extension=" + extension);
            arguments.push_back("--disable-extensions-except=" + extension);
        }
        browser_ = std::make_unique<Browser>(driverPort_);
        ASSERT_TRUE(browser_->Start(arguments)) << browser_->error();
    }

    // The path of a partner item page on the server.
    std::string PartnerPage() const {
        // One item is fetched from the server's partner recommendation list; only the path of its
        // url is kept, because PressSetWallpaper prefixes the server's own base address.
        const test::Reply reply =
            test::Fetch(server_->port(), "/oem/vexa77/recommend?start=0&count=1");
        const json document = reply.json();
        // Each at() throws when the list is empty or the item lacks a url, and gtest reports that
        // throw as a failure.
        return QUrl(QString::fromStdString(document.at("list").at(0).at("url").get<std::string>()))
            .path()
            .toStdString();
    }

    // Opens the page and clicks its button as a user does.
    void PressSetWallpaper(const std::string& page) {
        // Navigation, the lookup of the "#zv-set" button and the click all go through WebDriver,
        // so the button is pressed by a real click rather than by a script call.
        ASSERT_FALSE(
            browser_->Command("POST", "/url", {{"url", server_->baseUrl().toStdString() + page}})
                .is_discarded())
            << browser_->error();
        const json element = browser_->Command("POST", "/element",
                                               {{"using", "css selector"}, {"value", "#zv-set"}});
        ASSERT_FALSE(element.is_discarded()) << browser_->error();
        ASSERT_FALSE(
            browser_
                ->Command("POST", "/element/" + element[kElementKey].get<std::string>() + "/click")
                .is_discarded())
            << browser_->error();
    }

    // A missing attribute gives "" in the script, and a failed script gives a discarded value;
    // both come back as an empty string, which the polling waits treat as "not yet".
    std::string ButtonAttribute(const std::string& name) {
        const json value = browser_->Script(
            "return document.getElementById('zv-set').getAttribute('" + name + "') || '';");
        return value.is_string() ? value.get<std::string>() : std::string();
    }

    std::unique_ptr<server::CatalogueServer> server_;
    std::unique_ptr<test::FakeSuiteWindow> viewer_;
    QString appDir_;
    QString profile_;
    int driverPort_ = 0;
    QProcess driver_;
    std::unique_ptr<Browser> browser_;
};

// The click must make the page report the extension path with an ok result, the viewer receive the
// change notice for the item, the config's CurWP hold the item id, and GNOME's picture-uri name an
// existing file.
TEST_F(BrowserTest, PartnerPageButtonSetsTheDesktopThroughTheExtension) {
    StartBrowser(true);
    const std::string page = PartnerPage();
    // The item id is the path's last segment: for a path ending ".../123" this yields 123.
    const int id = std::stoi(page.substr(page.rfind('/') + 1));
    PressSetWallpaper(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ButtonAttribute("data-result").empty(); }, kWaitMs))
        << browser_->error();
    EXPECT_EQ(ButtonAttribute("data-path"), "extension");
    EXPECT_EQ(ButtonAttribute("data-result"), "ok");

    // The expected viewer line is the wallpaper-changed message number, the item id, 0 and "sent".
    const QString notice = QStringLiteral("%1 %2 0 sent").arg(suite::MSG_WALLPAPER_CHANGED).arg(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer_->lines().contains(notice); }, kWaitMs))
        << viewer_->lines().join('\n').toStdString();
    EXPECT_EQ(ReadIniValue(ConfigFile(), "Main", "CurWP", ""), QString::number(id));
    // gsettings prints the string in single quotes; they are removed before the file URI is turned
    // into a local path.
    const QString uri =
        test::Gsettings({"get", "org.gnome.desktop.background", "picture-uri"}).remove('\'');
    EXPECT_TRUE(QFileInfo::exists(QUrl(uri).toLocalFile())) << uri.toStdString();
}

// Without the extension the page falls back to its link and marks data-path "link", and no message
// reaches the viewer window.
TEST_F(BrowserTest, WithoutTheExtensionThePageFollowsTheLink) {
    StartBrowser(false);
    PressSetWallpaper(PartnerPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ButtonAttribute("data-path").empty(); }, kWaitMs));
    EXPECT_EQ(ButtonAttribute("data-path"), "link");
    EXPECT_TRUE(viewer_->lines().isEmpty());
}

} // namespace
} // namespace zarvelo
