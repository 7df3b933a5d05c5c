// The automatic-change controls of the main window, on the offscreen platform
// with the window registered on the session bus (so it answers its own
// announcements nested in the call), the reference catalogue server on
// loopback, and a fake service window that logs each announcement together
// with what the settings file held when it arrived.

#include "app/mainwindow.h"
#include "catalogue/catalogueurls.h"
#include "catalogue/wpcate.h"
#include "platform/gsettingsbackground.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tests/support/fakedrives.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewerhometest.h"
#include "ui/mainwindow/autochangecontrols.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/wallpaperevents.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// Log lines of the fake service that contain this text count as settings announcements.
// Announcements and AnnouncementsNow filter the log by it.
const QString kSettingsLine = QStringLiteral("32868 0 0 sent");

// Each test gets a fresh viewer home, a catalogue server with its data folder under the temporary
// root, and a fake service window. For each announcement, that window logs the four watched keys
// as the config file held them on arrival.
class AutoChangeTest : public test::ViewerHomeTest {
protected:
    void SetUp() override {
        ViewerHomeTest::SetUp();
        // A fatal failure in the base SetUp means the home is not ready, so starting a server and
        // service on it would only add noise.
        if (HasFatalFailure()) {
            return;
        }
        server::ServerOptions o;
        o.dataDir = home_.root() + QStringLiteral("server");
        o.count = 60;
        server_ = test::StartServer(o);
        ASSERT_NE(server_, nullptr);
        // The viewer must point at this server before Open() creates the window, or the first list
        // would be fetched elsewhere.
        UseServer(server_->baseUrl());
        test::FakeSuiteWindow::Options options;
        options.logFile = home_.root() + QStringLiteral("service.log");
        service_ = std::make_unique<test::FakeSuiteWindow>(options);
        // Only these four keys appear in each log line, as "key=value" (for example
        // "Main/AutoChange=1"), which the tests search for.
        service_->watchIni(ConfigFile(),
                           {QStringLiteral("Main/AutoChange"), QStringLiteral("Main/AutoInterval"),
                            QStringLiteral("AutoList/id0"), QStringLiteral("AutoList/Tags0")});
        ASSERT_TRUE(service_->start());
    }
    // The window goes first, while the service it announces to still exists. The desktop
    // background service and GSETTINGS_BACKEND are set by the hand-set wallpaper test and are
    // cleared so they do not leak into the next test. The server is stopped only after the base
    // TearDown.
    void TearDown() override {
        window_.reset();
        service_.reset();
        SetDesktopBackgroundService(nullptr);
        qunsetenv("GSETTINGS_BACKEND");
        ViewerHomeTest::TearDown();
        server_.reset();
    }
    // Tests call this before Open() so the window reads the value during its start-up refresh.
    static void Write(const char* section, const char* key, const QString& value) {
        platform::IniFile config(ConfigFile());
        ASSERT_TRUE(config.writeString(QLatin1String(section), QLatin1String(key), value));
    }
    // The default "-" tells a key that was never written apart from an empty value. For example,
    // Main/AutoChange reads "-" after Stop is chosen while the box is unticked.
    static QString Read(const char* section, const char* key) {
        return platform::IniFile(ConfigFile())
            .readString(QLatin1String(section), QLatin1String(key), QStringLiteral("-"));
    }
    // Opens the window and waits for its start-up refresh and first list.
    void Open() {
        // Open() waits on three things: the interval button's caption set by the start-up refresh,
        // the recommend list shown, and at least one item loaded, for up to 20 s.
        window_ = std::make_unique<MainWindow>();
        // The window must be registered on the session bus, because it answers its own
        // announcements nested inside the call.
        ASSERT_TRUE(window_->registered());
        window_->show();
        controls_ = window_->AutoChangeControls();
        ASSERT_NE(controls_, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !window_->DDMnBtn_AutoTime->Caption().isEmpty() &&
                       window_->PrevList().ListCID() == cidRecommend &&
                       window_->PrevList().Count() > 0;
            },
            20000));
    }
    // The service's lines for settings announcements; waits for `count`.
    QStringList Announcements(int count) const {
        QStringList lines;
        // A timeout is ignored on purpose: the lines found so far are returned, and the caller's
        // size assertion reports how many arrived.
        [[maybe_unused]] const bool all = QTest::qWaitFor(
            [&] {
                lines = service_->lines().filter(kSettingsLine);
                return lines.size() >= count;
            },
            10000);
        return lines;
    }
    // Announcements after every queued job has run (none may be on the way:
    // announcing is synchronous, the service logs before it answers).
    QStringList AnnouncementsNow() const { return service_->lines().filter(kSettingsLine); }
    // The lookup is by item name such as "PmThirty", not by caption.
    TDDUIMenuItem* Item(const char* name) const {
        return window_->DDPM_AutoTime->ItemByName(QLatin1String(name));
    }
    // Collects the names of checked items in menu order. The radio-style menu is expected to yield
    // exactly one.
    std::vector<QString> CheckedItems() const {
        std::vector<QString> names;
        for (int i = 0; i < window_->DDPM_AutoTime->Count(); ++i) {
            if (window_->DDPM_AutoTime->Items(i)->Checked) {
                names.push_back(window_->DDPM_AutoTime->Items(i)->Name);
            }
        }
        return names;
    }

    std::unique_ptr<server::CatalogueServer> server_;
    std::unique_ptr<test::FakeSuiteWindow> service_;
    std::unique_ptr<MainWindow> window_;
    TAutoChangeControls* controls_ = nullptr;
};

