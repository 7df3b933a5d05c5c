// The service in this process with a clock of the test's own: the automatic
// change, MSG_SET_WALLPAPER, the settings window. Real parts: the reference
// catalogue server on loopback, gsettings with the keyfile backend as the
// GNOME desktop, fake viewer programs on the session bus.

#include "service/servicewindow.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "catalogue/wplist.h"
#include "platform/autostartentry.h"
#include "platform/gsettingsbackground.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/suitebus.h"
#include "platform/uilanguage.h"
#include "service/autostate.h"
#include "service/servicenotices.h"
#include "service/settingswindow.h"
#include "service/wallpaperrequests.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/service/servicehome.h"
#include "tests/support/desktoppeers.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "ui/skin/dduicheckbox.h"
#include "ui/skin/dduimenubutton.h"
#include "ui/skin/dduipopupmenu.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/screen.h"
#include "wallpaper/screenlayout.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <limits>

namespace zarvelo {
namespace {

constexpr qint64 kStart = 1'800'000'000'000;
constexpr qint64 kMinute = 60'000;

QString CurWP() {
    return ReadIniValue(ConfigFile(), "Main", "CurWP", "");
}

// Receives the feedback page instead of the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

class ServiceTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        InitProgramPaths();
        InitDataPaths();
        qputenv("GSETTINGS_BACKEND", "keyfile");
        SetDesktopBackgroundService(platform::MakeGnomeBackground());
        SetScreenSizeOverride(QSize(1920, 1080));

        server_ = test::StartServiceHome(home_.root(), 60);
        ASSERT_NE(server_, nullptr);
        InitSettings();

        viewer_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            "TFrm_ZIR_List", "Zarvelo", home_.root() + "viewer.log", ""});
        ASSERT_TRUE(viewer_->start());
    }

    // In place of the fake viewer window, a viewer in this process that notes
    // read() each time the settings notice arrives.
    auto ListenAsViewer(QStringList& seen, std::function<QString()> read) {
        viewer_.reset();
        return platform::TheSuiteBus().registerWindow(
            "TFrm_ZIR_List", "Zarvelo",
            [&seen, read = std::move(read)](quint32 msg, qint64, qint64, bool) {
                if (msg == suite::MSG_SETTINGS_CHANGED) {
                    seen << read();
                }
            },
            {});
    }

    void TearDown() override {
        service_.reset();
        viewer_.reset();
        FreeSettings();
        SetDesktopBackgroundService(nullptr);
        SetScreenSizeOverride(QSize());
        SetScreenAreasOverride({});
        qunsetenv("GSETTINGS_BACKEND");
    }

    void StartService() {
        service_ = std::make_unique<TFrm_ZIR_Srv>([this] { return now_; });
        ASSERT_TRUE(service_->Register());
        service_->Start();
    }

    // As the viewer does: write the settings, then announce them.
    void ChooseList(qint32 id, const QString& tags, int interval) {
        TSet_Info& s = Settings();
        TSet_Auto& entry = s.Count() > 0 ? *s.Items(0) : s.AddItem();
        entry.Setid(id);
        entry.SetTags(tags);
        s.SetAutoInterval(interval);
        s.SetAutoChange(true);
        platform::TheSuiteBus().sendMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_SETTINGS_CHANGED,
                                            0, 0);
    }

    // Waits until the plan's file (written by a worker) holds what is asked.
    template <typename Pred> bool FileHolds(Pred pred) {
        return QTest::qWaitFor([&] { return pred(LoadAutoState(AutoStateFile())); }, 20000);
    }

    enum Due { kNone, kFailed, kApplied };
    // Checks the due time now and waits for the change that starts (or runs).
    Due RunDue() {
        QSignalSpy ended(&service_->Changer(), &TAutoChanger::changeEnded);
        service_->Changer().Poll();
        if (!service_->Changer().Busy() && ended.isEmpty()) {
            return kNone;
        }
        if (ended.isEmpty() && !ended.wait(60000)) {
            return kNone;
        }
        return ended.at(0).at(0).toBool() ? kApplied : kFailed;
    }

    // The ids of a category tag list with at least `min` records.
    std::pair<TAutoList, QStringList> TagListWith(int min) {
        const TWP_Cate cate(CatalogueUrl(UrlCategory));
        for (int i = 0; i < cate.Count(); ++i) {
            for (const QString& tag : cate.Items(i)->tag.split(',', Qt::SkipEmptyParts)) {
                TWP_List list;
                list.SetListCID(cate.Items(i)->id);
                list.SetListTags(tag);
                list.LoadList(0, 10);
                QStringList ids;
                for (int k = 0; k < list.Count(); ++k) {
                    if (list.Items(k)->rtag.isEmpty()) {
                        ids << QString::number(list.Items(k)->id);
                    }
                }
                if (ids.size() >= min && ids.size() == list.Count() && list.total() <= 10) {
                    return {{cate.Items(i)->id, tag}, ids};
                }
            }
        }
        return {};
    }

    qint64 now_ = kStart;
    std::unique_ptr<server::CatalogueServer> server_;
    std::unique_ptr<test::FakeSuiteWindow> viewer_;
    std::unique_ptr<TFrm_ZIR_Srv> service_;
};

