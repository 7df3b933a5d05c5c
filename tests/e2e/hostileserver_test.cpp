// The real main window against a hostile catalogue server of the test's own
// (in front of the reference server on loopback): every small thumbnail and
// strip picture it sends declares 5600 x 5600 (a PNG of some 100 KB that
// would decode to 120 MB), the first plain record of the list carries 40 000
// related links, and the partner page holds links and forms to other schemes
// in its main frame and in a frame. The window loads every page of the list,
// opens the viewer on the record with the links and shows the partner page;
// it stays up and answering, its memory stays within a bound, and nothing is
// handed to another program.

#include "app/popuplinks.h"
#include "net/urltext.h"
#include "platform/webaddress.h"
#include "remote/remotetasks.h"
#include "remote/serversettings.h"
#include "settings/settings.h"
#include "tests/e2e/windowe2e.h"
#include "tests/support/httptestserver.h"
#include "tests/support/sanitizers.h"
#include "tests/support/testenv.h"
#include "tests/support/webframe.h"
#include "tests/ui/uievents.h"
#include "ui/frminfohint.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/prevlistboxseam.h"
#include "ui/skin/dduibutton.h"
#include "ui/web/frmwboem.h"
#include "ui/web/webbrowserex.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// Under AddressSanitizer: the web engine's own code (built without it) frees
// some objects through a base class of another size; that is not ours to
// check.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

namespace zarvelo::test {
namespace {

// The most the window's memory may grow while it loads every page of the
// list and opens the viewer: the cells shown cost a few megabytes, a single
// decoded 5600 x 5600 picture 120. Sanitizer builds keep freed memory aside.
#ifdef ZV_TEST_SANITIZED
constexpr qint64 kGrowthBoundKiB = 400 * 1024;
#else
constexpr qint64 kGrowthBoundKiB = 64 * 1024;
#endif
constexpr int kLinks = 40000;

// A block at a fixed place in its frame, for the mouse to hit.
std::string Block(const std::string& tag, const std::string& attributes, int top) {
    return "<" + tag + " " + attributes +
           " style=\"position:fixed;left:0;top:" + std::to_string(top) +
           "px;width:120px;height:40px;display:block;margin:0;padding:0\">x</" + tag + ">";
}

// Records every address the desktop's opener would be asked to open: Qt's
// hand-over of schemes the engine does not know, and the program's own
// opener of web addresses.
class OpenerProbe : public QObject {
    Q_OBJECT
public:
    OpenerProbe() {
        for (const QString& scheme : kSchemes) {
            QDesktopServices::setUrlHandler(scheme, this, "Open");
        }
        previous_ = platform::SetWebAddressOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~OpenerProbe() override {
        for (const QString& scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        platform::SetWebAddressOpener(previous_);
    }
    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
    std::vector<QUrl> opened;

private:
    const QStringList kSchemes{QStringLiteral("anything"), QStringLiteral("mailto")};
    platform::TWebAddressOpener previous_;
};

class HostileServerTest : public WindowE2ETest {
protected:
    void SetUp() override {
        WindowE2ETest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The desktop's opener programs, should anything reach them: each
        // notes that it ran.
        opened_ = home_.root() + QStringLiteral("opened.log");
        const QString bin = home_.root() + QStringLiteral("bin/");
        ASSERT_TRUE(QDir().mkpath(bin));
        for (const char* name : {"xdg-open", "gio", "kde-open", "gnome-open", "x-www-browser"}) {
            const QString path = bin + QLatin1String(name);
            ASSERT_TRUE(WriteFile(
                path, QStringLiteral("#!/bin/sh\necho \"$0 $*\" >> '%1'\n").arg(opened_).toUtf8()));
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        }
        path_ = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit() + ':' + path_);
        qputenv("BROWSER", (bin + QStringLiteral("x-www-browser")).toLocal8Bit());

        // The reference server runs as a process of its own, so that its
        // drawing of pictures does not count in the memory measured here.
        const QString address =
            StartServerProgram(serverProcess_, QStringLiteral(ZV_CATALOGUE_SERVER),
                               {QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--data"), home_.root() + QStringLiteral("server"),
                                QStringLiteral("--count"), QStringLiteral("600")});
        ASSERT_FALSE(address.isEmpty());
        const std::string huge = SolidPng(5600, 5600);
        hostile_.Serve(R"(/wallpapers/(205_115_100|79_58_100)/.*)", huge, "image/png");
        // The partner edition's settings page names the hostile partner page.
        hostile_.Get(R"(/set/wpsets_vexa77(_[^/]*)?\.html)", [this](const httplib::Request&,
                                                                    httplib::Response& res) {
            res.set_content(
                "[Main]\nOEM_Url_Big=" +
                    hostile_.url(QStringLiteral("/oem/vexa77/index.html")).toStdString() + "\n",
                "text/html");
        });
        hostile_.Serve(R"(/oem/vexa77/index\.html.*)", PartnerPage(), "text/html");
        hostile_.Serve("/oem/frame.html", PartnerFrame(), "text/html");
        hostile_.Serve("/oem/done.html", "<html><body>done</body></html>", "text/html");
        // The first record of the first list page that is not an album gets
        // the links.
        hostile_.ForwardRest(QUrl(address).port(), [](const httplib::Request& req,
                                                      httplib::Response& res) {
            if (req.path != "/api/wallpaper" || req.get_param_value("start") != "0") {
                return;
            }
            nlohmann::json doc = nlohmann::json::parse(res.body, nullptr, false);
            if (!doc.is_object() || !doc["list"].is_array()) {
                return;
            }
            auto& list = doc["list"];
            const auto plain = std::find_if(list.begin(), list.end(), [](const nlohmann::json& r) {
                return r.is_object() && !r.contains("rtag");
            });
            if (plain == list.end()) {
                return;
            }
            nlohmann::json links = nlohmann::json::array();
            for (int i = 0; i < kLinks; ++i) {
                links.push_back({{"title", "链接 " + std::to_string(i)},
                                 {"url", "anything://link/" + std::to_string(i)},
                                 {"type", "album"}});
            }
            (*plain)["rdata"] = std::move(links);
            res.body = doc.dump();
        });
        UseServer(hostile_.url(QString()));
        platform::IniFile config(ConfigFile());
        ASSERT_TRUE(config.writeString(QStringLiteral("OEM"), QStringLiteral("Name"),
                                       QStringLiteral("vexa77")));
        Settings().RefreshSetting();
        GetSetInfo(); // the partner page's address, before the window reads it
        ASSERT_FALSE(OEMUrlBig().isEmpty());
    }

    void TearDown() override {
        popups_.reset();
        WindowE2ETest::TearDown();
        serverProcess_.kill();
        serverProcess_.waitForFinished();
        ResetServerSettings();
        qputenv("PATH", path_);
        qunsetenv("BROWSER");
    }

    static std::string PartnerPage() {
        return "<html><body style=\"margin:0\">" + Block("a", "href=\"anything://main-link\"", 0) +
               "<form action=\"anything://main-form\" method=\"get\">" +
               Block("button", "type=\"submit\"", 60) + "</form>" +
               "<iframe src=\"/oem/frame.html\" style=\"position:fixed;left:200px;top:0;"
               "width:300px;height:400px;border:0\"></iframe></body></html>";
    }
    static std::string PartnerFrame() {
        return "<html><body style=\"margin:0\">" + Block("a", "href=\"anything://frame-link\"", 0) +
               Block("a", "href=\"data:text/html,frame\"", 60) +
               "<form action=\"mailto:x@example.org\" method=\"get\">" +
               Block("button", "type=\"submit\"", 120) + "</form>" +
               Block("a", "href=\"/oem/done.html\"", 180) + "</body></html>";
    }

    [[nodiscard]] TWP_PrevListBox* Box() const {
        return static_cast<TPrevListBoxSeam*>(window_->wpPrevLst)->Box();
    }
    QProcess serverProcess_;
    HttpTestServer hostile_{32};
    std::unique_ptr<TWindowPopUps> popups_;
    QString opened_;
    QByteArray path_;
};

TEST_F(HostileServerTest, WindowStaysUpWithinItsMemoryAndHandsNothingOver) {
    OpenerProbe probe;
    GuiGaps gaps;
    Open(&gaps);
    popups_ = std::make_unique<TWindowPopUps>(*window_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Box()->Pages(0)->Locked(); }, 60000));
    const qint64 before = test::ResidentKiB();