TEST_F(AutoChangeTest, MenuHasTheNineIntervalsAndOpensAboveTheButton) {
    Open();
    // Each item's Tag is the value written to Main/AutoInterval, so PmThirty writes "30".
    const std::vector<std::pair<QString, qint64>> expected{
        {"PmStop", 0},    {"PmThird", 3}, {"PmFive", 5},      {"PmTen", 10},  {"PmTwenty", 20},
        {"PmThirty", 30}, {"PmHour", 60}, {"PmTwoHour", 120}, {"PmDay", 1440}};
    ASSERT_EQ(window_->DDPM_AutoTime->Count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(window_->DDPM_AutoTime->Items(i)->Name, expected[i].first);
        EXPECT_EQ(window_->DDPM_AutoTime->Items(i)->Tag, expected[i].second);
    }
    EXPECT_EQ(Item("PmThird")->Caption, QStringLiteral("每三分钟"));
    EXPECT_EQ(Item("PmStop")->Kind, mkNormal);
    EXPECT_EQ(Item("PmDay")->Kind, mkRadio);
    // Default interval 10: checked at start, nothing announced.
    EXPECT_EQ(CheckedItems(), std::vector<QString>{QStringLiteral("PmTen")});
    EXPECT_TRUE(Item("PmTen")->Selected);
    EXPECT_EQ(window_->DDMnBtn_AutoTime->Caption(), QStringLiteral("  每十分钟"));
    EXPECT_TRUE(AnnouncementsNow().isEmpty());
    EXPECT_FALSE(window_->DDMnBtn_AutoTime->isVisible());
    EXPECT_FALSE(window_->DDLbl_AutoTip->isVisible());
    int left = 0;
    int top = 0;
    // The menu is placed with its bottom at the button's top-left corner: left equals the corner's
    // x, and top equals the corner's y minus 200. A corner at (40, 500) gives top 300.
    controls_->DDPM_AutoTimeMenuShowPosition(120, 200, left, top);
    const QPoint corner = window_->DDMnBtn_AutoTime->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(left, corner.x());
    EXPECT_EQ(top, corner.y() - 200);
}

