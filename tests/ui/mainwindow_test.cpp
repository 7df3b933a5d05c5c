// The main window driven as a user would, on the offscreen platform, against
// a catalogue server on loopback: the reference catalogue-server for the
// catalogue as it is, a server of canned documents for category lists that
// the reference server does not hold (15, 0, 1000 categories, odd names).

#include "catalogue/catalogueurls.h"
#include "platform/gsettingsbackground.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/uilanguage.h"
#include "platform/unsupportedbackground.h"
#include "platform/webaddress.h"
#include "remote/serversettings.h"
#include "settings/settings.h"
#include "suite/suiteprotocol.h"
#include "tests/catalogue/catalogueserver.h"
#include "tests/support/fakedrives.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewerhometest.h"
#include "ui/listbox/wphottool.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/liststart.h"
#include "ui/mainwindow/prevlistboxseam.h"
#include "ui/mainwindow/unreachablestate.h"
#include "ui/mainwindow/windowlinks.h"
#include "ui/skin/skinfonts.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/screen.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

struct Shown {
    bool catalogue;
    qint32 cid;
    QString tags;
    bool ok;
};

class MainWindowTest : public test::ViewerHomeTest {
protected:
    void TearDown() override {
        window_.reset();
        colors_.reset();
        ViewerHomeTest::TearDown();
    }
    void Open() {
        colors_ = std::make_unique<TFrm_ZIR_Colors>();
        window_ = std::make_unique<TFrm_ZIR_List>(colors_.get());
        QObject::connect(window_->DDNotice, &TDDUINotice::noticeShown,
                         [this](const QString& text, bool ok) {
                             notices_ << (ok ? QStringLiteral("+") : QStringLiteral("-")) + text;
                         });
        QObject::connect(window_.get(), &TFrm_ZIR_List::listShown,
                         [this](bool catalogue, qint32 cid, const QString& tags, bool ok) {
                             shown_.push_back({catalogue, cid, tags, ok});
                         });
        QObject::connect(window_.get(), &TFrm_ZIR_List::listStartQueued,
                         [this](qint32, const QString&) { ++starts_; });
        window_->show();
        QApplication::setActiveWindow(window_.get());
    }
    // Waits until a box shows the list (cid, tags) loaded after `from`.
    bool WaitShown(bool catalogue, qint32 cid, const QString& tags, std::size_t from = 0) {
        return QTest::qWaitFor(
            [&] {
                for (std::size_t i = from; i < shown_.size(); ++i) {
                    if (shown_[i].catalogue == catalogue && shown_[i].cid == cid &&
                        shown_[i].tags == tags) {
                        return true;
                    }
                }
                return false;
            },
            20000);
    }
    // Lets queued jobs run; answers whether a list start was queued meanwhile.
    bool StartsAfter(const std::function<void()>& action) {
        const int before = starts_;
        action();
        QTest::qWait(0);
        return starts_ != before;
    }
    [[nodiscard]] TDDUIMenuItem* MenuItemByCaption(const QString& caption) const {
        for (int i = 0; i < window_->DDPM_C->Count(); ++i) {
            if (window_->DDPM_C->Items(i)->Caption == caption) {
                return window_->DDPM_C->Items(i);
            }
        }
        return nullptr;
    }
    static void Key(QWidget* w, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }

    // Saves a picture of the widget into $ZV_SCREENSHOT_DIR when set (the
    // pictures of the README are made so).
    static void Screenshot(QWidget* widget, const QString& name,
                           const QRect& part = QRect(QPoint(0, 0), QSize(-1, -1))) {
        const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            widget->grab(part).save(dir + QLatin1Char('/') + name);
        }
    }
    [[nodiscard]] QString Heading() const { return window_->DDLbl_ListHead->Caption(); }
    [[nodiscard]] QString Count() const {
        return QStringLiteral(" · 共 %1 张").arg(window_->PrevList().total());
    }

    std::unique_ptr<TFrm_ZIR_Colors> colors_;
    std::unique_ptr<TFrm_ZIR_List> window_;
    std::vector<Shown> shown_;
    // The notices shown, "+" (success) or "-" (failure) and the text.
    QStringList notices_;
    int starts_ = 0;
};

// Against the reference catalogue server.
class MainWindowServerTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        server::ServerOptions o;
        o.dataDir = home_.root() + QStringLiteral("server");
        o.count = 80;
        server_ = test::StartServer(o);
        ASSERT_NE(server_, nullptr);
        UseServer(server_->baseUrl());
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        server_.reset();
    }
    std::unique_ptr<server::CatalogueServer> server_;
};

TEST_F(MainWindowServerTest, StartShowsRecommendedAfterCreationAndUserTabLoadsAllOnce) {
    Open();
    // The recommended list is asked for once the window runs its event loop.
    EXPECT_NE(window_->PrevList().ListCID(), cidRecommend);
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    EXPECT_GT(window_->PrevList().Count(), 0);
    EXPECT_EQ(window_->SelectedCategoryButton(), window_->DDBtn_CNew);
    EXPECT_EQ(window_->size(), QSize(900, 667));
    // Tooltips in the skin's look, not the platform's yellow.
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::white));
    EXPECT_EQ(QToolTip::font().family(), SkinFontFamily());
    // Resizable from its first size on.
    EXPECT_EQ(window_->minimumSize(), QSize(900, 667));
    EXPECT_EQ(window_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_FALSE(window_->DDBtn_Tab_OEM->isVisible()); // no OEM name, no partner page

    test::Click(window_->DDBtn_Tab_User);
    ASSERT_TRUE(WaitShown(false, cidLocalAll, QString()));
    QSignalSpy counts(window_.get(), &TFrm_ZIR_List::localCountsShown);
    ASSERT_TRUE(counts.wait(10000));
    EXPECT_EQ(window_->DDBtn_Tab_History->Caption(), QStringLiteral("足迹(0)"));
    EXPECT_EQ(window_->DDBtn_Tab_AllWP->Caption(), QStringLiteral("全部(0)"));
    EXPECT_EQ(window_->ActiveListBox, window_->wpLocalLst);
    // Selecting the tab again while its page is on show starts nothing.
    EXPECT_FALSE(StartsAfter([&] { window_->DDBtn_Tab_WPSelect(window_->DDBtn_Tab_User); }));
}