TEST_F(ServiceTest, ChangesEveryIntervalThroughATagListInOrderAndWraps) {
    const auto [list, ids] = TagListWith(2);
    ASSERT_FALSE(ids.isEmpty()) << "the demo catalogue has no tag list of two wallpapers";
    StartService();
    ChooseList(list.id, list.tags, 5);

    // Switching on changes at once, then once every interval, in list order.
    QStringList shown;
    for (int round = 0; round < ids.size() + 1; ++round) {
        ASSERT_EQ(RunDue(), kApplied) << round;
        shown << CurWP();
        EXPECT_TRUE(GetDesktopWallpaper().startsWith(PicCacheDir()));
        // Not yet due: nothing happens.
        now_ += 5 * kMinute - 1;
        EXPECT_EQ(RunDue(), kNone);
        now_ += 1;
    }
    QStringList expected = ids;
    expected << ids.front();
    EXPECT_EQ(shown, expected);
    // The position survives in the file: the next one is the second again.
    EXPECT_TRUE(FileHolds([&, list = list](const TAutoState& s) {
        return s.position == 1 && s.nextChange == now_ && s.list == list;
    }));
}

TEST_F(ServiceTest, SettingsChangedSwitchesTheListAtOnce) {
    const auto [list, ids] = TagListWith(2);
    ASSERT_FALSE(ids.isEmpty());
    StartService();
    ChooseList(cidRecommend, QString(), 1440);
    ASSERT_EQ(RunDue(), kApplied);
    ASSERT_EQ(RunDue(), kNone); // a day to go

    ChooseList(list.id, list.tags, 1440);
    EXPECT_EQ(service_->Changer().State().list, list);
    ASSERT_EQ(RunDue(), kApplied);
    EXPECT_EQ(CurWP(), ids.front());

    // Switched off: nothing is planned any more, whatever the clock says.
    Settings().SetAutoChange(false);
    platform::TheSuiteBus().sendMessage("TFrm_ZIR_Srv", "Zarvelo", suite::MSG_SETTINGS_CHANGED, 0,
                                        0);
    now_ += 10 * 1440 * kMinute;
    EXPECT_EQ(RunDue(), kNone);
    EXPECT_TRUE(FileHolds([](const TAutoState& s) { return s.nextChange == 0; }));
}

TEST_F(ServiceTest, RestartPastTheDueTimeChangesOnce) {
    const auto [list, ids] = TagListWith(3);
    ASSERT_FALSE(ids.isEmpty());
    TSet_Auto& entry = Settings().AddItem();
    entry.Setid(list.id);
    entry.SetTags(list.tags);
    Settings().SetAutoInterval(10);
    Settings().SetAutoChange(true);
    // The last run planned position 1, due three days ago (a suspend or a
    // log-out since).
    ASSERT_TRUE(
        SaveAutoState(AutoStateFile(), TAutoState{true, list, 1, 10, now_ - 3 * 1440 * kMinute}));
    StartService();
    ASSERT_EQ(RunDue(), kApplied);
    EXPECT_EQ(CurWP(), ids.at(1));
    EXPECT_EQ(RunDue(), kNone) << "a second change for a missed interval";
    EXPECT_EQ(service_->Changer().State().nextChange, now_ + 10 * kMinute);
    EXPECT_EQ(service_->Changer().State().position, 2);
}

