// The hint bubble and the information pop-up on real widgets (offscreen), with
// a settings file in a private home and the opener of web addresses watched.
#include "catalogue/wpunit.h"
#include "platform/paths.h"
#include "platform/webaddress.h"
#include "settings/settings.h"
#include "tests/support/testenv.h"
#include "tests/ui/uievents.h"
#include "ui/frmhints.h"
#include "ui/frminfohint.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/dduilabel.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// Skin folder set at build time by ZV_SKIN_DIR; every pop-up in this file is built from it.
const QString kSkin = QStringLiteral(ZV_SKIN_DIR);

// A private home with the data paths read from it, and an opener that records
// what would be opened.
class PopupTest : public test::TempHomeTest {
protected:
    // Runs before each test body. The data paths are read from the private home the base class
    // provides, and its data folder is made. The web-address opener is swapped for a recorder, so
    // clicking a link never opens anything, and the opener that was set before is kept so it can
    // be restored.
    PopupTest() {
        InitDataPaths();
        QDir().mkpath(DataDir());
        // The recorder answers true for every address, so the pop-up sees each opening succeed.
        previous_ = platform::SetWebAddressOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    // Puts the earlier opener back, so no later test calls a lambda that holds this destroyed
    // fixture.
    ~PopupTest() override { platform::SetWebAddressOpener(previous_); }

    // Every address handed to the opener, in call order, one entry per call.
    std::vector<QUrl> opened_;

private:
    platform::TWebAddressOpener previous_;
};

// One shared record with id 7 and the given links. Tests that compare the pop-up's record use this
// same pointer.
std::shared_ptr<TWP_Unit> Record(const QList<TWP_Link>& links) {
    auto record = std::make_shared<TWP_Unit>();
    record->id = 7;
    record->rdata = links;
    return record;
}

QList<TWP_Link> Links(int n) {
    QList<TWP_Link> links;
    for (int i = 0; i < n; ++i) {
        links.push_back({QStringLiteral("专辑 %1").arg(i), QStringLiteral("http://h/a%1").arg(i),
                         QStringLiteral("album")});
    }
    return links;
}

// --- Information pop-up ----------------------------------------------------

struct InfoCase {
    // Used as the instance name and printed by PrintTo.
    const char* name;
    int links;
    // How many times ShowAt is called, each time with a new record holding the same links.
    int shows;
    int height; // expected height; 0 = the pop-up stays hidden
};

// Lets gtest print a case as its name instead of its raw bytes.
void PrintTo(const InfoCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoHintSize : public PopupTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoHintSize, LabelsAndHeight) {
    const InfoCase& c = GetParam();
    TFrm_ZIR_InfoHint popup(nullptr, kSkin);
    const QPoint anchor(600, 300);
    for (int i = 0; i < c.shows; ++i) {
        // The three_links_twice case shows twice and still expects three labels, so a second
        // showing replaces the labels rather than adding to them.
        popup.ShowAt(anchor, Record(Links(c.links)));
    }
    if (c.height == 0) {
        EXPECT_FALSE(popup.isVisible());
        EXPECT_TRUE(popup.findChildren<TDDUILabel*>().isEmpty());
        return;
    }
    ASSERT_TRUE(popup.isVisible());
    // A record with more links than the pop-up has room for shows the first.
    const int labels = std::min(c.links, kMaxRelatedLinks);
    // The forty_thousand_links case therefore expects kMaxRelatedLinks labels and the capped
    // height 290.
    EXPECT_EQ(popup.findChildren<TDDUILabel*>().size(), labels);
    EXPECT_EQ(popup.height(), c.height);
    EXPECT_EQ(popup.width(), 212);
    // The right edge meets the anchor, the top is 10 above it.
    EXPECT_EQ(popup.geometry().topLeft(), QPoint(600 - 212, 290));
    for (int i = 0; i < labels; ++i) {
        const TDDUILabel* label = popup.LinkLabels().at(std::size_t(i));
        EXPECT_EQ(label->objectName(), QStringLiteral("DDLbl_%1").arg(i));
        // Labels stack 35 pixels apart from y = 10, each 25 high: label 0 sits at 10, label 2 at
        // 80.
        EXPECT_EQ(label->geometry(), QRect(10, 10 + i * 35, 212, 25));
        EXPECT_EQ(label->Caption(), QStringLiteral("专辑 %1").arg(i));
    }
}

// The last argument names each instance after its case, so the case names use underscores to stay
// valid test names.
INSTANTIATE_TEST_SUITE_P(Cases, InfoHintSize,
                         ::testing::Values(InfoCase{"three_links_twice", 3, 2, 115},
                                           InfoCase{"one_link", 1, 1, 50},
                                           InfoCase{"two_links", 2, 1, 80},
                                           InfoCase{"no_links", 0, 1, 0},
                                           InfoCase{"forty_thousand_links", 40000, 1, 290}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty record changes nothing: the two labels stay, and so does the position from the first
// call, at 500 − 212 = 288 and 200 − 10 = 190.
TEST_F(PopupTest, InfoHintKeepsThePreviousShowingForARecordWithoutLinks) {
    TFrm_ZIR_InfoHint popup(nullptr, kSkin);
    popup.ShowAt({500, 200}, Record(Links(2)));
    popup.ShowAt({100, 100}, Record({}));
    EXPECT_EQ(popup.LinkLabels().size(), 2u);
    EXPECT_EQ(popup.pos(), QPoint(500 - 212, 190));
}

TEST_F(PopupTest, InfoHintLinkOpensTheAddressWithHttpInFront) {
    TFrm_ZIR_InfoHint popup(nullptr, kSkin);
    popup.ShowAt({500, 200},
                 Record({{QStringLiteral("a"), QStringLiteral("https://h/x"), QString()},
                         {QStringLiteral("b"), QStringLiteral("h.example/y?q=1"), QString()},
                         {QStringLiteral("c"), QStringLiteral("file:///etc/passwd"), QString()}}));
    for (TDDUILabel* label : popup.LinkLabels()) {
        test::Click(label);
    }
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_.at(0), QUrl(QStringLiteral("https://h/x")));
    EXPECT_EQ(opened_.at(1), QUrl(QStringLiteral("http://h.example/y?q=1")));
}

TEST_F(PopupTest, ShowInfoPopupSelectsTheButtonAndHidesAgain) {
    QWidget main;
    main.resize(900, 667);
    auto* info = new TDDUIButton(&main);
    info->setGeometry(800, 300, 43, 48);
    main.show();
    TFrm_ZIR_InfoHint popup(&main, kSkin);
    const auto record = Record(Links(3));

    ShowInfoPopup(true, *info, &popup, record, &main);
    EXPECT_TRUE(info->Selected());
    ASSERT_TRUE(popup.isVisible());
    // QRect's topRight lies on the last column, left + width − 1, so adding 1 gives the right
    // edge. That edge must meet the button's global top-left, raised by 10.
    EXPECT_EQ(popup.geometry().topRight() + QPoint(1, 0),
              info->mapToGlobal(QPoint(0, 0)) - QPoint(0, 10));
    EXPECT_EQ(popup.WP(), record);

    // Passing false undoes both effects: the button is deselected and the pop-up is hidden.
    ShowInfoPopup(false, *info, &popup, record, &main);
    EXPECT_FALSE(info->Selected());
    EXPECT_FALSE(popup.isVisible());
}

// --- Hint bubble -----------------------------------------------------------

TEST_F(PopupTest, HintFollowsTheControllerAndHidesForGood) {
    QWidget main;
    main.setGeometry(100, 100, 900, 667);
    auto* colour = new QWidget(&main);
    colour->setGeometry(301, 41, 15, 15);
    main.show();
    auto hints = std::make_unique<TFrm_ZIR_Hints>(&main, kSkin);
    hints->Controler = colour;
    // The bubble is shown by its timer once Controler is set, not at once, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hints->isVisible(); }));
    EXPECT_EQ(hints->size(), QSize(114, 42));
    const QPoint corner = colour->mapToGlobal(QPoint(0, 0));
    // The 7 is half of the 15-pixel controller width; the 15 is its full height, so the bubble's
    // top meets the controller's bottom.
    EXPECT_EQ(hints->pos(), corner + QPoint(7, 15)); // halves rounded toward zero

    // Moving the main window moves the controller on screen, and the bubble must catch up on a
    // later timer tick.
    main.move(150, 120);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hints->pos() == colour->mapToGlobal(QPoint(0, 0)) + QPoint(7, 15); }));

    test::Click(hints->DDBtn_Close);
    EXPECT_FALSE(hints->isVisible());
    EXPECT_FALSE(hints->Tmr.isActive());
    // The close button stores NewTip_Color in section Exper of the settings file. ReadIniValue's
    // default of false means an unwritten key fails this check.
    EXPECT_TRUE(
        ReadIniValue(ConfigFile(), QStringLiteral("Exper"), QStringLiteral("NewTip_Color"), false));

    // A later run never shows it.
    hints = std::make_unique<TFrm_ZIR_Hints>(&main, kSkin);
    hints->Controler = colour;
    // The new bubble reads the stored flag and never starts its timer.
    EXPECT_FALSE(hints->Tmr.isActive());
}