TEST_F(MainWindowServerTest, CategoriesTagsAvatarsSearchAndColours) {
    Open();
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    ASSERT_TRUE(window_->Categories() != nullptr || bar.wait(20000));
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    const TWP_Cate& cate = *window_->Categories();
    ASSERT_GE(cate.Count(), 11); // the reference catalogue has "更多"
    ASSERT_EQ(window_->CategoryButtons().size(), 11U);
    EXPECT_EQ(window_->CategoryButtons().back()->Caption(), QStringLiteral("更多"));

    // A category, then the same one again: the second click starts nothing.
    TDDUIButton* first = window_->CategoryButtons().front();
    test::Click(first);
    ASSERT_TRUE(WaitShown(true, cate.Items(0)->id, QString()));
    EXPECT_EQ(window_->SelectedCategoryButton(), first);
    EXPECT_FALSE(StartsAfter([&] { test::Click(first); }));

    // Its tag menu: a tag starts the tag list, marked in the menu next time.
    test::Enter(first);
    ASSERT_TRUE(window_->DDPM_C->IsShowing());
    const QString tag = cate.Items(0)->tag.split(QLatin1Char(',')).front();
    TDDUIMenuItem* item = MenuItemByCaption(tag);
    ASSERT_NE(item, nullptr);
    window_->DDPM_C->ClickItem(item);
    ASSERT_TRUE(WaitShown(true, cate.Items(0)->id, tag));
    test::Enter(first);
    ASSERT_NE(MenuItemByCaption(tag), nullptr);
    EXPECT_TRUE(MenuItemByCaption(tag)->Checked);

    // The avatar category (in "更多") is shown in the avatar layout.
    test::Enter(window_->CategoryButtons().back());
    TDDUIMenuItem* avatars = MenuItemByCaption(QStringLiteral("头像"));
    ASSERT_NE(avatars, nullptr);
    window_->DDPM_C->ClickItem(avatars);
    const qint32 avatarId = cate.Items(static_cast<int>(avatars->Tag))->id;
    ASSERT_TRUE(WaitShown(true, avatarId, QString()));
    EXPECT_TRUE(window_->PrevList().IsHead());
    EXPECT_EQ(window_->SelectedCategoryButton(), window_->CategoryButtons().back());

    // Enter in the search edit shows the keyword list; the hint comes back
    // when the edit loses the focus.
    QLineEdit* edit = window_->DDEdt_Dl->LineEdit();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    EXPECT_EQ(window_->DDEdt_Dl->Text(), QString());
    for (const QChar c : QStringLiteral("海")) {
        Key(edit, Qt::Key_unknown, QString(c));
    }
    ASSERT_EQ(window_->DDEdt_Dl->Text(), QStringLiteral("海"));
    Key(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitShown(true, cidSearch, QStringLiteral("海")));
    EXPECT_EQ(window_->SelectedCategoryButton(), nullptr);
    window_->DDBtn_CNew->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }));
    EXPECT_EQ(window_->DDEdt_Dl->Text(), QStringLiteral("找壁纸"));

    // A colour chosen twice in a row loads once.
    test::Enter(window_->DDBtn_CColor);
    ASSERT_TRUE(colors_->isVisible());
    window_->DDPM_C->CloseMenu();
    colors_->DDLV->ClickItem(colors_->DDLV->Items(3));
    EXPECT_FALSE(colors_->isVisible());
    ASSERT_TRUE(WaitShown(true, cidColour, QStringLiteral("3")));
    EXPECT_EQ(window_->SelectedCategoryButton(), window_->DDBtn_CColor);
    EXPECT_FALSE(StartsAfter([&] { colors_->DDLV->ClickItem(colors_->DDLV->Items(3)); }));
}

// The heading over the list names what is shown and how many; the tag menu
// marks the list on show, closes when the pointer jumps to "推荐"; "推荐"
// takes the search text away.
TEST_F(MainWindowServerTest, HeadingTellsWhatIsShownAndTheMenuMarksIt) {
    Open();
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    ASSERT_TRUE(window_->Categories() != nullptr || bar.wait(20000));
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    EXPECT_TRUE(window_->DDLbl_ListHead->isVisible());
    EXPECT_EQ(Heading(), QStringLiteral("推荐") + Count());
    EXPECT_GT(window_->PrevList().total(), 0);
    // The heading sits over the list, the list under it.
    EXPECT_LE(window_->DDLbl_ListHead->geometry().bottom(),
              window_->wpPrevLst->Widget()->geometry().top());

    const TWP_Cate& cate = *window_->Categories();
    TDDUIButton* first = window_->CategoryButtons().front();
    const QString name = cate.Items(0)->name;
    test::Click(first);
    ASSERT_TRUE(WaitShown(true, cate.Items(0)->id, QString()));
    EXPECT_EQ(Heading(), name + Count());

    const QString tag = cate.Items(0)->tag.split(QLatin1Char(',')).front();
    test::Enter(first);
    ASSERT_NE(MenuItemByCaption(tag), nullptr);
    window_->DDPM_C->ClickItem(MenuItemByCaption(tag));
    ASSERT_TRUE(WaitShown(true, cate.Items(0)->id, tag));
    EXPECT_EQ(Heading(), name + QStringLiteral(" › ") + tag + Count());
    Screenshot(window_.get(), QStringLiteral("mainwindow-heading.png"));

    // The category itself while its menu is open: the menu stops marking
    // the tag.
    test::Enter(first);
    ASSERT_TRUE(window_->DDPM_C->IsShowing());
    ASSERT_TRUE(MenuItemByCaption(tag)->Checked);
    const std::size_t before = shown_.size();
    window_->DDBtn_CTopClick(first);
    ASSERT_TRUE(WaitShown(true, cate.Items(0)->id, QString(), before));
    ASSERT_TRUE(window_->DDPM_C->IsShowing());
    for (int i = 0; i < window_->DDPM_C->Count(); ++i) {
        EXPECT_FALSE(window_->DDPM_C->Items(i)->Checked) << i;
    }
    EXPECT_EQ(Heading(), name + Count());
    // The pointer jumps from the category to "推荐": its menu goes.
    test::Enter(window_->DDBtn_CNew);
    EXPECT_FALSE(window_->DDPM_C->IsShowing());

    // A search, then "推荐" clicked while the edit still has the focus: the
    // search text goes, the hint is back.
    QLineEdit* edit = window_->DDEdt_Dl->LineEdit();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    Key(edit, Qt::Key_unknown, QStringLiteral("海"));
    Key(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitShown(true, cidSearch, QStringLiteral("海")));
    EXPECT_EQ(Heading(), QStringLiteral("搜索“海”") + Count());
    test::Click(window_->DDBtn_CNew);
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString(), shown_.size()));
    EXPECT_EQ(window_->DDEdt_Dl->Text(), QStringLiteral("找壁纸"));
    EXPECT_EQ(Heading(), QStringLiteral("推荐") + Count());

    test::Enter(window_->DDBtn_CColor);
    colors_->DDLV->ClickItem(colors_->DDLV->Items(3));
    ASSERT_TRUE(WaitShown(true, cidColour, QStringLiteral("3")));
    EXPECT_EQ(Heading(), QStringLiteral("颜色：绿") + Count());
}