// The average colour of a part of a picture.
QColor MeanColor(const QImage& image, const QRect& part) {
    return image.copy(part)
        .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .pixelColor(0, 0);
}

int ColorDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// Each screen its own wallpaper (the service's setting): one change sets the
// next records of the list, one per screen, and moves past them all; screens
// added or removed since are followed at the next change. GNOME shows one
// picture spanning the screens.
TEST_F(ServiceTest, EachScreenGetsTheNextWallpaperOfItsList) {
    const auto [list, ids] = TagListWith(3);
    ASSERT_FALSE(ids.isEmpty()) << "the demo catalogue has no tag list of three wallpapers";
    std::vector<ScreenArea> screens{{"eDP-1", QRect(0, 0, 1920, 1080), QPoint(0, 0)},
                                    {"HDMI-1", QRect(1920, 0, 1280, 1024), QPoint(1920, 0)}};
    SetScreenAreasOverride(screens);
    StartService();
    const auto spanned = [] { return QImage(GetDesktopWallpaper()); };
    const auto screensDiffer = [&](const QImage& shown) {
        return ColorDistance(MeanColor(shown, screens[0].pixels),
                             MeanColor(shown, screens[1].pixels)) > 30;
    };

    // Off (the default): both screens show the same wallpaper.
    ASSERT_FALSE(EachScreenOwnWallpaper());
    ChooseList(list.id, list.tags, 5);
    ASSERT_EQ(RunDue(), kApplied);
    EXPECT_EQ(CurWP(), ids[0]);
    EXPECT_EQ(service_->Changer().State().position, 1);
    EXPECT_EQ(spanned().size(), QSize(3200, 1080));
    EXPECT_FALSE(screensDiffer(spanned()));

    // On: the first screen the next record, the second the one after it.
    SetEachScreenOwnWallpaper(true);
    now_ += 5 * kMinute;
    ASSERT_EQ(RunDue(), kApplied);
    EXPECT_EQ(CurWP(), ids[1]);
    EXPECT_EQ(service_->Changer().State().position, 3);
    EXPECT_EQ(spanned().size(), QSize(3200, 1080));
    EXPECT_TRUE(screensDiffer(spanned()));

    // A third screen plugged in: three records, a wider picture.
    screens.push_back({"DP-2", QRect(3200, 0, 800, 600), QPoint(3200, 0)});
    SetScreenAreasOverride(screens);
    now_ += 5 * kMinute;
    ASSERT_EQ(RunDue(), kApplied);
    const qsizetype first = ids.size() > 3 ? 3 : 0; // past the end: the list starts again
    EXPECT_EQ(CurWP(), ids[first]);
    EXPECT_EQ(spanned().size(), QSize(4000, 1080));
    // Positions past the end start again at the first record.
    const qint64 afterThree = (first + 2) % ids.size() + 1;
    EXPECT_EQ(service_->Changer().State().position, afterThree);

    // Back to one screen: one record, a picture of that screen's size.
    SetScreenAreasOverride({screens.front()});
    now_ += 5 * kMinute;
    ASSERT_EQ(RunDue(), kApplied);
    EXPECT_EQ(spanned().size(), QSize(1920, 1080));
    EXPECT_EQ(service_->Changer().State().position, (afterThree < ids.size() ? afterThree : 0) + 1);
}

TEST_F(ServiceTest, GarbageSettingsAndEmptyListsDoNotSpin) {
    // [AutoList] garbage: "idle" is skipped, "id0=abc" reads as the partner
    // list's id; an interval of 0 is taken as three minutes.
    ASSERT_TRUE(test::WriteFile(ConfigFile(),
                                test::ReadFile(ConfigFile()) + "[AutoList]\nidle=1\nid0=abc\n"));
    Settings().RefreshSetting();
    Settings().SetAutoInterval(0);
    Settings().SetAutoChange(true);
    const TAutoConfig config = TAutoChanger::ConfigFrom(Settings());
    EXPECT_EQ(config.list.id, cidLayila);
    EXPECT_EQ(config.intervalMin, 3);

    // A category the server does not know: the list is empty, tried again
    // one interval later, not at once.
    Settings().SetAutoChange(false);
    StartService();
    ChooseList(987654, QStringLiteral("x"), -20);
    EXPECT_EQ(RunDue(), kFailed);
    EXPECT_TRUE(CurWP().isEmpty());
    EXPECT_EQ(service_->Changer().State().nextChange, now_ + 3 * kMinute);
    EXPECT_EQ(RunDue(), kNone);
    now_ += 3 * kMinute;
    EXPECT_EQ(RunDue(), kFailed);
}