// In the main window the search edit stands beside the colour button: the
// bubble leaves its text readable.
TEST_F(PopupTest, HintLeavesTheSearchEditBesideTheButtonFree) {
    QWidget main;
    main.setGeometry(100, 100, 900, 667);
    auto* colour = new QWidget(&main);
    colour->setGeometry(646, 33, 53, 30);
    auto* edit = new QWidget(&main);
    edit->setGeometry(713, 39, 180, 24);
    main.show();
    TFrm_ZIR_Hints hints(&main, kSkin);
    hints.Controler = colour;
    ASSERT_TRUE(QTest::qWaitFor([&] { return hints.isVisible(); }));
    const QRect editOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    // The colour button spans x 646 to 698 and the edit starts at 713, so the bubble must stay
    // clear of the edit's screen rectangle.
    EXPECT_FALSE(hints.geometry().intersects(editOnScreen));
    hints.close();
}

TEST_F(PopupTest, HintNeverShowsWhenAlreadyShown) {
    // Written before the bubble is built, so its constructor already finds the flag.
    ASSERT_TRUE(WriteIniValue(ConfigFile(), QStringLiteral("Exper"), QStringLiteral("NewTip_Color"),
                              QStringLiteral("1")));
    QWidget main;
    auto* colour = new QWidget(&main);
    main.show();
    TFrm_ZIR_Hints hints(&main, kSkin);
    hints.Controler = colour;
    // Without its timer nothing ever places or shows the bubble.
    EXPECT_FALSE(hints.Tmr.isActive());
    EXPECT_FALSE(hints.isVisible());
}

TEST_F(PopupTest, HintClosedByTheMainWindowIsMarkedShown) {
    QWidget main;
    auto* colour = new QWidget(&main);
    main.show();
    TFrm_ZIR_Hints hints(&main, kSkin);
    hints.Controler = colour;
    ASSERT_TRUE(QTest::qWaitFor([&] { return hints.isVisible(); }));
    hints.close(); // as the main window does when a tab is chosen
    // Any close records the flag and stops the timer, not only a click on the close button.
    EXPECT_TRUE(
        ReadIniValue(ConfigFile(), QStringLiteral("Exper"), QStringLiteral("NewTip_Color"), false));
    EXPECT_FALSE(hints.Tmr.isActive());
}

} // namespace
} // namespace zarvelo