// The search button while the server promotes a search: it opens the
// promotion's page, as it does with the edit emptied.
TEST_F(MainWindowServerTest, SearchButtonOpensThePromotionShownInTheEdit) {
    QList<QUrl> opened;
    const auto previous = platform::SetWebAddressOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    TServerSettings values = ServerSettings();
    values.wpSet.isSearchActivity = true;
    values.wpSet.searchActivityText = QStringLiteral("热门：海边");
    values.wpSet.searchActivityUrl = server_->baseUrl() + QStringLiteral("/gallery/1.html");
    Open();
    ApplyServerSettings(values);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->DDEdt_Dl->Text() == "热门：海边"; }));
    test::Click(window_->DDEdt_Dl, window_->DDEdt_Dl->ExtraRect().center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(values.wpSet.searchActivityUrl));
    // Without a promotion the button with only the hint shown leads into the
    // edit instead of searching for nothing.
    values.wpSet = TWP_Set{};
    ApplyServerSettings(values);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->DDEdt_Dl->Text() == "找壁纸"; }));
    opened.clear();
    const int starts = starts_;
    test::Click(window_->DDEdt_Dl, window_->DDEdt_Dl->ExtraRect().center());
    QTest::qWait(0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(starts_, starts);
    EXPECT_TRUE(window_->DDEdt_Dl->LineEdit()->hasFocus());
    ResetServerSettings();
    platform::SetWebAddressOpener(previous);
}

TEST_F(MainWindowServerTest, AlbumClickShowsTheAlbumAndSelectsItsCategory) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    ASSERT_TRUE(window_->Categories() != nullptr || bar.wait(20000));
    // The albums of the reference catalogue are in the category lists.
    TWP_UnitPtr album;
    const TWP_Cate& cate = *window_->Categories();
    for (int c = 0; c < cate.Count() && album == nullptr; ++c) {
        window_->CategoryClick(c);
        ASSERT_TRUE(WaitShown(true, cate.Items(c)->id, QString()));
        for (int i = 0; i < window_->PrevList().Count(); ++i) {
            if (!window_->PrevList().Items(i)->rtag.isEmpty()) {
                album = window_->PrevList().Items(i);
                break;
            }
        }
    }
    ASSERT_NE(album, nullptr);
    window_->DDBtn_CTopClick(window_->DDBtn_CNew);
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString(), shown_.size()));
    THotClick click;
    click.Record = album;
    window_->ListHotBtnClick(window_->wpPrevLst, click);
    ASSERT_TRUE(WaitShown(true, album->category_id, album->rtag));
    // The album is named over its list.
    const QString category = cate.Items(cate.IndexOfID(album->category_id))->name;
    EXPECT_EQ(Heading(), QStringLiteral("专辑「%1」 · %2").arg(album->rtag, category) + Count());
    const TDDUIButton* selected = window_->SelectedCategoryButton();
    ASSERT_NE(selected, nullptr);
    const int index = cate.IndexOfID(album->category_id);
    EXPECT_EQ(selected, window_->CategoryButtons()[std::min<std::size_t>(index, 10)]);
}

TEST_F(MainWindowServerTest, RemoveClearsFavouriteAndHistoryAndTheFavouritesListFollows) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    const TWP_UnitPtr record = window_->PrevList().Items(0);
    ASSERT_TRUE(record->SetIsHis(true));
    ASSERT_TRUE(record->SetIsFav(true));
    test::Click(window_->DDBtn_Tab_User);
    ASSERT_TRUE(WaitShown(false, cidLocalAll, QString()));
    test::Click(window_->DDBtn_Tab_FavWP);
    ASSERT_TRUE(WaitShown(false, cidFavourites, QString()));
    ASSERT_EQ(window_->LocalList().Count(), 1);

    THotClick remove;
    remove.Kind = THotClick::hcTool;
    remove.Tool = QStringLiteral("Remove");
    remove.Record = window_->LocalList().Items(0);
    const std::size_t before = shown_.size();
    window_->ListHotBtnClick(window_->wpLocalLst, remove);
    EXPECT_FALSE(record->ReadIniExist(FavFile()));
    EXPECT_FALSE(record->ReadIniExist(HisFile()));
    // The suite's history answer refreshes the list on show.
    window_->HistoryChanged(record->id);
    ASSERT_TRUE(WaitShown(false, cidFavourites, QString(), before));
    EXPECT_EQ(window_->LocalList().Count(), 0);

    // A favourite removed elsewhere also refreshes a favourites list on show.
    ASSERT_TRUE(record->SetIsFav(true));
    window_->DDBtn_Tab_LocalSelect(window_->DDBtn_Tab_AllWP);
    ASSERT_TRUE(WaitShown(false, cidLocalAll, QString(), before));
    window_->DDBtn_Tab_FavWP->SetSelected(true);
    window_->DDBtn_Tab_LocalSelect(window_->DDBtn_Tab_FavWP);
    const std::size_t mark = shown_.size();
    ASSERT_TRUE(WaitShown(false, cidFavourites, QString(), mark - 1));
    ASSERT_TRUE(record->SetIsFav(false));
    window_->FavouriteChanged(record->id);
    ASSERT_TRUE(WaitShown(false, cidFavourites, QString(), mark));
    EXPECT_EQ(window_->LocalList().Count(), 0);
}

