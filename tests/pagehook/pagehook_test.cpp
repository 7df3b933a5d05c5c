// The native messaging host zarvelo-pagehook as a browser drives it: framed
// JSON on its stdin and stdout, the plug-in's allow-list file beside it, a
// fake service window to see what reaches the service, and end to end the
// real kvex_srv started by the host, the reference catalogue server and the
// GNOME desktop (gsettings, keyfile back end).

#include "catalogue/wplist.h"
#include "pagehook/hookpaths.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/pagehook/nativehost.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>

namespace zarvelo {
namespace {

// The one origin listed in the allow-list that SetUp writes.
constexpr char kPartner[] = "https://partner.example";
// The largest request body the host is expected to accept: TakesFramesAsTheyArrive sends exactly
// this size, and the too-large cases send one byte more.
constexpr int kMaxRequestBytes = 16 * 1024;

// Builds the JSON by plain concatenation, with no escaping, and seq is always 1. Extra must begin
// with a comma: Request("version", "x") gives {"seq":1,"call":"version","origin":"x"}.
QByteArray Request(const char* call, const QByteArray& origin, const QByteArray& extra = {}) {
    return R"({"seq":1,"call":")" + QByteArray(call) + R"(","origin":")" + origin + '"' + extra +
           '}';
}

// The same 4-byte prefix that Frame writes, so a test can send a length with a body that is
// shorter or missing.
QByteArray Length(uint32_t length) {
    QByteArray bytes(sizeof(length), '\0');
    std::memcpy(bytes.data(), &length, sizeof(length));
    return bytes;
}

class PageHookTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // These variables give the end-to-end test a GNOME desktop whose gsettings use the keyfile
        // back end, and let Qt run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Main", "AutoStart", "0"));

        // The program folder: the host with the plug-in and its allow-list
        // beside it.
        appDir_ = home_.root() + "app/";
        ASSERT_TRUE(QDir().mkpath(appDir_));
        // The host, the plug-in and its allow-list are copied into one folder. When npkvex.so sits
        // beside the host, the allow-list beside it is the one used, as AllowListIsThePluginsFile
        // shows.
        ASSERT_TRUE(QFile::copy(ZV_PAGEHOOK_PATH, appDir_ + "zarvelo-pagehook"));
        ASSERT_TRUE(QFile::copy(ZV_NPKVEX_PATH, appDir_ + "npkvex.so"));
        ASSERT_TRUE(test::WriteFile(appDir_ + "npkvex-origins.conf",
                                    "# partner pages\n" + QByteArray(kPartner) + "\n"));
    }

    void TearDown() override {
        test::EndSuiteWindowOwner("TFrm_ZIR_Srv");
        // The variables set in SetUp are removed, so they do not carry over to later tests in the
        // same process.
        for (const char* name : {"QT_QPA_PLATFORM", "GSETTINGS_BACKEND", "XDG_CURRENT_DESKTOP"}) {
            qunsetenv(name);
        }
    }

    [[nodiscard]] QString Host() const { return appDir_ + "zarvelo-pagehook"; }

    // A fake service window that logs what reaches it.
    void StartFakeService() {
        service_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_Srv", "Zarvelo", home_.root() + "service.log", ""});
        ASSERT_TRUE(service_->start());
    }
    [[nodiscard]] QStringList SetRequests() const {
        // Each logged line starts with the message number and a space, then the id and further
        // fields, as the expected lines of the first test show.
        return service_->lines().filter(QString::number(suite::MSG_SET_WALLPAPER) + ' ');
    }

    QString appDir_;
    std::unique_ptr<test::FakeSuiteWindow> service_;
};

struct AnswerCase {
    const char* what;
    QByteArray request;
    QByteArray answer;
};