TEST_F(ServiceTest, SetWallpaperByIdAndBadIds) {
    StartService();
    TWP_List recommended;
    recommended.SetListCID(cidRecommend);
    recommended.LoadList(0, 10);
    ASSERT_GT(recommended.Count(), 0);
    const qint64 id = recommended.Items(0)->id;

    QSignalSpy fetched(&service_->Requests(), &TWallpaperRequests::fetched);
    const qint64 bad[] = {0,
                          -1,
                          -5,
                          std::numeric_limits<qint64>::max(),
                          std::numeric_limits<qint64>::min(),
                          qint64(1) << 31};
    for (const qint64 b : bad) {
        service_->AnswerMessage(suite::MSG_SET_WALLPAPER, b, 1);
    }
    // Other message numbers and a wrong guard pair do nothing either.
    QSignalSpy close(service_.get(), &TFrm_ZIR_Srv::closeRequested);
    service_->AnswerMessage(0xFFFFFFFFu, -1, -1);
    service_->AnswerMessage(suite::MSG_CLOSE_APP, suite::CloseGuardW, 0);
    service_->AnswerMessage(suite::MSG_CLOSE_APP, 0, suite::CloseGuardL);
    EXPECT_TRUE(close.isEmpty());

    // An id the server does not know changes nothing.
    service_->AnswerMessage(suite::MSG_SET_WALLPAPER, 999999, 1);
    ASSERT_TRUE(fetched.wait(30000));
    EXPECT_EQ(fetched.at(0).at(1).toBool(), false);
    EXPECT_TRUE(CurWP().isEmpty());

    QSignalSpy finished(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    service_->AnswerMessage(suite::MSG_SET_WALLPAPER, id, 1);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.at(0).at(1).value<ChangeResult>(), ChangeResult::Applied);
    EXPECT_EQ(CurWP(), QString::number(id));
    EXPECT_TRUE(platform::IniFile(HisFile()).sectionExists(QString::number(id)));
    EXPECT_EQ(fetched.size(), 2);

    service_->AnswerMessage(suite::MSG_CLOSE_APP, suite::CloseGuardW, suite::CloseGuardL);
    EXPECT_EQ(close.size(), 1);
}

// Summaries of the notifications shown so far.
QStringList Summaries(const test::NotificationServer& notes) {
    QStringList out;
    for (const auto& n : notes.shown) {
        out << n.summary;
    }
    return out;
}

TEST_F(ServiceTest, AServerThatStopsAnsweringIsToldOnceAndAgainWhenItAnswers) {
    test::NotificationServer notes;
    ASSERT_TRUE(notes.Start());
    StartService();
    service_->Changer().SetServerRetry(20, 200);
    ChooseList(cidRecommend, QString(), 3);
    ASSERT_EQ(RunDue(), kApplied);

    // The server goes away, and with it every copy of its lists and pictures.
    const int port = server_->port();
    server_.reset();
    ASSERT_TRUE(QDir(PicCacheDir()).removeRecursively());
    ASSERT_TRUE(QDir(WebCacheDir()).removeRecursively());
    QSignalSpy lost(&service_->Changer(), &TAutoChanger::serverLost);
    now_ += 3 * kMinute;
    EXPECT_EQ(RunDue(), kFailed);
    ASSERT_TRUE(lost.count() > 0 || lost.wait(30000));
    // Later due times run no change while the server is away, and nothing more
    // is told however often it is asked.
    for (int round = 0; round < 3; ++round) {
        now_ += 3 * kMinute;
        EXPECT_EQ(RunDue(), kNone);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes.shown.size() >= 1; }, 10000));

    QSignalSpy back(&service_->Changer(), &TAutoChanger::serverBack);
    QSignalSpy ended(&service_->Changer(), &TAutoChanger::changeEnded);
    server::ServerOptions options;
    options.dataDir = home_.root() + "server";
    options.count = 60;
    options.port = port; // the same address as before
    server_ = std::make_unique<server::CatalogueServer>(options);
    QString error;
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    ASSERT_TRUE(back.wait(30000));
    // It answers: the change runs at once.
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes.shown.size() >= 2; }, 10000));
    EXPECT_EQ(Summaries(notes), QStringList({"自动更换壁纸已暂停", "自动更换壁纸已恢复"}));
    // The second replaces the first bubble.
    EXPECT_NE(notes.shown.at(1).replacesId, 0u);
}