TEST_F(MainWindowServerTest, DownloadToolsReportTheirOutcome) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    QSignalSpy finished(window_.get(), &TFrm_ZIR_List::toolFinished);
    THotClick down;
    down.Kind = THotClick::hcTool;
    down.Tool = QStringLiteral("Down");
    down.Record = window_->PrevList().Items(0);
    window_->ListHotBtnClick(window_->wpPrevLst, down);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(notices_, QStringList{QStringLiteral("+壁纸下载完成")});
    // A record whose picture does not exist.
    auto missing = std::make_shared<TWP_Unit>(*down.Record);
    missing->id = 999999;
    missing->url = server_->baseUrl() + QStringLiteral("/wallpapers/__85/none.jpg");
    missing->setResolutions(QStringLiteral("[\"1920_1080\"]"));
    down.Record = missing;
    window_->ListHotBtnClick(window_->wpPrevLst, down);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(notices_.last().startsWith(QStringLiteral("-壁纸下载失败：")))
        << notices_.last().toStdString();
    // No message box, ever.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
    }
}

// As a user would: a category, a hovered thumbnail, "设置壁纸" and the heart,
// then a new start of the window, against the real desktop settings (GNOME,
// gsettings keyfile) and a suite service that logs what it hears.
class EndToEndTest : public MainWindowServerTest {
protected:
    void SetUp() override {
        MainWindowServerTest::SetUp();
        SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
        SetScreenSizeOverride(QSize(1920, 1080));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        SetDesktopBackgroundService(platform::MakeGnomeBackground());
        service_ = std::make_unique<test::FakeSuiteWindow>(test::FakeSuiteWindow::Options{
            QStringLiteral("TFrm_ZIR_Srv"), QStringLiteral("Zarvelo"),
            home_.root() + QStringLiteral("srv.log"), QString()});
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override {
        MainWindowServerTest::TearDown();
        service_.reset();
        SetDesktopBackgroundService(nullptr);
        qunsetenv("GSETTINGS_BACKEND");
        SetScreenSizeOverride(QSize());
    }
    [[nodiscard]] TWP_PrevListBox* Box() const {
        return static_cast<TPrevListBoxSeam*>(window_->wpPrevLst)->Box();
    }
    // Hovers the cell and clicks its tool, as the mouse would.
    void ClickTool(TWPInfo* cell, const QString& name) {
        test::Move(Box(), cell->ClientRect().center());
        ASSERT_TRUE(Box()->HotTool().Visible());
        TControlInfo* tool = Box()->HotTool().ItemByName(name);
        ASSERT_NE(tool, nullptr);
        ASSERT_TRUE(tool->Visible());
        test::Move(Box(), tool->ClientRect().center());
        test::Click(Box(), tool->ClientRect().center());
    }
    QString FavCaptionAfterOpeningMyWallpapers() {
        QSignalSpy counts(window_.get(), &TFrm_ZIR_List::localCountsShown);
        test::Click(window_->DDBtn_Tab_User);
        EXPECT_TRUE(counts.wait(20000));
        return window_->DDBtn_Tab_FavWP->Caption();
    }
    std::unique_ptr<test::FakeSuiteWindow> service_;
};

TEST_F(EndToEndTest, SetAWallpaperAndKeepItAsAFavourite) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    ASSERT_TRUE(!window_->CategoryButtons().empty() || bar.wait(20000));
    test::Click(window_->CategoryButtons().front());
    const qint32 cid = window_->Categories()->Items(0)->id;
    ASSERT_TRUE(WaitShown(true, cid, QString()));
    TWPInfo* cell = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TWP_PrevPage* page = Box()->Pages(0);
            for (int i = 0; page != nullptr && i < page->Count(); ++i) {
                const TWP_UnitPtr u = page->Items(i)->WPU();
                if (page->Items(i)->IsLoaded() && u != nullptr && u->rtag.isEmpty()) {
                    cell = page->Items(i);
                    return true;
                }
            }
            return false;
        },
        20000));
    const TWP_UnitPtr record = cell->WPU();

    QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    ClickTool(cell, QStringLiteral("SetWP"));
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(changed.at(0).at(1).value<ChangeResult>(), ChangeResult::Applied);
    EXPECT_EQ(notices_.last(), QStringLiteral("+壁纸设置成功"));
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                     QStringLiteral("picture-uri")});
    ASSERT_TRUE(gsettings.waitForFinished());
    const QString uri = QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(uri.contains(QUrl::fromLocalFile(WallpaperFile()).toString())) << uri.toStdString();
    EXPECT_EQ(
        ReadIniValue(ConfigFile(), QStringLiteral("Main"), QStringLiteral("CurWP"), QString()),
        WallpaperKey(*record));
    const QString heard = QStringLiteral("33268 %1 0 sent").arg(record->id);
    ASSERT_TRUE(test::WaitForSuiteSends());
    EXPECT_EQ(test::ReadLogLines(home_.root() + QStringLiteral("srv.log")).count(heard), 1);

    ClickTool(cell, QStringLiteral("Fav"));
    EXPECT_EQ(notices_.last(), QStringLiteral("+已收藏这张壁纸"));
    EXPECT_EQ(FavCaptionAfterOpeningMyWallpapers(), QStringLiteral("收藏(1)"));

    // A new start keeps it.
    window_.reset();
    colors_.reset();
    shown_.clear();
    Open();
    EXPECT_EQ(FavCaptionAfterOpeningMyWallpapers(), QStringLiteral("收藏(1)"));
}

// What goes wrong is said in the window, in words a user understands: a
// desktop that refuses the picture, a browser or a file manager that does not
// start.
TEST_F(EndToEndTest, FailuresAreSaidInTheWindow) {
    SetDesktopBackgroundService(std::make_unique<platform::UnsupportedBackground>("none"));
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    THotClick set;
    set.Kind = THotClick::hcTool;
    set.Tool = QStringLiteral("SetWP");
    for (int i = 0; i < window_->PrevList().Count() && set.Record == nullptr; ++i) {
        if (window_->PrevList().Items(i)->rtag.isEmpty()) {
            set.Record = window_->PrevList().Items(i);
        }
    }
    ASSERT_NE(set.Record, nullptr);
    window_->ListHotBtnClick(window_->wpPrevLst, set);
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(changed.at(0).at(1).value<ChangeResult>(), ChangeResult::NotApplied);
    EXPECT_TRUE(notices_.last().startsWith(QStringLiteral("-壁纸设置失败：桌面没有接受")))
        << notices_.last().toStdString();
    EXPECT_TRUE(window_->DDNotice->isVisible());

    const auto previous = platform::SetWebAddressOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(window_->OpenInBrowser(QStringLiteral("http://127.0.0.1:1/activity")));
    platform::SetWebAddressOpener(previous);
    EXPECT_TRUE(notices_.last().startsWith(QStringLiteral("-无法打开网页")));

    Q_EMIT WallpaperEvents::instance()->showInFolderFailed(QStringLiteral("/tmp/a.jpg"));
    EXPECT_EQ(notices_.last(), QStringLiteral("-无法打开文件管理器。文件在 /tmp/a.jpg"));
}