// Every case goes through one host process, so each later answer also shows that the host keeps
// running after a refusal. Answers are compared as exact text, so key order matters, and so does a
// missing seq. A request that cannot be parsed gets no seq, but "no origin" keeps seq 4 because
// its seq was read.
TEST_F(PageHookTest, AnswersOnlyAllowedOriginsAndOnlyCatalogueIds) {
    StartFakeService();
    const QByteArray ok(kPartner);
    const AnswerCase cases[] = {
        {"version", Request("version", ok), R"({"ok":true,"seq":1,"version":"1.0.1"})"},
        {"origin with default port and path", Request("version", ok + ":443/page.html?x=1#y"),
         R"({"ok":true,"seq":1,"version":"1.0.1"})"},
        {"presence without a program to start", Request("presence", ok),
         R"({"installed":false,"ok":true,"seq":1,"service":true})"},
        {"other scheme", Request("setWallpaper", "http://partner.example", R"(,"id":"12")"),
         R"({"error":"origin","ok":false,"seq":1})"},
        {"other port", Request("version", ok + ":8443"),
         R"({"error":"origin","ok":false,"seq":1})"},
        {"longer host", Request("version", ok + ".evil.example"),
         R"({"error":"origin","ok":false,"seq":1})"},
        {"user information", Request("setWallpaper", ok + "@evil.example", R"(,"id":"12")"),
         R"({"error":"origin","ok":false,"seq":1})"},
        {"empty origin", Request("version", ""), R"({"error":"origin","ok":false,"seq":1})"},
        {"opaque origin", Request("version", "null"), R"({"error":"origin","ok":false,"seq":1})"},
        {"plug-in method name", Request("SetWP", ok, R"(,"id":"12")"),
         R"({"error":"unknown-call","ok":false,"seq":1})"},
        {"call names are exact", Request("setwallpaper", ok, R"(,"id":"12")"),
         R"({"error":"unknown-call","ok":false,"seq":1})"},
        {"not JSON", "set wallpaper 12", R"({"error":"malformed","ok":false})"},
        {"empty message", "", R"({"error":"malformed","ok":false})"},
        {"cut JSON", R"({"call":"version","origin":")" + ok, R"({"error":"malformed","ok":false})"},
        {"array", R"(["version"])", R"({"error":"malformed","ok":false})"},
        {"call not a string", R"({"call":1,"origin":"https://partner.example"})",
         R"({"error":"malformed","ok":false})"},
        {"no origin", R"({"seq":4,"call":"version"})",
         R"({"error":"malformed","ok":false,"seq":4})"},
        {"negative seq", R"({"seq":-1,"call":"version","origin":"https://partner.example"})",
         R"({"error":"malformed","ok":false})"},
        {"text seq", R"({"seq":"1","call":"version","origin":"https://partner.example"})",
         R"({"error":"malformed","ok":false})"},
        {"not UTF-8", "{\"call\":\"version\",\"origin\":\"\xff\"}",
         R"({"error":"malformed","ok":false})"},
    };
    // value_or("(none)") turns a missing answer into a readable failure instead of an exception.
    test::NativeHost host(Host());
    ASSERT_TRUE(host.started());
    for (const AnswerCase& c : cases) {
        EXPECT_EQ(host.Call(c.request).value_or("(none)"), c.answer) << c.what;
    }
    // Refused ids: zero, a negative, an exponent, trailing letters, one past 2147483647, a leading
    // space, leading zeros, a path, an empty text, a fraction, a negative number, null, a boolean
    // and an array.
    for (const char* id :
         {R"("0")", R"("-5")", R"("1e3")", R"("12a")", R"("2147483648")", R"(" 12")", R"("0012")",
          R"("../12")", R"("")", "1.5", "-3", "null", "true", R"(["12"])"}) {
        EXPECT_EQ(
            host.Call(Request("setWallpaper", ok, ",\"id\":" + QByteArray(id))).value_or("(none)"),
            R"({"error":"bad-id","ok":false,"seq":1})")
            << id;
    }
    // A request with no id at all is refused in the same way.
    EXPECT_EQ(host.Call(Request("setWallpaper", ok)).value_or("(none)"),
              R"({"error":"bad-id","ok":false,"seq":1})");
    // None of the refused requests may reach the service.
    EXPECT_TRUE(SetRequests().isEmpty()) << SetRequests().join('\n').toStdString();

    // Allowed pages reach the service with the plug-in's message, an id as
    // text or as a number.
    EXPECT_EQ(host.Call(Request("setWallpaper", ok, R"(,"id":"2147483647")")).value_or("(none)"),
              R"({"ok":true,"seq":1})");
    // The largest accepted id, 2147483647, and a plain number both reach the service, in the order
    // they were sent.
    EXPECT_EQ(host.Call(Request("setWallpaper", ok, R"(,"id":77)")).value_or("(none)"),
              R"({"ok":true,"seq":1})");
    EXPECT_EQ(SetRequests(), (QStringList{QStringLiteral("33468 2147483647 1 sent"),
                                          QStringLiteral("33468 77 1 sent")}));

    // The allow-list is read for every call: an emptied file refuses at once.
    ASSERT_TRUE(test::WriteFile(appDir_ + "npkvex-origins.conf", "# nobody\n"));
    // The host is still running when the file is rewritten, so only a fresh read of the file can
    // give this refusal.
    EXPECT_EQ(host.Call(Request("version", ok)).value_or("(none)"),
              R"({"error":"origin","ok":false,"seq":1})");

    // Closing stdin is the normal end of the host: it must exit with code 0.
    host.CloseInput();
    EXPECT_EQ(host.WaitForExit(), 0);
}