TEST_F(AutoChangeTest, CheckingOnACategoryTagWritesTheListThenAnnounces) {
    Open();
    const TWP_Cate* cate = window_->Categories();
    // Categories may already have arrived during Open(); otherwise this waits up to 20 s.
    ASSERT_TRUE(cate != nullptr ||
                QTest::qWaitFor([&] { return window_->Categories() != nullptr; }, 20000));
    cate = window_->Categories();
    const TCateinfo* first = cate->Items(0);
    // A category's tag field is comma-separated, and only its first tag is chosen here.
    const QString tag = first->tag.split(QLatin1Char(',')).front();
    ASSERT_FALSE(tag.isEmpty());
    // Hovering the first category button shows its popup. Clicking the item whose caption matches
    // the tag loads that category filtered by the tag.
    test::Enter(window_->CategoryButtons().front());
    ASSERT_TRUE(window_->DDPM_C->IsShowing());
    for (int i = 0; i < window_->DDPM_C->Count(); ++i) {
        if (window_->DDPM_C->Items(i)->Caption == tag) {
            window_->DDPM_C->ClickItem(window_->DDPM_C->Items(i));
            break;
        }
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window_->PrevList().ListCID() == first->id &&
                   window_->PrevList().ListTags() == tag;
        },
        20000));

    // The click writes the list entry and AutoChange before announcing, so the file reads right
    // after it already see the new values.
    test::Click(window_->DDChk_AutoChange);
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
    EXPECT_EQ(Read("AutoList", "id0"), QString::number(first->id));
    EXPECT_EQ(Read("AutoList", "Tags0"), tag);
    EXPECT_EQ(Read("Main", "AutoChange"), QStringLiteral("1"));
    const QStringList lines = Announcements(1);
    ASSERT_EQ(lines.size(), 1);
    // The service found the new values in the file when it was told.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Main/AutoChange=1")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("AutoList/id0=%1").arg(first->id)));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("AutoList/Tags0=") + tag));
    // For a category list, the tip is the prefix, the category name, " - " and the tag.
    const QString tip = TAutoChangeControls::kTipPrefix + first->name + QStringLiteral(" - ") + tag;
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), tip);
    EXPECT_TRUE(window_->DDLbl_AutoTip->isVisible());
    EXPECT_TRUE(window_->DDMnBtn_AutoTime->isVisible());
    QAccessibleInterface* check = QAccessible::queryAccessibleInterface(window_->DDChk_AutoChange);
    EXPECT_EQ(check->text(QAccessible::Name), QStringLiteral("自动更换壁纸"));
    EXPECT_TRUE(check->state().checked);

    // Another list on show: the box stays ticked and the tip names the list
    // drawn from; the link offers the list on show and, clicked, makes the
    // change draw from it.
    test::Click(window_->DDBtn_CNew);
    // Going back to the recommend list differs from the stored list, which is what makes the "use
    // this list" link appear.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window_->PrevList().ListCID() == cidRecommend &&
                   controls_->UseListLink()->isVisible();
        },
        20000));
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), tip);
    EXPECT_TRUE(window_->DDMnBtn_AutoTime->isVisible());
    EXPECT_GT(controls_->UseListLink()->x(), window_->DDLbl_AutoTip->x());
    test::Click(controls_->UseListLink());
    EXPECT_EQ(Read("AutoList", "id0"), QString::number(cidRecommend));
    // The recommend list carries no tags, so Tags0 is written empty.
    EXPECT_EQ(Read("AutoList", "Tags0"), QString());
    EXPECT_EQ(Announcements(2).size(), 2);
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), TAutoChangeControls::kTipPrefix + "推荐");
    EXPECT_FALSE(controls_->UseListLink()->isVisible());
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
    // Unticked: off, and nothing tells of a list.
    test::Click(window_->DDChk_AutoChange);
    EXPECT_EQ(Read("Main", "AutoChange"), QStringLiteral("0"));
    EXPECT_FALSE(window_->DDLbl_AutoTip->isVisible());
    EXPECT_FALSE(window_->DDMnBtn_AutoTime->isVisible());
    EXPECT_FALSE(controls_->UseListLink()->isVisible());
}