// "移除" on the avatar list announces the change, so the list and its count
// follow as they do for the history.
TEST_F(EndToEndTest, RemovingAnAvatarShows) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    const TWP_UnitPtr record = window_->PrevList().Items(0);
    ASSERT_TRUE(record->SetIsHead(true));
    test::Click(window_->DDBtn_Tab_User);
    ASSERT_TRUE(WaitShown(false, cidLocalAll, QString()));
    test::Click(window_->DDBtn_Tab_Head);
    ASSERT_TRUE(WaitShown(false, cidAvatars, QString()));
    ASSERT_EQ(window_->LocalList().Count(), 1);

    THotClick remove;
    remove.Kind = THotClick::hcTool;
    remove.Tool = QStringLiteral("Remove");
    remove.Record = window_->LocalList().Items(0);
    window_->ListHotBtnClick(window_->wpLocalLst, remove);
    EXPECT_FALSE(record->ReadIniExist(HeadFile()));
    ASSERT_TRUE(test::WaitForSuiteSends());
    const QString heard = QStringLiteral("33270 %1 0 sent").arg(record->id);
    EXPECT_EQ(test::ReadLogLines(home_.root() + QStringLiteral("srv.log")).count(heard), 1);
    // The viewer hears the same notice (app/ binds it to the window).
    const std::size_t before = shown_.size();
    QSignalSpy counts(window_.get(), &TFrm_ZIR_List::localCountsShown);
    window_->HistoryChanged(record->id);
    ASSERT_TRUE(WaitShown(false, cidAvatars, QString(), before));
    EXPECT_EQ(window_->LocalList().Count(), 0);
    ASSERT_TRUE(counts.wait(10000));
    EXPECT_EQ(window_->DDBtn_Tab_Head->Caption(), QStringLiteral("头像(0)"));
}

// "设置" asks the service for its settings window over this window: the
// request names the window's centre on the screen.
TEST_F(EndToEndTest, SettingsButtonNamesTheWindowsCentre) {
    Open();
    window_->move(210, 130);
    test::Click(window_->DDBtn_Settings);
    const QPoint centre = window_->frameGeometry().center();
    const QString heard =
        QStringLiteral("33368 1 %1 posted").arg(suite::PackPoint(centre.x(), centre.y()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return test::ReadLogLines(home_.root() + QStringLiteral("srv.log")).contains(heard);
        },
        20000))
        << test::ReadLogLines(home_.root() + QStringLiteral("srv.log")).join('\n').toStdString();
}

// A click on a top tab leaves the keyboard in the list it shows: Return then
// opens nothing and never quits. Caption buttons never take the focus from a
// click.
TEST_F(MainWindowServerTest, ReturnAfterATabClickDoesNotQuit) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    QSignalSpy closed(window_.get(), &TFrm_ZIR_List::closed);
    EXPECT_EQ(QApplication::focusWidget(), window_->wpPrevLst->Widget());
    for (TDDUIButton* tab :
         {window_->DDBtn_Tab_User, window_->DDBtn_Tab_WP, window_->DDBtn_Tab_User}) {
        test::Click(tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, window_->ActiveListBox->Widget()) << focus->objectName().toStdString();
        Key(focus, Qt::Key_Return);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(closed.count(), 0);
    }
    for (QWidget* caption : {static_cast<QWidget*>(window_->DDBtn_Settings),
                             static_cast<QWidget*>(window_->DDBtn_FeedBack),
                             static_cast<QWidget*>(window_->DDFrm_Main->MinButton()),
                             static_cast<QWidget*>(window_->DDFrm_Main->CloseButton())}) {
        EXPECT_EQ(caption->focusPolicy() & Qt::ClickFocus, 0)
            << caption->objectName().toStdString();
    }
}

// The Tab key walks the window in reading order: left to right along a row,
// the rows from top to bottom (caption bar, category bar, list, bottom
// panel), starting over once at the top.
TEST_F(MainWindowServerTest, TabKeyFollowsReadingOrder) {
    Open();
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    ASSERT_TRUE(!window_->CategoryButtons().empty() || bar.wait(20000));
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    QWidget* list = window_->wpPrevLst->Widget();
    list->setFocus();
    std::vector<QWidget*> visited{list};
    for (int i = 0; i < 60; ++i) {
        Key(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (focus == list) {
            break;
        }
        // The edit's inner line edit stands for the edit.
        visited.push_back(focus->parentWidget() == window_->DDEdt_Dl ? window_->DDEdt_Dl : focus);
    }
    ASSERT_GT(visited.size(), 10U);
    const auto row = [&](QWidget* w) {
        const int y = w->mapTo(window_.get(), QPoint(0, 0)).y();
        return y < 30 ? 0 : w == list ? 2 : w->parentWidget() == window_->DDPnl_WP_Bottom ? 3 : 1;
    };
    int wraps = 0;
    for (std::size_t i = 1; i < visited.size(); ++i) {
        const int a = row(visited[i - 1]);
        const int b = row(visited[i]);
        const std::string names = visited[i - 1]->objectName().toStdString() + " -> " +
                                  visited[i]->objectName().toStdString();
        if (b < a) {
            ++wraps;
        } else if (b == a) {
            EXPECT_LT(visited[i - 1]->mapTo(window_.get(), QPoint(0, 0)).x(),
                      visited[i]->mapTo(window_.get(), QPoint(0, 0)).x())
                << names;
        }
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_NE(std::find(visited.begin(), visited.end(), window_->DDFrm_Main->CloseButton()),
              visited.end());
}

// The statistics page (and with it the web engine) waits for the first page
// of thumbnails, and comes only when the settings ask for it.
TEST_F(MainWindowServerTest, StatisticsPageOnlyWhenConfiguredAndAfterTheFirstThumbnails) {
    for (const bool wanted : {false, true}) {
        ASSERT_TRUE(platform::IniFile(ConfigFile())
                        .writeString(QStringLiteral("Servers"), QStringLiteral("StatsPage"),
                                     wanted ? QStringLiteral("1") : QStringLiteral("0")));
        QStringList loads;
        bool firstPageDone = false;
        WindowPopupLinks().LoadStatisticsPage = [&](const QString& url) {
            EXPECT_TRUE(firstPageDone) << "before the first page of thumbnails";
            loads << url;
        };
        window_.reset();
        colors_.reset();
        Open();
        auto* box = static_cast<TPrevListBoxSeam*>(window_->wpPrevLst)->Box();
        QObject::connect(box, &TWP_PrevListBox::PageLoaded,
                         [&](int index) { firstPageDone = firstPageDone || index == 0; });
        EXPECT_TRUE(loads.isEmpty()); // not on show
        ASSERT_TRUE(QTest::qWaitFor([&] { return firstPageDone; }, 30000));
        if (wanted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !loads.isEmpty(); }, 10000));
            EXPECT_EQ(loads, QStringList{server_->baseUrl() + QStringLiteral("/tj/app.html?")});
        } else {
            window_->wpPrevLst->Widget()->repaint();
            QTest::qWait(0);
            EXPECT_TRUE(loads.isEmpty());
        }
        WindowPopupLinks().LoadStatisticsPage = nullptr;
    }
}