// Three setWallpaper calls in quick succession pass, and the fourth gets "busy". The service log
// must also hold only those three.
TEST_F(PageHookTest, SetWallpaperIsRateLimited) {
    StartFakeService();
    test::NativeHost host(Host());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(host.Call(Request("setWallpaper", kPartner, ",\"id\":" + QByteArray::number(i)))
                      .value_or("(none)"),
                  R"({"ok":true,"seq":1})");
    }
    // The fourth call is refused, but a version call right after it is still answered.
    EXPECT_EQ(host.Call(Request("setWallpaper", kPartner, R"(,"id":4)")).value_or("(none)"),
              R"({"error":"busy","ok":false,"seq":1})");
    // Other calls have a rate of their own.
    EXPECT_EQ(host.Call(Request("version", kPartner)).value_or("(none)"),
              R"({"ok":true,"seq":1,"version":"1.0.1"})");
    EXPECT_EQ(SetRequests().size(), 3);
}

// No service is started here; version and unknown-call answers do not need one.
TEST_F(PageHookTest, TakesFramesAsTheyArrive) {
    test::NativeHost host(Host());
    const QByteArray version = Request("version", kPartner);
    // Two messages in one write, then one in pieces, the length split too.
    host.WriteRaw(test::NativeHost::Frame(version) +
                  test::NativeHost::Frame(Request("SetWP", kPartner)));
    EXPECT_EQ(host.ReadAnswer().value_or("(none)"), R"({"ok":true,"seq":1,"version":"1.0.1"})");
    EXPECT_EQ(host.ReadAnswer().value_or("(none)"),
              R"({"error":"unknown-call","ok":false,"seq":1})");
    const QByteArray frame = test::NativeHost::Frame(version);
    // The first piece is half of the length. The second is the rest of the length and the first
    // three JSON bytes. The third is the remainder, so the host has to join pieces both inside the
    // prefix and inside the body.
    for (const QByteArray& piece : {frame.left(2), frame.mid(2, 5), frame.mid(7)}) {
        host.WriteRaw(piece);
    }
    EXPECT_EQ(host.ReadAnswer().value_or("(none)"), R"({"ok":true,"seq":1,"version":"1.0.1"})");
    // A message of exactly the largest size is read.
    QByteArray padded = version;
    // Spaces inserted after the opening brace keep the JSON valid. The size becomes version.size()
    // + (16384 − version.size()) = 16384 bytes exactly.
    padded.insert(1, QByteArray(kMaxRequestBytes - version.size(), ' '));
    EXPECT_EQ(host.Call(padded).value_or("(none)"), R"({"ok":true,"seq":1,"version":"1.0.1"})");
    host.CloseInput();
    EXPECT_EQ(host.WaitForExit(), 0);
}

