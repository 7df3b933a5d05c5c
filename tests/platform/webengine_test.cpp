// The embedded web engine: when it may start (never as root with its sandbox
// on), and the program's page on the real engine against hostile pages of a
// loopback server of the test's own: addresses of other schemes, in links,
// forms and frames clicked with the mouse as a user would, go nowhere, and
// nothing is handed to another program.
#include "platform/webengine.h"

#include "tests/support/httptestserver.h"
#include "tests/support/webframe.h"

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

// Under AddressSanitizer: the web engine's own code (built without it) frees
// some objects through a base class of another size; that is not ours to
// check.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

namespace zarvelo::platform {
namespace {

constexpr int kWaitMs = 30000;

TEST(WebEngineRefusal, OnlyRootWithTheSandboxOnIsRefused) {
    struct Case {
        bool root;
        const char* flags;
        const char* disable;
        bool refused;
    };
    const Case cases[] = {
        {false, "", "", false},
        {true, "", "", true},
        {true, "--disable-gpu", "0", true},
        {true, "--no-sandboxes", "", true},
        {true, "--disable-gpu  --no-sandbox", "", false},
        {true, "--no-sandbox", "", false},
        {true, "", "1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!WebEngineRefusal(c.root, c.flags, c.disable).isEmpty(), c.refused)
            << c.root << " '" << c.flags << "' '" << c.disable << "'";
    }
}

TEST(WebPageUrl, OnlyWebAddressesAndEmptyDocuments) {
    for (const char* ok : {"http://h/x", "HTTPS://h:8/y?q", "about:blank", "about:srcdoc"}) {
        EXPECT_TRUE(IsWebPageUrl(QUrl(QString::fromLatin1(ok)))) << ok;
    }
    for (const char* refused :
         {"anything://x", "mailto:a@b", "file:///etc/hostname", "data:text/html,x",
          "javascript:alert(1)", "ftp://h/", "about:config", "http:///nohost", "blob:http://h/1"}) {
        EXPECT_FALSE(IsWebPageUrl(QUrl(QString::fromLatin1(refused)))) << refused;
    }
}

// Records every address the desktop's opener is asked to open (Qt's
// hand-over of schemes the engine does not know goes there).
class OpenerProbe : public QObject {
    Q_OBJECT
public:
    explicit OpenerProbe(const QStringList& schemes) : schemes_(schemes) {
        for (const QString& scheme : schemes_) {
            QDesktopServices::setUrlHandler(scheme, this, "Open");
        }
    }
    ~OpenerProbe() override {
        for (const QString& scheme : schemes_) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
    std::vector<QUrl> opened;

private:
    QStringList schemes_;
};

// A block at a fixed place in its frame, for the mouse to hit.
std::string Block(const std::string& tag, const std::string& attributes, int top) {
    return "<" + tag + " " + attributes +
           " style=\"position:fixed;left:0;top:" + std::to_string(top) +
           "px;width:120px;height:40px;display:block;margin:0;padding:0\">x</" + tag + ">";
}

class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string main =
            "<html><body style=\"margin:0\">" + Block("a", "href=\"anything://main-link\"", 0) +
            "<form action=\"anything://main-form\" method=\"get\">" +
            Block("button", "type=\"submit\"", 60) + "</form>" +
            "<iframe src=\"/frame.html\" style=\"position:fixed;left:200px;top:0;width:300px;"
            "height:400px;border:0\"></iframe></body></html>";
        const std::string frame = "<html><body style=\"margin:0\">" +
                                  Block("a", "href=\"anything://frame-link\"", 0) +
                                  Block("a", "href=\"data:text/html,frame\"", 60) +
                                  "<form action=\"mailto:x@example.org\" method=\"get\">" +
                                  Block("button", "type=\"submit\"", 120) + "</form>" +
                                  Block("a", "href=\"/done.html\"", 180) + "</body></html>";
        server_.Serve("/main.html", main, "text/html");
        server_.Serve("/frame.html", frame, "text/html");
        server_.Serve("/done.html", "<html><body>done</body></html>", "text/html");
    }

    test::HttpTestServer server_;
};

TEST_F(WebPageTest, ForeignSchemesInLinksFormsAndFramesGoNowhere) {
    OpenerProbe probe({QStringLiteral("anything"), QStringLiteral("mailto")});
    QWebEngineView view;
    auto* page = new TWebPage(&view);
    view.setPage(page);
    view.resize(600, 400);
    view.show();
    QSignalSpy refused(page, &TWebPage::navigationRefused);
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    view.setUrl(QUrl(server_.url(QStringLiteral("/main.html"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, kWaitMs));
    ASSERT_TRUE(loaded.at(0).at(0).toBool());
    // The frame is there once its page was asked for and its layout is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.count("/frame.html") == 1; }, kWaitMs));
    ASSERT_TRUE(test::WaitForFrame(page, QStringLiteral("/frame.html"), kWaitMs));

    QWidget* target = view.focusProxy();
    ASSERT_NE(target, nullptr);
    // Main frame: a link and a form; the frame: a link, a data document, a
    // form to a mail address, then a plain link whose request shows that
    // every click before it was handled.
    for (const QPoint point : {QPoint(60, 20), QPoint(60, 80), QPoint(260, 20), QPoint(260, 80),
                               QPoint(260, 140), QPoint(260, 200)}) {
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.count("/done.html") == 1; }, kWaitMs));
    EXPECT_TRUE(probe.opened.empty()) << probe.opened.front().toString().toStdString();
    bool dataRefused = false;
    for (const QList<QVariant>& r : refused) {
        dataRefused |= r.at(0).toUrl().scheme() == QLatin1String("data") && !r.at(1).toBool();
    }
    EXPECT_TRUE(dataRefused);
    EXPECT_EQ(page->url(), QUrl(server_.url(QStringLiteral("/main.html"))));
}

// What the program loads itself: web pages, and the one local file it names;
// any other file is refused.
TEST_F(WebPageTest, OnlyTheNamedLocalFileLoadsBesideWebPages) {
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("error.html"));
    const QString other = dir.filePath(QStringLiteral("other.html"));
    for (const QString& path : {own, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>local</body></html>");
    }
    TWebPage page;
    page.AllowLocalFile(own);
    QSignalSpy refused(&page, &TWebPage::navigationRefused);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    const auto load = [&](const QUrl& url) {
        loaded.clear();
        page.load(url);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() || !refused.isEmpty(); }, kWaitMs);
    };
    ASSERT_TRUE(load(QUrl::fromLocalFile(own)));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(page.url(), QUrl::fromLocalFile(own));
    refused.clear();
    ASSERT_TRUE(load(QUrl::fromLocalFile(other)));
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(page.url(), QUrl::fromLocalFile(own));
}

} // namespace
} // namespace zarvelo::platform

#include "webengine_test.moc"