TEST_F(ServiceTest, RepeatedFailuresAreToldOnceWithTheirCause) {
    test::NotificationServer notes;
    ASSERT_TRUE(notes.Start());
    StartService();
    ChooseList(987654, QStringLiteral("x"), 3); // a category the server does not know
    for (int round = 0; round < 2 * TServiceNotices::kFailuresBeforeNotice; ++round) {
        EXPECT_EQ(RunDue(), kFailed) << round;
        now_ += 3 * kMinute;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.shown.empty(); }, 10000));
    // The failures after the notice are not told again.
    (void)QTest::qWaitFor([&] { return notes.shown.size() > 1; }, 500);
    ASSERT_EQ(notes.shown.size(), 1u);
    EXPECT_EQ(notes.shown.front().summary, "自动更换壁纸失败");
    EXPECT_TRUE(notes.shown.front().body.contains(
        TServiceNotices::FailureText(TChangeFailure::ListUnavailable)));
}

TEST_F(ServiceTest, AWallpaperAPageAskedForIsToldWithItsThumbnail) {
    test::NotificationServer notes;
    ASSERT_TRUE(notes.Start());
    StartService();
    TWP_List recommended;
    recommended.SetListCID(cidRecommend);
    recommended.LoadList(0, 10);
    ASSERT_GT(recommended.Count(), 0);
    service_->AnswerMessage(suite::MSG_SET_WALLPAPER, recommended.Items(0)->id, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.shown.empty(); }, 60000));
    const test::Notification& n = notes.shown.front();
    EXPECT_EQ(n.summary, "已按网页的请求更换壁纸");
    const QUrl image(n.hints.value("image-path").toString());
    EXPECT_TRUE(image.isLocalFile() && QFileInfo(image.toLocalFile()).size() > 0)
        << image.toString().toStdString();
    EXPECT_EQ(CurWP(), QString::number(recommended.Items(0)->id));
}

TEST_F(ServiceTest, FeedbackPageOpensTheServersFeedbackAddress) {
    StartService();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    service_->AnswerMessage(suite::MSG_OPEN_FEEDBACK_PAGE, 0, 0);
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.front(), QUrl(server_->baseUrl() + "/api/feedback"));
}

TEST_F(ServiceTest, SettingsWindowWritesBeforeItAnnounces) {
    StartService();
    // A viewer in this process that reads the file when the notice arrives.
    QStringList seen;
    const auto viewer = ListenAsViewer(seen, [] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(ReadIniValue(ConfigFile(), "Main", "AutoChange", ""),
                 ReadIniValue(ConfigFile(), "Main", "AutoInterval", ""),
                 ReadIniValue(ConfigFile(), "AutoList", "id0", ""),
                 ReadIniValue(ConfigFile(), "Main", "AutoStart", ""));
    });
    ASSERT_NE(viewer, nullptr);

    service_->AnswerMessage(suite::MSG_OPEN_SETTINGS_PAGE, 0, 0);
    TSettingsWindow* window = service_->SettingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QSignalSpy categories(window, &TSettingsWindow::categoriesLoaded);
    ASSERT_TRUE(categories.wait(30000));
    EXPECT_GT(window->ListMenu()->Count(), 6);

    QTest::mouseClick(window->AutoChangeBox(), Qt::LeftButton);
    window->IntervalMenu()->ClickItem(window->IntervalMenu()->ItemByName("PmThirty"));
    window->ListMenu()->ClickItem(window->ListMenu()->ItemByName("List-5"));
    QTest::mouseClick(window->AutoStartBox(), Qt::LeftButton);
    window->IntervalMenu()->ClickItem(window->IntervalMenu()->ItemByName("PmStop"));

    EXPECT_EQ(seen, (QStringList{"1  -1 0", "1 30 -1 0", "1 30 -5 0", "1 30 -5 1", "0 30 -5 1"}));
    EXPECT_TRUE(platform::AutostartEntryEnabled("zarvelo-kvex_srv"));
    EXPECT_TRUE(test::ReadFile(platform::AutostartEntryFile("zarvelo-kvex_srv"))
                    .contains(platform::DesktopEntryExec(AppDir() + "kvex_srv").toUtf8()));
    // The service followed its own announcements.
    EXPECT_EQ(service_->Changer().State().list.id, cidHistory);
    EXPECT_EQ(service_->Changer().State().nextChange, 0);
    EXPECT_EQ(window->IntervalButton()->Caption(), QStringLiteral("  每三十分钟"));
}