TEST_F(AutoChangeTest, CheckingOnThePartnerPageKeepsTheEntry) {
    // A list without a display name, so the window's nested refresh names
    // none either.
    Write("AutoList", "id0", QStringLiteral("-7"));
    Write("AutoList", "Tags0", QString());
    Open();
    // On page index 2 of the list book, ticking the box keeps the stored entry -7 instead of
    // replacing it with a list on show.
    window_->DDBk_WPList->SetActivePageIndex(2);
    test::Click(window_->DDChk_AutoChange);
    EXPECT_EQ(Read("AutoList", "id0"), QStringLiteral("-7"));
    EXPECT_EQ(Read("Main", "AutoChange"), QStringLiteral("1"));
    ASSERT_EQ(Announcements(1).size(), 1);
    EXPECT_TRUE(window_->DDLbl_AutoTip->isVisible());
    // The prefix alone is shown because the entry -7 has no display name.
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), TAutoChangeControls::kTipPrefix);
}

TEST_F(AutoChangeTest, IntervalChoicesWriteBeforeAnnouncingAndOnlyWhenChanged) {
    Open();
    // "每三十分钟" over 10.
    window_->DDPM_AutoTime->ClickItem(Item("PmThirty"));
    EXPECT_EQ(Read("Main", "AutoInterval"), QStringLiteral("30"));
    QStringList lines = Announcements(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Main/AutoInterval=30")));
    EXPECT_EQ(CheckedItems(), std::vector<QString>{QStringLiteral("PmThirty")});
    EXPECT_TRUE(Item("PmThirty")->Selected);
    EXPECT_FALSE(Item("PmTen")->Selected);
    EXPECT_EQ(window_->DDMnBtn_AutoTime->Caption(), QStringLiteral("  每三十分钟"));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(window_->DDMnBtn_AutoTime)->text(QAccessible::Name),
        QStringLiteral("  每三十分钟"));

    // The same interval again: nothing written or announced.
    window_->DDMnBtn_AutoTime->SetCaption(QString());
    window_->DDPM_AutoTime->ClickItem(Item("PmThirty"));
    EXPECT_EQ(window_->DDMnBtn_AutoTime->Caption(), QStringLiteral("  每三十分钟"));
    EXPECT_EQ(AnnouncementsNow().size(), 1);

    // Stop while unchecked: nothing.
    window_->DDPM_AutoTime->ClickItem(Item("PmStop"));
    // "-" proves AutoChange was never written, because Stop while unticked does nothing.
    EXPECT_EQ(Read("Main", "AutoChange"), QStringLiteral("-"));
    EXPECT_EQ(AnnouncementsNow().size(), 1);

    // Stop while checked: switched off, written, announced.
    test::Click(window_->DDChk_AutoChange);
    // Ticking the box is itself the second announcement, and Stop then makes the third.
    ASSERT_EQ(Announcements(2).size(), 2);
    window_->DDPM_AutoTime->ClickItem(Item("PmStop"));
    lines = Announcements(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Main/AutoChange=0")));
    EXPECT_FALSE(window_->DDChk_AutoChange->Checked());
    EXPECT_FALSE(window_->DDMnBtn_AutoTime->isVisible());
    EXPECT_FALSE(window_->DDLbl_AutoTip->isVisible());
}

struct StoredCase {
    const char* name;
    const char* interval;
    bool autoChange;
    // AutoChange / AutoInterval values in each announcement, in order.
    std::vector<std::pair<const char*, const char*>> announced;
};

// Gives parameterised runs a readable name, so failure output shows the case name instead of raw
// bytes.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoChangeStoredTest : public AutoChangeTest,
                             public ::testing::WithParamInterface<StoredCase> {};

// A stored interval that matches no menu Tag settles on 3 with the change switched off. "7"
// matches no item, and "0" is Stop, which also turns off a stored AutoChange of 1.
TEST_P(AutoChangeStoredTest, FirstRefreshSettlesTheStoredInterval) {
    const StoredCase& c = GetParam();
    Write("Main", "AutoInterval", QLatin1String(c.interval));
    Write("Main", "AutoChange", c.autoChange ? QStringLiteral("1") : QStringLiteral("0"));
    // The value -1 is written as it stands for the stored list.
    Write("AutoList", "id0", QStringLiteral("-1"));
    Open();
    const QStringList lines = Announcements(static_cast<int>(c.announced.size()));
    ASSERT_EQ(lines.size(), static_cast<int>(c.announced.size())) << lines.join('\n').toStdString();
    // Each announcement reaches the service after its values were written;
    // announcements travel on the sender thread, so a later write may already
    // be in the file when an earlier announcement arrives.
    for (std::size_t i = 0; i < c.announced.size(); ++i) {
        const QString& line = lines[static_cast<int>(i)];
        bool written = false;
        // Line i passes if it matches announcement i or any later one. In the "Zero" case, the
        // first line may show 0/0 or already 0/3, while the second must show 0/3.
        for (std::size_t j = i; j < c.announced.size(); ++j) {
            written = written ||
                      (line.contains(QStringLiteral("Main/AutoChange=") + c.announced[j].first) &&
                       line.contains(QStringLiteral("Main/AutoInterval=") + c.announced[j].second));
        }
        EXPECT_TRUE(written) << line.toStdString();
    }
    EXPECT_EQ(Read("Main", "AutoInterval"), QStringLiteral("3"));
    EXPECT_EQ(window_->DDMnBtn_AutoTime->Caption(), QStringLiteral("  每三分钟"));
    EXPECT_TRUE(Item("PmThird")->Checked);
    // The box ends unticked in both cases, including "Zero", where AutoChange was stored as 1.
    EXPECT_FALSE(window_->DDChk_AutoChange->Checked());
}

INSTANTIATE_TEST_SUITE_P(Stored, AutoChangeStoredTest,
                         ::testing::Values(StoredCase{"NoSuchItem7", "7", false, {{"0", "3"}}},
                                           StoredCase{"Zero", "0", true, {{"0", "0"}, {"0", "3"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoChangeTest, AutoChangeWithoutEntriesSaysSoAndOffersTheListOnShow) {
    Write("Main", "AutoChange", QStringLiteral("1"));
    Open();
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
    EXPECT_TRUE(window_->DDMnBtn_AutoTime->isVisible());
    // With AutoChange on but no list stored, the tip says no list was chosen, and the link offers
    // the recommend list on show.
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), TAutoChangeControls::kTipPrefix + "未选择列表");
    ASSERT_TRUE(controls_->UseListLink()->isVisible());
    test::Click(controls_->UseListLink());
    EXPECT_EQ(Read("AutoList", "id0"), QString::number(cidRecommend));
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), TAutoChangeControls::kTipPrefix + "推荐");
}

// A wallpaper set by hand ("本地壁纸", on the real desktop settings: GNOME
// through a gsettings key file) while the change is on: the tip says that
// the change goes on and how to pause it; the box stays ticked.
TEST_F(AutoChangeTest, WallpaperSetByHandWhileOnSaysTheChangeGoesOn) {
    // The cache and GSettings are kept inside the test: the "keyfile" backend makes the GNOME
    // background write to a key file instead of the session's settings.
    SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
    qputenv("GSETTINGS_BACKEND", "keyfile");
    SetDesktopBackgroundService(platform::MakeGnomeBackground());
    Write("Main", "AutoChange", QStringLiteral("1"));
    Write("AutoList", "id0", QString::number(cidRecommend));
    Open();
    const QString picture = home_.root() + QStringLiteral("own.png");
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    // Replacing the file chooser skips the dialog: it hands back the prepared picture at once.
    window_->ChoosePictureFile = [picture](QWidget*, std::function<void(const QString&)> done) {
        done(picture);
    };
    QSignalSpy applied(WallpaperEvents::instance(), &WallpaperEvents::fileApplied);
    test::Click(window_->DDBtn_LocalWP);
    ASSERT_TRUE(applied.wait(30000));
    // The second signal argument must be true for the hand-set wallpaper to count as applied.
    ASSERT_TRUE(applied.at(0).at(1).toBool());
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
    EXPECT_TRUE(window_->DDLbl_AutoTip->isVisible());
    EXPECT_TRUE(window_->DDLbl_AutoTip->Caption().contains(QStringLiteral("自动更换仍在进行")));
    EXPECT_TRUE(window_->DDLbl_AutoTip->Caption().contains(QStringLiteral("取消勾选可暂停")));
}

// The tip names the stored list: its colour (not the colour of the list on
// show), and its category once the category list has arrived after the
// start.
struct TipCase {
    const char* name;
    qint32 id; // kFirstCategory: the server's first category
    const char* tags;
    const char* shown; // the display name in the tip; nullptr: the category's name
};
constexpr qint32 kFirstCategory = -1000;

class AutoChangeTipTest : public AutoChangeTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(AutoChangeTipTest, NamesTheStoredList) {
    const TipCase& c = GetParam();
    QString name = c.shown != nullptr ? QString::fromUtf8(c.shown) : QString();
    qint32 id = c.id;
    // For the category case, the expected id and name come from the first item of a category list
    // the test fetches itself from the same server.
    if (id == kFirstCategory) {
        const TWP_Cate cate(CatalogueUrl(UrlCategory));
        ASSERT_GT(cate.Count(), 0);
        id = cate.Items(0)->id;
        name = cate.Items(0)->name;
    }
    Write("Main", "AutoChange", QStringLiteral("1"));
    Write("AutoList", "id0", QString::number(id));
    Write("AutoList", "Tags0", QString::fromUtf8(c.tags));
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Categories() != nullptr; }, 20000));
    // A zero-length wait lets queued events run, so the tip refresh triggered by the arrived
    // categories takes effect before the check.
    QTest::qWait(0);
    EXPECT_EQ(window_->DDLbl_AutoTip->Caption(), TAutoChangeControls::kTipPrefix + name);
    EXPECT_TRUE(window_->DDChk_AutoChange->Checked());
}

