// The partner web window, the embedded browser and the statistics browser on
// the real web engine (offscreen) against a real catalogue-server.
#include "net/urltext.h"
#include "platform/paths.h"
#include "platform/webaddress.h"
#include "settings/settings.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "ui/web/frmwboem.h"
#include "ui/web/statsbrowser.h"
#include "ui/web/webbrowserex.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

#include <unistd.h>

// Under AddressSanitizer: the web engine's own code (built without it) frees
// some objects through a base class of another size; that is not ours to
// check.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

namespace zarvelo {
namespace {

constexpr int kWaitMs = 30000;

// --- Pure parts --------------------------------------------------------------

struct StampCase {
    const char* name;
    QDateTime now;
    const char* url;
    const char* address;
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

class StampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampTest, AddressOfAShowing) {
    const StampCase& c = GetParam();
    EXPECT_EQ(PartnerAddress(QString::fromUtf8(c.url), c.now).toStdString(), c.address);
}

QDateTime At(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, 59));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampTest,
    ::testing::Values(StampCase{"nine_o_five_on_the_23rd", At(23, 9, 5), "http://h/oem/index.html",
                                "http://h/oem/index.html?23090"},
                      StampCase{"nine_thirty_one", At(23, 9, 31), "http://h/oem/index.html",
                                "http://h/oem/index.html?23091"},
                      StampCase{"half_past_is_not_above_30", At(23, 9, 30), "http://h/oem/",
                                "http://h/oem/?23090"},
                      StampCase{"seventh_at_quarter_to_three", At(7, 14, 45), "http://h/oem",
                                "http://h/oem/?07141"},
                      StampCase{"query_kept", At(7, 14, 45), "http://h/oem?a=1",
                                "http://h/oem?a=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatisticsAddress, QueryFromOemNameAndSetup) {
    const QString base = QStringLiteral("http://s:1");
    EXPECT_EQ(StatisticsPageAddress(base, QStringLiteral("合作 A"), QStringLiteral("c1|Setup")),
              QStringLiteral("http://s:1/tj/app.html?oem=%E5%90%88%E4%BD%9C+A&c1%7CSetup"));
    EXPECT_EQ(StatisticsPageAddress(base, QStringLiteral("p"), QString()),
              QStringLiteral("http://s:1/tj/app.html?oem=p"));
    EXPECT_EQ(StatisticsPageAddress(base, QString(), QString()),
              QStringLiteral("http://s:1/tj/app.html?"));
}

TEST(LinkErrorPage, EncodedFailedAddressAsUrlParameter) {
    const QUrl page =
        LinkErrorPageUrl(QStringLiteral("/opt/z/"), QStringLiteral("http://h/p?a=1&b=x y"));
    EXPECT_EQ(page.toLocalFile(), QStringLiteral("/opt/z/external/LinkError.html"));
    EXPECT_EQ(page.query(QUrl::FullyEncoded),
              QStringLiteral("Url=http%3A%2F%2Fh%2Fp%3Fa%3D1%26b%3Dx+y"));
}

// --- On the web engine ------------------------------------------------------

// An object for page scripts: what they call arrives here.
class ExternalProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version CONSTANT)
public:
    [[nodiscard]] QString Version() const { return QStringLiteral("1.0.1"); }
    Q_INVOKABLE void Report(const QString& text) { reports.push_back(text); }
    QStringList reports;
};

// A private home whose program folder holds the local error page, a real
// catalogue-server, and an opener that records what would go to the browser.
class WebTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        const QString appDir = home_.root() + QStringLiteral("app/");
        ASSERT_TRUE(QDir().mkpath(appDir + QStringLiteral("external")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_LINK_ERROR_PAGE),
                                appDir + QStringLiteral("external/LinkError.html")));
        InitProgramPaths(appDir + QStringLiteral("zarvelo-viewer"));
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        ASSERT_NE(server_, nullptr);
        previous_ = platform::SetWebAddressOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    // One server for the suite: its pictures are drawn once.
    static void SetUpTestSuite() {
        serverDir_ = new QTemporaryDir;
        server::ServerOptions options;
        options.dataDir = serverDir_->path();
        options.count = 24;
        server_ = test::StartServer(options).release();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        delete serverDir_;
        serverDir_ = nullptr;
    }
    void TearDown() override {
        platform::SetWebAddressOpener(previous_);
        InitProgramPaths();
    }

    [[nodiscard]] static QString url(const char* path) {
        return server_->baseUrl() + QLatin1String(path);
    }

    // Runs a script in the page and waits for its result.
    static QVariant Eval(QWebEnginePage* page, const QString& script) {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << script.toStdString();
        return result;
    }

    // Waits until the page has loaded exactly `address` (call it before the
    // event loop runs again after starting the load).
    static bool WaitForLoad(QWebEnginePage* page, const QUrl& address) {
        bool done = false;
        const QMetaObject::Connection watch = QObject::connect(
            page, &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& info) {
                done = done || (info.url() == address &&
                                info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
            });
        const bool loaded = QTest::qWaitFor([&] { return done; }, kWaitMs);
        QObject::disconnect(watch);
        return loaded;
    }

    static inline QTemporaryDir* serverDir_ = nullptr;
    static inline server::CatalogueServer* server_ = nullptr;
    std::vector<QUrl> opened_;