// The settings window opens with the keyboard on its first setting, never on
// its close button: Return then toggles the setting and closes nothing.
TEST_F(ServiceTest, SettingsWindowOpensWithTheFocusOnTheFirstSetting) {
    StartService();
    service_->AnswerMessage(suite::MSG_OPEN_SETTINGS_PAGE, 0, 0);
    TSettingsWindow* window = service_->SettingsWindow();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, window->AutoChangeBox()) << focus->objectName().toStdString();
    const bool checked = window->AutoChangeBox()->Checked();
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->AutoChangeBox()->Checked(), checked);
}

// The each-screen box: below the status-icon box, off by default, named for
// assistive tools; a click writes the service's own file (never Config.dat)
// before it announces the change.
TEST_F(ServiceTest, EachScreenBoxWritesTheServicesOwnFile) {
    StartService();
    service_->AnswerMessage(suite::MSG_OPEN_SETTINGS_PAGE, 0, 0);
    TSettingsWindow* window = service_->SettingsWindow();
    ASSERT_NE(window, nullptr);
    TDDUICheckBox* box = window->EachScreenBox();
    EXPECT_FALSE(box->Checked());
    EXPECT_GT(box->y(), window->StatusIconBox()->geometry().bottom());
    EXPECT_LE(box->geometry().bottom(), window->height());
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::CheckBox);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("每个屏幕各换一张壁纸"));

    // A viewer in this process that reads the file when the notice arrives.
    QStringList seen;
    const auto viewer = ListenAsViewer(
        seen, [] { return QString::fromLatin1(EachScreenOwnWallpaper() ? "on" : "off"); });
    ASSERT_NE(viewer, nullptr);
    const QByteArray config = test::ReadFile(ConfigFile());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(access->state().checked);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (QStringList{"on", "off", "on"}));
    EXPECT_TRUE(EachScreenOwnWallpaper());
    EXPECT_EQ(test::ReadFile(ConfigFile()), config);
    EXPECT_TRUE(test::ReadFile(AutoStateFile()).contains("EachScreenOwn=1"));
    window->close();
    service_->AnswerMessage(suite::MSG_OPEN_SETTINGS_PAGE, 0, 0);
    EXPECT_TRUE(service_->SettingsWindow()->EachScreenBox()->Checked());
}

// Under an English locale the settings window's menus speak English too,
// the interval the button names included.
TEST_F(ServiceTest, SettingsWindowMenusFollowTheLanguage) {
    qputenv("LC_ALL", "en_US.UTF-8");
    platform::InstallTranslations(*qApp, AppDir() + "translations/");
    ASSERT_TRUE(WriteIniValue(ConfigFile(), "Main", "AutoInterval", "10"));
    Settings().RefreshSetting();
    QStringList chinese;
    {
        TSettingsWindow window;
        window.Refresh();
        QStringList texts{window.IntervalButton()->Caption()};
        for (int i = 0; i < window.IntervalMenu()->Count(); ++i) {
            texts << window.IntervalMenu()->Items(i)->Caption;
        }
        for (const QString& t : texts) {
            if (std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x2E80; })) {
                chinese << t;
            }
        }
        EXPECT_EQ(window.IntervalButton()->Caption().trimmed(), "Every 10 minutes");
    }
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    qunsetenv("LC_ALL");
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(" | ").toStdString();
}

TEST(AutostartEntry, ExecQuotesThePath) {
    EXPECT_EQ(platform::DesktopEntryExec("/opt/a b/kvex_srv"), "\"/opt/a b/kvex_srv\"");
    EXPECT_EQ(platform::DesktopEntryExec("/x/$`\"\\%/k"), "\"/x/\\$\\`\\\"\\\\%%/k\"");
}

} // namespace
} // namespace zarvelo

#include "service_test.moc"