// The colour case stores tag "3", named "颜色 - 绿", while the list on show stays the recommend list.
INSTANTIATE_TEST_SUITE_P(Stored, AutoChangeTipTest,
                         ::testing::Values(TipCase{"Colour", cidColour, "3", "颜色 - 绿"},
                                           TipCase{"Category", kFirstCategory, "", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoChangeTest, DisplayNamesOfEveryListId) {
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Categories() != nullptr; }, 20000));
    const TCateinfo* cate = window_->Categories()->Items(0);
    window_->PrevList().SetListTags(QStringLiteral("3"));
    EXPECT_EQ(controls_->GetListDisplayName(cidColour, QStringLiteral("3")),
              QStringLiteral("颜色 - 绿"));
    window_->PrevList().SetListTags(QStringLiteral("red"));
    EXPECT_EQ(controls_->GetListDisplayName(cidColour, QStringLiteral("red")),
              QStringLiteral("颜色 - 橙"));
    window_->PrevList().SetListTags(QStringLiteral("99"));
    // A colour tag with no name keeps the "颜色 - " prefix with nothing after it.
    EXPECT_EQ(controls_->GetListDisplayName(cidColour, QStringLiteral("99")),
              QStringLiteral("颜色 - "));
    // Ids with no display name (local file, avatars, an unknown id) give an empty string. A
    // category's tags are appended after " - ", and an empty tag leaves its name alone.
    const std::vector<std::tuple<qint32, QString, QString>> table{
        {cidLayila, "", "手气"},
        {cidHistory, "", "我的壁纸 - 足迹"},
        {cidFavourites, "", "我的壁纸 - 收藏"},
        {cidLocalAll, "", "我的壁纸 - 全部"},
        {cidSearch, "海", "找壁纸 - 海"},
        {cidRecommend, "", "推荐"},
        {cate->id, "", cate->name},
        {cate->id, "x", cate->name + " - x"},
        {cidLocalFile, "", ""},
        {cidAvatars, "", ""},
        {987654, "x", ""},
    };
    for (const auto& [id, text, name] : table) {
        EXPECT_EQ(controls_->GetListDisplayName(id, text), name) << id;
    }
}

} // namespace
} // namespace zarvelo