// "本地壁纸": Qt's dialog in the windows' language (or the desktop's own
// chooser), starting in the user's pictures folder.
TEST_F(MainWindowServerTest, LocalPictureDialogSpeaksChineseAndStartsInPictures) {
    // A Chinese locale: Qt's own texts are Chinese too.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    platform::InstallTranslations(*qApp, AppDir() + "translations/");
    qunsetenv("LC_ALL");
    ASSERT_TRUE(QDir().mkpath(PicturesDir()));
    Open();
    test::Click(window_->DDBtn_LocalWP);
    auto* dialog = window_->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WithTrailingSlash(dialog->directory().absolutePath()), PicturesDir());
    QStringList buttons;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
        buttons << b->text();
    }
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(',').toStdString();
    dialog->reject();
}

// A server that cannot be reached is said as such (not as an empty list),
// with a retry button; the window retries by itself with growing pauses, and
// the list and the category bar come back as soon as the server answers.
TEST_F(MainWindowTest, UnreachableServerIsSaidAndTheListComesBackByItself) {
    // A port with nothing behind it, then the reference server on it.
    server::ServerOptions o;
    o.dataDir = home_.root() + QStringLiteral("server");
    o.count = 40;
    auto probe = test::StartServer(o);
    ASSERT_NE(probe, nullptr);
    const int port = probe->port();
    const QString base = probe->baseUrl();
    probe.reset();
    UseServer(base);
    Open();
    TUnreachableState* state = window_->DDUnreachable;
    state->FirstDelayMs = 300;
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    EXPECT_FALSE(shown_.back().ok);
    EXPECT_EQ(window_->PrevList().Count(), 0);
    EXPECT_TRUE(window_->CategoryButtons().empty());
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->DDLbl_Title->Caption(), QStringLiteral("无法连接到壁纸服务器"));
    EXPECT_EQ(state->geometry(), window_->wpPrevLst->Widget()->geometry());
    // The keyboard is on the retry button; Return retries at once.
    EXPECT_EQ(QApplication::focusWidget(), state->DDBtn_Retry);
    const std::size_t first = shown_.size();
    Key(state->DDBtn_Retry, Qt::Key_Return);
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString(), first));
    // Each failed retry waits twice as long as the one before.
    const int pause = state->PlannedDelayMs();
    EXPECT_GE(pause, 2 * 300);
    const std::size_t second = shown_.size();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString(), second));
    EXPECT_EQ(state->PlannedDelayMs(), std::min(2 * pause, TUnreachableState::kMaxDelayMs));
    EXPECT_TRUE(state->isVisible());

    // The other tab and back: the state is still there.
    window_->DDBtn_Tab_User->PerformClick();
    ASSERT_TRUE(WaitShown(false, cidLocalAll, QString()));
    window_->DDBtn_Tab_WP->PerformClick();
    EXPECT_TRUE(state->isVisible());

    o.port = port;
    server::CatalogueServer server(o);
    ASSERT_TRUE(server.start());
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    // No click: the next retry loads the list and the category bar.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown_.empty() && shown_.back().ok; }, 30000));
    EXPECT_EQ(shown_.back().cid, cidRecommend);
    EXPECT_GT(window_->PrevList().Count(), 0);
    EXPECT_FALSE(state->isVisible());
    EXPECT_EQ(state->PlannedDelayMs(), 0);
    ASSERT_TRUE(!window_->CategoryButtons().empty() || bar.wait(20000));
    EXPECT_FALSE(window_->CategoryButtons().empty());
    server.stop();
}

// A search without hits is an empty list, not an unreachable server.
TEST_F(MainWindowServerTest, SearchWithoutHitsIsNoUnreachableServer) {
    Open();
    ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    window_->DDEdt_Dl->LineEdit()->setFocus();
    window_->DDEdt_Dl->SetText(QStringLiteral("zzzz-nothing-like-it"));
    window_->DDEdt_DlBtnExtraClick();
    ASSERT_TRUE(WaitShown(true, cidSearch, QStringLiteral("zzzz-nothing-like-it")));
    EXPECT_EQ(window_->PrevList().Count(), 0);
    EXPECT_FALSE(window_->DDUnreachable->isVisible());
}

// Category lists from canned documents.
class CategoryBarTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        server_ = std::make_unique<test::CatalogueTestServer>();
        server_->Pages(30);
        UseServer(server_->url(QString()));
    }
    void OpenWithCategories(const std::vector<std::pair<QString, QString>>& categories) {
        std::string list;
        for (std::size_t i = 0; i < categories.size(); ++i) {
            std::string tags;
            for (const QString& t :
                 categories[i].second.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                tags += std::string(tags.empty() ? "" : ",") + R"({"name":")" + t.toStdString() +
                        R"("})";
            }
            list += std::string(i == 0 ? "" : ",") + R"({"id":)" + std::to_string(100 + i) +
                    R"(,"name":")" + categories[i].first.toStdString() + R"(","order":)" +
                    std::to_string(i) + R"(,"tag":[)" + tags + "]}";
        }
        server_->Categories(R"({"errno":0,"errmsg":"","total":)" +
                            std::to_string(categories.size()) + R"(,"list":[)" + list + "]}");
        Open();
        QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
        ASSERT_TRUE(bar.wait(20000));
        ASSERT_TRUE(WaitShown(true, cidRecommend, QString()));
    }
    std::unique_ptr<test::CatalogueTestServer> server_;
};