struct TooLargeCase {
    uint32_t length;
    bool sendBody;
};

class PageHookTooLargeTest : public PageHookTest,
                             public ::testing::WithParamInterface<TooLargeCase> {};

// The refusal is compared as exact text. Its key order differs from the other answers, and after
// it the host must exit with code 1.
TEST_P(PageHookTooLargeTest, RefusesAndEnds) {
    test::NativeHost host(Host());
    const TooLargeCase c = GetParam();
    host.WriteRaw(Length(c.length));
    if (c.sendBody) {
        // Only the first case, one byte over the limit, sends its body. For the two huge lengths
        // only the prefix goes, so the host must refuse on the length alone.
        host.WriteRaw(QByteArray(int(c.length), ' '));
    }
    EXPECT_EQ(host.ReadAnswer().value_or("(none)"), R"({"ok":false,"error":"too-large"})");
    EXPECT_EQ(host.WaitForExit(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PageHookTooLargeTest,
                         ::testing::Values(TooLargeCase{kMaxRequestBytes + 1, true},
                                           TooLargeCase{0x80000000u, false},
                                           TooLargeCase{0xFFFFFFFFu, false}),
                         [](const ::testing::TestParamInfo<TooLargeCase>& info) {
                             // For example, "Length16385" for the smallest too-large case.
                             return "Length" + std::to_string(info.param.length);
                         });

TEST_F(PageHookTest, MessageCutShortEndsTheHostWithoutAnswer) {
    // Two kinds of cut-off input: a length of 100 followed by only 7 body bytes, and just 2 of the
    // 4 length bytes. In each case stdin is then closed.
    for (const QByteArray& start : {Length(100) + "{\"call\"", QByteArray("\x10\x00", 2)}) {
        test::NativeHost host(Host());
        host.WriteRaw(start);
        host.CloseInput();
        EXPECT_EQ(host.WaitForExit(), 1);
        // A timeout of 0 only checks output that has already arrived, so this confirms that no
        // whole answer was ever written.
        EXPECT_EQ(host.ReadAnswer(0), std::nullopt);
    }
}

// There is no fake service and no kvex_srv beside the host. setWallpaper fails with no-service,
// and presence reports neither a program nor a running service. In the first test presence
// reported a service, because a fake one was running there.
TEST_F(PageHookTest, WithoutServiceProgramTheRequestFailsAtOnce) {
    test::NativeHost host(Host());
    EXPECT_EQ(host.Call(Request("setWallpaper", kPartner, R"(,"id":"5")")).value_or("(none)"),
              R"({"error":"no-service","ok":false,"seq":1})");
    EXPECT_EQ(host.Call(Request("presence", kPartner)).value_or("(none)"),
              R"({"installed":false,"ok":true,"seq":1,"service":false})");
}

// A relative plug-in folder is joined to the program folder, and an absolute one is used as it is.
// Once npkvex.so exists in the program folder, the file beside it wins.
TEST(PageHookPaths, AllowListIsThePluginsFile) {
    test::TempHome home;
    const std::string dir = home.root().toStdString();
    // Installed: the plug-in folder reached from the program folder.
    EXPECT_EQ(pagehook::OriginsFilePath(dir, "../mozilla/plugins/"),
              dir + "../mozilla/plugins/npkvex-origins.conf");
    EXPECT_EQ(pagehook::OriginsFilePath(dir, "/usr/lib/mozilla/plugins/"),
              "/usr/lib/mozilla/plugins/npkvex-origins.conf");
    // The plug-in beside the host: its file there.
    ASSERT_TRUE(test::WriteFile(home.root() + "npkvex.so", "x"));
    EXPECT_EQ(pagehook::OriginsFilePath(dir, "../mozilla/plugins/"), dir + "npkvex-origins.conf");
}

TEST_F(PageHookTest, AllowedPageSetsTheDesktopWallpaperThroughTheService) {
    server::ServerOptions options;
    options.dataDir = home_.root() + "server";
    options.count = 24;
    const auto server = test::StartServer(options);
    ASSERT_NE(server, nullptr);
    // Points the config at the reference catalogue server started just above, which the list load
    // below and the service both read from.
    ASSERT_TRUE(WriteIniValue(ConfigFile(), "Servers", "Catalogue", server->baseUrl()));
    // With kvex_srv beside it, the host reports the program as installed and can start the service
    // itself.
    ASSERT_TRUE(QFile::copy(ZV_KVEX_SRV_PATH, appDir_ + "kvex_srv"));
    // Stands in for the viewer window and logs the notices that the real service sends to it.
    test::FakeSuiteWindow viewer(
        {"TFrm_ZIR_List", "Zarvelo", home_.root() + "viewer.log", QString()});
    ASSERT_TRUE(viewer.start());

    // The recommended list is read from the reference server, and the third item's id is used.
    // This needs more than two items.
    TWP_List recommended;
    recommended.SetListCID(cidRecommend);
    recommended.LoadList(0, 10);
    ASSERT_GT(recommended.Count(), 2);
    const qint32 id = recommended.Items(2)->id;

    // No service runs: the host starts the one beside it and waits for it.
    test::NativeHost host(Host());
    // installed is true because kvex_srv is beside the host; service is false because none runs
    // yet.
    EXPECT_EQ(host.Call(Request("presence", kPartner)).value_or("(none)"),
              R"({"installed":true,"ok":true,"seq":1,"service":false})");
    // On failure the host's stderr is attached to help with diagnosis.
    EXPECT_EQ(
        host.Call(Request("setWallpaper", kPartner, ",\"id\":\"" + QByteArray::number(id) + '"'))
            .value_or("(none)"),
        R"({"ok":true,"seq":1})")
        << host.errors().toStdString();

    // The service does not hold the browser's message channel: its standard
    // input and output are /dev/null, so the browser sees the host's end.
    const qint64 service = test::SuiteWindowOwnerPid("TFrm_ZIR_Srv");
    ASSERT_GT(service, 0);
    for (const char* fd : {"0", "1"}) {
        // symLinkTarget reads where the /proc entry for each descriptor points.
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(service).arg(fd))
                      .symLinkTarget()
                      .toStdString(),
                  "/dev/null")
            << fd;
    }

    // The notice the viewer should log: the changed-wallpaper message number, the id, 0, and
    // "sent".
    const QString notice = QStringLiteral("%1 %2 0 sent").arg(suite::MSG_WALLPAPER_CHANGED).arg(id);
    // The real service does its work in a separate process, so the test waits up to 60 s instead
    // of checking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.lines().contains(notice); }, 60000))
        << viewer.lines().join('\n').toStdString();
    // The chosen id must also be stored as the current wallpaper in the config.
    EXPECT_EQ(ReadIniValue(ConfigFile(), "Main", "CurWP", ""), QString::number(id));
    // gsettings prints the value in single quotes, which are removed so the text can be parsed as
    // a URL.
    const QString uri =
        test::Gsettings({"get", "org.gnome.desktop.background", "picture-uri"}).remove('\'');
    // The desktop must point at an existing local file whose name starts with "wallpaper".
    EXPECT_TRUE(QFileInfo(QUrl(uri).toLocalFile()).fileName().startsWith("wallpaper"))
        << uri.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QUrl(uri).toLocalFile())) << uri.toStdString();
}

} // namespace
} // namespace zarvelo