private:
    platform::TWebAddressOpener previous_;
};

TEST_F(WebTest, PartnerWindowShowsThePageWithTheStamp) {
    QWidget owner;
    owner.resize(900, 667);
    auto* panel = new QWidget(&owner);
    panel->setGeometry(0, 40, 900, 36);
    owner.show();
    TFrm_ZIR_WB_OEM window(&owner);
    window.Url = url("/oem/vexa77/index.html");
    window.Clock = [] { return At(23, 9, 5); };
    window.PlaceBelow(*panel);
    window.show();
    const QUrl expected(url("/oem/vexa77/index.html?23090"));
    ASSERT_TRUE(WaitForLoad(window.WB_Main->page(), expected));
    EXPECT_EQ(window.size(), QSize(890, 540));
    EXPECT_EQ(window.pos(), panel->mapToGlobal(QPoint(3, 39)));
    EXPECT_EQ(window.WB_Main->geometry(), QRect(5, 5, 880, 530));
    EXPECT_EQ(window.WB_Main->title(), QStringLiteral("合作伙伴精选"));
    EXPECT_FALSE(
        window.WB_Main->page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));

    // A right click shows no menu at all.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(50, 50),
                           window.WB_Main->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(window.WB_Main, &menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Each showing loads the page again with a new stamp.
    window.hide();
    window.Clock = [] { return At(23, 9, 31); };
    window.show();
    ASSERT_TRUE(WaitForLoad(window.WB_Main->page(), QUrl(url("/oem/vexa77/index.html?23091"))));
}

TEST_F(WebTest, FailedPartnerPageFallsBackToTheLocalErrorPage) {
    // A port where nothing answers.
    int closedPort = 0;
    {
        server::ServerOptions options;
        options.dataDir = home_.root() + QStringLiteral("gone");
        options.count = 1;
        auto gone = test::StartServer(options);
        ASSERT_NE(gone, nullptr);
        closedPort = gone->port();
    }
    const QString failing =
        QStringLiteral("http://127.0.0.1:%1/oem/index.html?from=viewer&name=a%20b").arg(closedPort);

    TFrm_ZIR_WB_OEM window(nullptr);
    QSignalSpy errorPage(&window, &TFrm_ZIR_WB_OEM::errorPageShown);
    window.Url = failing;
    window.show();
    const QUrl expected = LinkErrorPageUrl(AppDir(), failing);
    ASSERT_TRUE(WaitForLoad(window.WB_Main->page(), expected));
    EXPECT_EQ(errorPage.count(), 1);
    EXPECT_EQ(Eval(window.WB_Main->page(), QStringLiteral("document.getElementById('url')"
                                                          ".textContent"))
                  .toString(),
              failing);

    // Without a query the failed address carries the stamp: the local error
    // page names the partner address all the same.
    TFrm_ZIR_WB_OEM plain(nullptr);
    QSignalSpy plainError(&plain, &TFrm_ZIR_WB_OEM::errorPageShown);
    plain.Url = QStringLiteral("http://127.0.0.1:%1/oem/index.html").arg(closedPort);
    plain.Clock = [] { return At(23, 9, 5); };
    plain.show();
    ASSERT_TRUE(WaitForLoad(plain.WB_Main->page(), LinkErrorPageUrl(AppDir(), plain.Url)));
    ASSERT_EQ(plainError.count(), 1);
    EXPECT_EQ(plainError.at(0).at(0).toUrl().query(), QStringLiteral("23090"));
}

TEST_F(WebTest, PartnerAddressOtherThanAWebPageIsRefused) {
    for (const char* address : {"file:///etc/hostname", "javascript:alert(1)"}) {
        TFrm_ZIR_WB_OEM window(nullptr);
        window.Url = QString::fromUtf8(address);
        window.show();
        ASSERT_TRUE(WaitForLoad(window.WB_Main->page(), QUrl(QStringLiteral("about:blank"))));
        EXPECT_EQ(window.WB_Main->url(), QUrl(QStringLiteral("about:blank"))) << address;
    }
}