TEST_F(CategoryBarTest, FifteenCategoriesFillTheBarAndTheMoreMenu) {
    std::vector<std::pair<QString, QString>> categories;
    const QStringList names{QStringLiteral("风景壁纸"), QStringLiteral("海洋"),
                            QStringLiteral("星空夜")};
    for (int i = 0; i < 15; ++i) {
        categories.emplace_back(i < 3 ? names[i] : QStringLiteral("类%1").arg(i), QString());
    }
    OpenWithCategories(categories);
    const auto& buttons = window_->CategoryButtons();
    ASSERT_EQ(buttons.size(), 11U);
    EXPECT_EQ(buttons[0]->Caption(), QStringLiteral("风景"));   // four characters: cut
    EXPECT_EQ(buttons[1]->Caption(), QStringLiteral("海洋"));   // two: whole
    EXPECT_EQ(buttons[2]->Caption(), QStringLiteral("星空夜")); // three: whole
    EXPECT_EQ(buttons[10]->Caption(), QStringLiteral("更多"));
    EXPECT_EQ(buttons[10]->x() - buttons[0]->x(), 10 * window_->DDBtn_CNew->width());
    EXPECT_EQ(window_->DDBtn_CColor->x() - window_->DDBtn_CNew->x(),
              12 * window_->DDBtn_CNew->width());

    test::Enter(buttons[10]);
    ASSERT_EQ(window_->DDPM_C->Count(), 5);
    window_->DDPM_C->ClickItem(window_->DDPM_C->Items(2)); // category 12
    ASSERT_TRUE(WaitShown(true, 112, QString()));
    EXPECT_EQ(window_->SelectedCategoryButton(), buttons[10]);
    test::Enter(buttons[10]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window_->DDPM_C->Items(i)->Checked, i == 2) << i;
    }
}

TEST_F(CategoryBarTest, NoCategoriesGiveRecommendAndColourOnly) {
    OpenWithCategories({});
    EXPECT_TRUE(window_->CategoryButtons().empty());
    EXPECT_TRUE(window_->DDBtn_CNew->isVisible());
    EXPECT_TRUE(window_->DDBtn_CColor->isVisible());
}

TEST_F(CategoryBarTest, OddNamesAndAThousandCategoriesKeepTheLayout) {
    std::vector<std::pair<QString, QString>> categories;
    const QString huge(10000, QLatin1Char('x'));
    categories.emplace_back(QString(), QString());                                    // empty
    categories.emplace_back(huge, huge + QStringLiteral(",") + huge);                 // 10 000
    categories.emplace_back(QStringLiteral("a\\tb\\nc"), QStringLiteral("\\u0001"));  // controls
    categories.emplace_back(QStringLiteral("مرحبا بالعالم"), QStringLiteral("שלום")); // RTL
    for (int i = 4; i < 1000; ++i) {
        categories.emplace_back(QStringLiteral("类%1").arg(i), QString());
    }
    OpenWithCategories(categories);
    const auto& buttons = window_->CategoryButtons();
    ASSERT_EQ(buttons.size(), 11U);
    EXPECT_EQ(buttons[1]->Caption(), QStringLiteral("xx"));
    EXPECT_EQ(buttons[2]->Caption(), QStringLiteral("a "));
    for (const TDDUIButton* b : buttons) {
        EXPECT_EQ(b->width(), window_->DDBtn_CNew->width());
    }
    test::Enter(buttons[1]);
    ASSERT_EQ(window_->DDPM_C->Count(), 2);
    EXPECT_LT(window_->DDPM_C->MenuSize().width(), 400);
    test::Enter(buttons[10]);
    EXPECT_EQ(window_->DDPM_C->Count(), 990);
    EXPECT_TRUE(window_->DDPM_C->IsScrolling());
    EXPECT_LE(window_->DDPM_C->height(), 299);
    window_->grab(); // paints without trouble
}

TEST_F(CategoryBarTest, ControlsReportRoleNameStateAndPress) {
    OpenWithCategories({{QStringLiteral("风景"), QStringLiteral("山川,湖泊")}});
    const auto check = [](QWidget* w, QAccessible::Role role, const QString& name) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->role(), role) << name.toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), name);
    };
    check(window_->DDBtn_Tab_WP, QAccessible::PageTab, QStringLiteral("壁纸库"));
    check(window_->DDBtn_Tab_User, QAccessible::PageTab, QStringLiteral("我的壁纸"));
    check(window_->DDBtn_Settings, QAccessible::PushButton, QStringLiteral("设置"));
    check(window_->DDBtn_FeedBack, QAccessible::PushButton, QStringLiteral("反馈"));
    check(window_->DDFrm_Main->CloseButton(), QAccessible::PushButton, QStringLiteral("关闭"));
    check(window_->DDFrm_Main->MinButton(), QAccessible::PushButton, QStringLiteral("最小化"));
    check(window_->DDBtn_LocalWP, QAccessible::PushButton, QStringLiteral("本地壁纸"));
    check(window_->DDBtn_CNew, QAccessible::PageTab, QStringLiteral("推荐"));
    check(window_->DDBtn_CColor, QAccessible::PageTab, QStringLiteral("颜色"));
    check(window_->DDEdt_Dl, QAccessible::EditableText, QStringLiteral("找壁纸"));
    check(window_->DDChk_AutoChange, QAccessible::CheckBox, QStringLiteral("自动更换壁纸"));

    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(window_->DDBtn_Tab_WP);
    EXPECT_TRUE(tab->state().checked);
    EXPECT_TRUE(tab->state().selected);
    QAccessibleInterface* oem = QAccessible::queryAccessibleInterface(window_->DDBtn_Tab_OEM);
    EXPECT_TRUE(oem->state().invisible);
    QAccessibleInterface* local = QAccessible::queryAccessibleInterface(window_->DDBtn_Tab_FavWP);
    EXPECT_TRUE(local->state().invisible); // its page is not on show

    // The press action of a tab works as a click: the local page opens and its
    // tab names carry the counts.
    tab = QAccessible::queryAccessibleInterface(window_->DDBtn_Tab_User);
    ASSERT_NE(tab->actionInterface(), nullptr);
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitShown(false, cidLocalAll, QString()));
    QSignalSpy counts(window_.get(), &TFrm_ZIR_List::localCountsShown);
    ASSERT_TRUE(counts.wait(10000));
    EXPECT_FALSE(local->state().invisible);
    EXPECT_EQ(local->text(QAccessible::Name), QStringLiteral("收藏(0)"));
    window_->DDBtn_Tab_WP->PerformClick();

    // The colour swatches by their names; pressing one starts its list.
    test::Enter(window_->DDBtn_CColor);
    QAccessibleInterface* swatches = QAccessible::queryAccessibleInterface(colors_->DDLV);
    ASSERT_EQ(swatches->role(), QAccessible::List);
    ASSERT_EQ(swatches->childCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(swatches->child(i)->role(), QAccessible::ListItem);
        EXPECT_EQ(swatches->child(i)->text(QAccessible::Name), ColorName(i));
    }
    swatches->child(7)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitShown(true, cidColour, QStringLiteral("7")));

    // The tag menu's items, with the one on show checked.
    test::Enter(window_->CategoryButtons().front());
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window_->DDPM_C);
    ASSERT_EQ(menu->role(), QAccessible::PopupMenu);
    ASSERT_EQ(menu->childCount(), 2);
    EXPECT_EQ(menu->child(1)->role(), QAccessible::MenuItem);
    EXPECT_EQ(menu->child(1)->text(QAccessible::Name), QStringLiteral("湖泊"));
    menu->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitShown(true, 100, QStringLiteral("湖泊")));
    test::Enter(window_->CategoryButtons().front());
    EXPECT_TRUE(menu->child(1)->state().checked);
    EXPECT_FALSE(menu->child(0)->state().checked);
}