    // The record with the links (its thumbnails failed, so there is no cell
    // to click): the viewer opens on it, and its information pop-up shows
    // the first links.
    const TWP_UnitPtr first = PlainRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rdata.size(), kMaxRelatedLinks);
    OpenViewer(first);
    auto* info = window_->findChild<TFrm_ZIR_InfoHint*>();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return info->isVisible(); }, 30000));
    EXPECT_EQ(info->LinkLabels().size(), std::size_t(kMaxRelatedLinks));
    // A link of another scheme is not opened.
    Click(info->LinkLabels().front());
    // The small thumbnail shown at once is over the bound; the viewer
    // picture comes.
    const int index = first->Index();
    ASSERT_TRUE(WaitPicture(index, wfView880));
    EXPECT_FALSE(Shown(index, wfThumb205));
    Click(page_->DDBtn_Return);

    // Every page of the list, one wheel flick each.
    QSignalSpy loaded(Box(), &TWP_PrevListBox::PageLoaded);
    const int pages = Box()->PageCount();
    ASSERT_GE(pages, 10);
    for (int p = 1; p < pages; ++p) {
        const int distance = p * Box()->itemHeight() - Box()->VerScroll()->Position();
        Wheel(Box(), Box()->rect().center(), -distance * 120 / Box()->WheelStep);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::any_of(loaded.begin(), loaded.end(),
                                   [p](const QList<QVariant>& l) { return l.at(0).toInt() == p; });
            },
            60000))
            << "page " << p;
    }
    const qint64 growth = test::ResidentKiB() - before;
    std::printf("resident memory grew by %lld KiB over %d pages\n", growth, pages);
    EXPECT_LE(growth, kGrowthBoundKiB);
    EXPECT_LE(gaps.longestMs(), kNotFrozenMs);

    // The partner page: links and forms of other schemes, clicked with the
    // mouse, in the main frame and in a frame; the last link, to the
    // partner's own site, shows that every click before it was handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->DDBtn_Tab_OEM->isVisible(); }, 30000));
    Click(window_->DDBtn_Tab_OEM);
    auto* partner = window_->findChild<TFrm_ZIR_WB_OEM*>();
    ASSERT_NE(partner, nullptr);
    ASSERT_NE(partner->WB_Main, nullptr);
    QWebEnginePage* web = partner->WB_Main->page();
    ASSERT_TRUE(WaitForFrame(web, QStringLiteral("/oem/frame.html"), 60000));
    QWidget* target = partner->WB_Main->focusProxy();
    ASSERT_NE(target, nullptr);
    for (const QPoint point : {QPoint(60, 20), QPoint(60, 80), QPoint(260, 20), QPoint(260, 80),
                               QPoint(260, 140), QPoint(260, 200)}) {
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return hostile_.count("GET", "/oem/done.html") == 1; }, 30000));

    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(probe.opened.empty()) << probe.opened.front().toString().toStdString();
    EXPECT_FALSE(QFile::exists(opened_));
}

} // namespace
} // namespace zarvelo::test

#include "hostileserver_test.moc"