TEST_F(WebTest, LinksToOtherSitesGoToTheUsersBrowser) {
    TFrm_ZIR_WB_OEM window(nullptr);
    window.Url = url("/tools/clock.html");
    window.Clock = [] { return At(23, 9, 5); };
    window.show();
    const QUrl home(url("/tools/clock.html?23090"));
    QWebEnginePage* page = window.WB_Main->page();
    ASSERT_TRUE(WaitForLoad(page, home));

    // A link over the page's top-left corner, clicked with the mouse as a
    // user would (a new window needs a real click).
    const auto click = [&](const QString& href, const QString& target) {
        Eval(page, QStringLiteral("(function(){var a=document.getElementById('probe')||"
                                  "document.createElement('a');a.id='probe';a.href=%1;a.target=%2;"
                                  "a.textContent='link';a.style.cssText='position:fixed;left:0;"
                                  "top:0;width:200px;height:100px;display:block;z-index:9';"
                                  "document.body.appendChild(a);})()")
                       .arg(QStringLiteral("'") + href + QLatin1Char('\''),
                            QStringLiteral("'") + target + QLatin1Char('\'')));
        QTest::mouseClick(window.WB_Main->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
    };
    click(QStringLiteral("http://partner.example/item/1.html"), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened_.size() == 1; }, kWaitMs));
    EXPECT_EQ(opened_.at(0), QUrl(QStringLiteral("http://partner.example/item/1.html")));
    click(url("/set/wpsets.html"), QStringLiteral("_blank"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened_.size() == 2; }, kWaitMs));
    EXPECT_EQ(opened_.at(1), QUrl(url("/set/wpsets.html")));
    EXPECT_EQ(page->url(), home);

    // A link of the partner's own site stays in the window.
    const QUrl item(url("/set/wpsets.html"));
    click(item.toString(), QString());
    ASSERT_TRUE(WaitForLoad(page, item));
    EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(WebTest, BrowserHostSettingsReachThePage) {
    TWebBrowserEx browser;
    browser.resize(400, 300);
    browser.SetCSS(QStringLiteral("body{color:rgb(1, 2, 3)}"));
    ExternalProbe probe;
    browser.SetExternalObj(&probe);
    browser.show();
    const QUrl page(url("/tools/clock.html"));
    browser.setUrl(page);
    ASSERT_TRUE(WaitForLoad(browser.page(), page));
    const auto style = [&](const char* property) {
        return Eval(browser.page(), QStringLiteral("getComputedStyle(document.body).%1")
                                        .arg(QLatin1String(property)))
            .toString();
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return style("color") == QStringLiteral("rgb(1, 2, 3)"); }, kWaitMs));
    EXPECT_EQ(style("userSelect"), QStringLiteral("none"));

    // Settings changed on a page on show apply at once.
    browser.SetAllowTextSelection(true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return style("userSelect") == QStringLiteral("auto"); }, kWaitMs));

    // Page scripts reach the external object.
    Eval(browser.page(), QStringLiteral("window.zvExternalReady.then(function(o){"
                                        "o.Report(String(o.Version));})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.reports.isEmpty(); }, kWaitMs));
    EXPECT_EQ(probe.reports.front(), QStringLiteral("1.0.1"));
}

TEST_F(WebTest, StatisticsPageRequestedOncePerRun) {
    const QString config = ConfigFile();
    ASSERT_TRUE(WriteIniValue(config, QStringLiteral("Servers"), QStringLiteral("Config"),
                              server_->baseUrl()));
    ASSERT_TRUE(WriteIniValue(config, QStringLiteral("OEM"), QStringLiteral("Name"),
                              QStringLiteral("合作 伙伴")));
    ASSERT_TRUE(WriteIniValue(config, QStringLiteral("OEM"), QStringLiteral("Channel"),
                              QStringLiteral("ch7")));
    ASSERT_TRUE(WriteIniValue(config, QStringLiteral("Info"), QStringLiteral("setup"),
                              QStringLiteral("Setup_v2(3).exe")));
    InitSettings();

    TStatsBrowser stats;
    EXPECT_FALSE(stats.Started());
    QSignalSpy loaded(&stats, &TStatsBrowser::loaded);
    stats.Start();
    stats.Start(); // later showings of the main window
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    stats.Start();
    FreeSettings();

    QFile log(serverDir_->path() + QStringLiteral("/statistics.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    const std::string query = "oem=" + test::EncodeQuery(QStringLiteral("合作 伙伴")) + "&" +
                              test::EncodeQuery(QStringLiteral("ch7|Setup_v2"));
    EXPECT_EQ(lines.at(0).split('\t').value(1).toStdString(), query);
}

// As root with the engine's sandbox on, Chromium would end the whole process:
// the windows go on without web pages instead. Run in a child process of this
// test program, with the test environment's engine flags removed.
TEST(WebEngineRefused, WindowsGoOnWithoutTheEngine) {
    if (qEnvironmentVariableIsSet("ZV_WEB_REFUSED_CHILD")) {
        test::TempHome home;
        InitDataPaths();
        TFrm_ZIR_WB_OEM window(nullptr);
        EXPECT_EQ(window.WB_Main, nullptr);
        window.Url = QStringLiteral("http://127.0.0.1:1/oem/index.html");
        window.show();
        TStatsBrowser stats;
        stats.Start(QUrl(QStringLiteral("http://127.0.0.1:1/tj/app.html")));
        EXPECT_FALSE(stats.Started());
        window.hide();
        return;
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "the engine refuses only root";
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("ZV_WEB_REFUSED_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WebEngineRefused.*")});
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
} // namespace zarvelo

#include "webwindows_test.moc"