TEST_F(CategoryBarTest, KeyboardAloneReachesACategory) {
    OpenWithCategories({{QStringLiteral("风景"), QString()},
                        {QStringLiteral("海洋"), QStringLiteral("海浪,落日")}});
    window_->DDBtn_CNew->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->DDBtn_CNew->hasFocus(); }));
    // Tab moves along the bar; Enter clicks the button in focus.
    Key(window_->DDBtn_CNew, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->CategoryButtons()[0]->hasFocus(); }));
    Key(window_->CategoryButtons()[0], Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->CategoryButtons()[1]->hasFocus(); }));
    Key(window_->CategoryButtons()[1], Qt::Key_Return);
    ASSERT_TRUE(WaitShown(true, 101, QString()));
    // Down opens the tag menu of the button in focus, Down moves on, Return
    // takes the tag; Escape closes a menu.
    Key(window_->CategoryButtons()[1], Qt::Key_Down);
    ASSERT_TRUE(window_->DDPM_C->IsShowing());
    Key(window_->CategoryButtons()[1], Qt::Key_Down);
    Key(window_->CategoryButtons()[1], Qt::Key_Return);
    ASSERT_TRUE(WaitShown(true, 101, QStringLiteral("落日")));
    Key(window_->CategoryButtons()[1], Qt::Key_Down);
    ASSERT_TRUE(window_->DDPM_C->IsShowing());
    Key(window_->CategoryButtons()[1], Qt::Key_Escape);
    EXPECT_FALSE(window_->DDPM_C->IsShowing());
    // Return on "颜色" opens the swatches, arrows choose, Return takes one.
    window_->DDBtn_CColor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->DDBtn_CColor->hasFocus(); }));
    Key(window_->DDBtn_CColor, Qt::Key_Return);
    ASSERT_TRUE(colors_->isVisible());
    Key(window_->DDBtn_CColor, Qt::Key_Right);
    Key(window_->DDBtn_CColor, Qt::Key_Down);
    Key(window_->DDBtn_CColor, Qt::Key_Return);
    EXPECT_FALSE(colors_->isVisible());
    ASSERT_TRUE(WaitShown(true, cidColour, QStringLiteral("5")));
}

TEST_F(CategoryBarTest, WheelOnTheViewerPageMovesOneWallpaperPerNotch) {
    OpenWithCategories({});
    std::vector<int> steps;
    window_->ViewerChange = [&](int step) { steps.push_back(step); };
    // The wheel reaches the window from the page, which does not take it.
    window_->DDBk_Main->SetActivePageIndex(1);
    test::Wheel(window_.get(), {300, 300}, 120);
    test::Wheel(window_.get(), {300, 300}, -120);
    EXPECT_EQ(steps, (std::vector<int>{-1, 1}));
    window_->DDBk_Main->SetActivePageIndex(0);
    test::Wheel(window_.get(), {300, 300}, -120);
    EXPECT_EQ(steps.size(), 2U);
}

TEST(ListStartTest, SkipTestsHoldOnlyForAListLoadedWithoutError) {
    struct Case {
        TShownList shown;
        TListStart start;
        bool skipped;
    };
    const Case cases[] = {
        {{cidRecommend, {}, true}, RecommendStart(), true},
        {{cidRecommend, {}, false}, RecommendStart(), false}, // failed: try again
        {{7, {}, true}, CategoryStart(7, QStringLiteral("风景")), true},
        {{7, QStringLiteral("山"), true}, CategoryStart(7, QStringLiteral("风景")), false},
        {{7, {}, true}, CategoryStart(7, QStringLiteral("风景"), QStringLiteral("山")), false},
        {{cidColour, QStringLiteral("3"), true}, ColourStart(QStringLiteral("3")), true},
        {{cidSearch, QStringLiteral("a"), true}, SearchStart(QStringLiteral("a")), true},
        {{cidRecommend, {}, false}, SearchStart(QString()), true}, // empty search
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkipListStart(c.shown, c.start), c.skipped)
            << c.start.cid << " " << c.start.tags.toStdString();
    }
    EXPECT_EQ(CategoryStart(1, QStringLiteral("卡通头像")).avatar, true);
    EXPECT_EQ(CategoryStart(1, QStringLiteral("风景")).avatar, false);
    EXPECT_FALSE(SearchStart(QStringLiteral("x")).avatar.has_value());
    EXPECT_EQ(CategoryCaption(QStringLiteral("😀😁😂😃")), QStringLiteral("😀😁"));
}

} // namespace
} // namespace zarvelo
