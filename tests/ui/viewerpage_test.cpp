// The viewer page of the main window driven as a user would, on the offscreen
// platform, against the reference catalogue server on loopback: opening at a
// record, stepping (with the undo past the loaded records), the strip, the
// half-picture cursors, the button column, the keyboard, and a late picture
// that must not cover a newer wallpaper.

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tests/support/fakedrives.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewerservertest.h"
#include "ui/frminfohint.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/mainwindow/viewerpage.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cstdlib>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

// Stands in for the desktop's file manager, so saving shows nothing real.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

struct Shown {
    int index;
    int kind;
};

class ViewerPageTest : public test::ViewerServerTest {
protected:
    void TearDown() override {
        window_.reset();
        ViewerServerTest::TearDown();
    }
    // Opens the window and waits until the recommended list holds 30 records
    // (its first two pages and the prefetched third).
    void Open() {
        window_ = std::make_unique<TFrm_ZIR_List>();
        QObject::connect(window_->DDNotice, &TDDUINotice::noticeShown,
                         [this](const QString& text, bool) { notices_ << text; });
        window_->show();
        page_ = window_->ViewerPage();
        ASSERT_NE(page_, nullptr);
        page_->InfoPopup = [this](bool show, TDDUIButton&, const TWP_UnitPtr& record) {
            popups_.push_back({show, record});
        };
        QObject::connect(page_, &TViewerPage::pictureShown, [this](int index, int kind) {
            shown_.push_back({index, kind});
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return window_->PrevList().ListCID() == cidRecommend &&
                       window_->PrevList().Count() >= 30;
            },
            20000));
    }
    TWP_List& List() const { return window_->ActiveListBox->WPList(); }
    bool WaitPicture(int index, int kind = wfView880) {
        return QTest::qWaitFor(
            [&] {
                return std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) {
                    return s.index == index && s.kind == kind;
                });
            },
            20000);
    }
    bool WaitThumbs(int count) {
        return QTest::qWaitFor(
            [&] {
                int n = 0;
                for (const QImage& thumb : page_->ViewerThumbs) {
                    n += thumb.isNull() ? 0 : 1;
                }
                return n == count;
            },
            20000);
    }
    // Runs the jobs queued so far (and those they queue at once).
    static void RunQueuedJobs() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // The title: the list, the position, then the wallpaper's album or tags
    // and its size.
    QString Label(int index, const QString& list = QStringLiteral("推荐")) const {
        const TWP_UnitPtr r = List().Items(index);
        QString title = QStringLiteral("%1 %2/%3").arg(list).arg(index + 1).arg(List().total());
        if (!r->rtag.isEmpty()) {
            title += QStringLiteral(" · 专辑「%1」").arg(r->rtag);
        } else if (!r->tag.trimmed().isEmpty()) {
            title += QStringLiteral(" · ") + r->tag.trimmed();
        }
        EXPECT_GT(r->Width, 0);
        return title + QStringLiteral(" · %1 × %2").arg(r->Width).arg(r->Height);
    }
    static void Key(QWidget* w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    static QString Name(QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    }
    // A record of the loaded list with (or without) related links.
    int RecordWithLinks(bool links) const {
        for (int i = 0; i < List().Count(); ++i) {
            if (List().Items(i)->rdata.isEmpty() != links) {
                return i;
            }
        }
        return -1;
    }

    std::unique_ptr<TFrm_ZIR_List> window_;
    TViewerPage* page_ = nullptr;
    std::vector<Shown> shown_;
    std::vector<std::pair<bool, TWP_UnitPtr>> popups_;
    QStringList notices_;
};

TEST_F(ViewerPageTest, OpensAtTheRecordStepsAndUndoesAStepPastTheLoadedRecords) {
    StartServer();
    Open();
    const int total = List().total();
    ASSERT_GT(total, 40);
    ASSERT_EQ(List().Count(), 30);

    // Right from 29 with 30 records loaded (the step comes before the
    // page's first job has run): undone, and the job asks for the next
    // page; once it is there the step shows record 30 on the strip page 30.
    window_->OpenViewerPage(List().Items(29));
    test::Click(page_->DDBtn_Next_Thumb);
    EXPECT_EQ(page_->ViewerIndex, 29);
    EXPECT_EQ(page_->ViewerPageStart, 20);
    ASSERT_TRUE(WaitPicture(29));
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().Count() > 30; }, 20000));
    test::Click(page_->DDBtn_Next_Thumb);
    EXPECT_EQ(page_->ViewerIndex, 30);
    EXPECT_EQ(page_->ViewerPageStart, 30);
    ASSERT_TRUE(WaitPicture(30));
    EXPECT_EQ(page_->DDLbl_Viewer->Caption(), Label(30));
    EXPECT_EQ(page_->DDLV_Viewer->Selected(), page_->DDLV_Viewer->Items(0));

    // Record 23: strip page 20, slot 3, "<name> 24/total"; tabs hidden.
    window_->OpenViewerPage(List().Items(23));
    EXPECT_EQ(window_->DDBk_Main->ActivePage(), window_->DDPg_Viewer);
    EXPECT_EQ(page_->ViewerPageStart, 20);
    EXPECT_EQ(page_->ViewerIndex, 23);
    EXPECT_FALSE(window_->DDBtn_Tab_WP->isVisible());
    EXPECT_FALSE(window_->DDBtn_Tab_User->isVisible());
    EXPECT_EQ(window_->DDFrm_Main->Caption(), QStringLiteral("Zarvelo"));
    ASSERT_TRUE(WaitPicture(23));
    EXPECT_EQ(page_->DDLV_Viewer->Selected(), page_->DDLV_Viewer->Items(3));
    EXPECT_EQ(page_->DDLbl_Viewer->Caption(), Label(23));
    EXPECT_EQ(Name(page_->DDLbl_Viewer), Label(23));
    EXPECT_EQ(page_->ViewerPicture.width(), std::min(page_->ViewerBoxWidth, 880));

    // A strip click on slot 0 shows record 20; left from there: 19 on the
    // strip page of 10.
    ASSERT_TRUE(WaitThumbs(10));
    page_->DDLV_Viewer->ClickItem(page_->DDLV_Viewer->Items(0));
    ASSERT_TRUE(WaitPicture(20));
    test::Click(page_->DDBtn_Prev_Thumb);
    EXPECT_EQ(page_->ViewerIndex, 19);
    EXPECT_EQ(page_->ViewerPageStart, 10);
    ASSERT_TRUE(WaitPicture(19));
    EXPECT_EQ(page_->DDLV_Viewer->Selected(), page_->DDLV_Viewer->Items(9));
    EXPECT_EQ(page_->DDLbl_Viewer->Caption(), Label(19));

    // Left from record 0: nothing moves and nothing is shown again.
    window_->OpenViewerPage(List().Items(0));
    ASSERT_TRUE(WaitPicture(0));
    EXPECT_FALSE(page_->DDBtn_Prev_Thumb->isEnabled());
    EXPECT_TRUE(page_->DDBtn_Next_Thumb->isEnabled());
    shown_.clear();
    test::Click(page_->DDBtn_Prev_Thumb);
    RunQueuedJobs();
    EXPECT_EQ(page_->ViewerIndex, 0);
    EXPECT_EQ(page_->ViewerPageStart, 0);
    EXPECT_TRUE(shown_.empty());

    // The wheel: towards the user is the next wallpaper, away the previous.
    test::Wheel(window_.get(), QPoint(300, 300), -120);
    EXPECT_EQ(page_->ViewerIndex, 1);
    test::Wheel(window_.get(), QPoint(300, 300), 120);
    EXPECT_EQ(page_->ViewerIndex, 0);

    // Return: the list page, tabs and an empty caption again.
    test::Click(page_->DDBtn_Return);
    EXPECT_EQ(window_->DDBk_Main->ActivePage(), window_->DDPg_WPList);
    EXPECT_TRUE(window_->DDBtn_Tab_WP->isVisible());
    EXPECT_TRUE(window_->DDBtn_Tab_User->isVisible());
    EXPECT_FALSE(window_->DDBtn_Tab_OEM->isVisible());
    EXPECT_EQ(window_->DDFrm_Main->Caption(), QString());
    ASSERT_FALSE(popups_.empty());
    EXPECT_FALSE(popups_.back().first);
}

TEST_F(ViewerPageTest, LocalListEndsAndEmptyStripSlots) {
    StartServer();
    Open();
    // Ten favourites: a local list of exactly one strip page.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(List().Items(i)->SetIsFav(true));
    }
    test::Click(window_->DDBtn_Tab_User);
    test::Click(window_->DDBtn_Tab_FavWP);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window_->ActiveListBox == window_->wpLocalLst &&
                   List().ListCID() == cidFavourites && List().Count() == 10;
        },
        20000));
    window_->OpenViewerPage(List().Items(9));
    ASSERT_TRUE(WaitPicture(9));
    EXPECT_EQ(page_->DDLbl_Viewer->Caption(), Label(9, QStringLiteral("我的壁纸 - 收藏")));
    EXPECT_FALSE(page_->DDBtn_Next_Thumb->isEnabled());
    EXPECT_TRUE(page_->DDBtn_Prev_Thumb->isEnabled());
    // Right from the last slot with nothing beyond the total: nothing.
    shown_.clear();
    Key(window_->DDPg_Viewer, Qt::Key_Right);
    RunQueuedJobs();
    EXPECT_EQ(page_->ViewerIndex, 9);
    EXPECT_EQ(page_->ViewerPageStart, 0);
    EXPECT_TRUE(shown_.empty());

    // Twelve: the second strip page has two pictures; an empty slot cannot
    // be chosen.
    test::Click(page_->DDBtn_Return);
    ASSERT_TRUE(window_->PrevList().Items(10)->SetIsFav(true));
    ASSERT_TRUE(window_->PrevList().Items(11)->SetIsFav(true));
    window_->wpLocalLst->RefreshList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().Count() == 12; }, 20000));
    window_->OpenViewerPage(List().Items(11));
    ASSERT_TRUE(WaitPicture(11));
    ASSERT_TRUE(WaitThumbs(2));
    EXPECT_EQ(page_->DDLV_Viewer->Selected(), page_->DDLV_Viewer->Items(1));
    // The last strip holds the two wallpapers there are, centred; "›" is
    // off at the last one.
    EXPECT_EQ(page_->DDLV_Viewer->Count(), 2);
    const QRect stripRect = page_->DDLV_Viewer->geometry();
    EXPECT_LE(std::abs(stripRect.left() - (page_->DDPnl_Viewer->width() - stripRect.right() - 1)),
              1);
    EXPECT_FALSE(page_->DDBtn_Next_Thumb->isEnabled());
    page_->DDLV_Viewer->ClickItem(page_->DDLV_Viewer->Items(0));
    ASSERT_TRUE(WaitPicture(10));
    EXPECT_TRUE(page_->DDBtn_Next_Thumb->isEnabled());
    page_->DDLV_Viewer->ClickItem(page_->DDLV_Viewer->Items(1));
    ASSERT_TRUE(WaitPicture(11));
    EXPECT_EQ(page_->ViewerIndex, 11);
    // A step past the last record is undone.
    Key(window_->DDPg_Viewer, Qt::Key_PageDown);
    EXPECT_EQ(page_->ViewerIndex, 11);
    // The strip slots carry the wallpapers' names and the selected state.
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(page_->DDLV_Viewer);
    ASSERT_GE(strip->childCount(), 2);
    QAccessibleInterface* slot = strip->child(1);
    EXPECT_TRUE(slot->state().selected);
    EXPECT_FALSE(slot->text(QAccessible::Name).trimmed().isEmpty());
    // Keyboard: Left steps back, Escape returns.
    Key(window_->DDPg_Viewer, Qt::Key_Left);
    EXPECT_EQ(page_->ViewerIndex, 10);
    Key(window_->DDPg_Viewer, Qt::Key_Escape);
    EXPECT_EQ(window_->DDBk_Main->ActivePage(), window_->DDPg_WPList);
}

// The page acts on the wallpaper it shows while its list reloads under it:
// un-favouring on "收藏" keeps the page on that wallpaper (its buttons act on
// it, the next step goes on from its place), a record that moved is followed,
// an empty list is left.
TEST_F(ViewerPageTest, ActsOnTheRecordOnShowWhenTheListChanges) {
    StartServer();
    Open();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(window_->PrevList().Items(i)->SetIsFav(true));
    }
    QSignalSpy shownLists(window_.get(), &TFrm_ZIR_List::listShown);
    const auto waitFavourites = [&](int count) {
        return QTest::qWaitFor(
            [&] {
                return window_->LocalList().ListCID() == cidFavourites &&
                       window_->LocalList().Count() == count && !shownLists.isEmpty() &&
                       !shownLists.last().at(0).toBool();
            },
            20000);
    };
    test::Click(window_->DDBtn_Tab_User);
    test::Click(window_->DDBtn_Tab_FavWP);
    ASSERT_TRUE(waitFavourites(3));
    const QString a = WallpaperKey(*List().Items(0));
    const QString b = WallpaperKey(*List().Items(1));
    const QString c = WallpaperKey(*List().Items(2));
    window_->OpenViewerPage(List().Items(1));
    ASSERT_TRUE(WaitPicture(1));
    const TWP_UnitPtr shownB = page_->RecordOnShow();
    ASSERT_EQ(WallpaperKey(*shownB), b);

    // Un-favoured: the suite's answer reloads "收藏" without it.
    test::Click(page_->DDBtn_Fav);
    shownLists.clear();
    window_->FavouriteChanged(shownB->id);
    ASSERT_TRUE(waitFavourites(2));
    EXPECT_EQ(window_->DDBk_Main->ActivePage(), window_->DDPg_Viewer);
    EXPECT_EQ(WallpaperKey(*page_->RecordOnShow()), b);
    QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    test::Click(page_->DDBtn_SetWP);
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(changed.at(0).at(0).toString(), b);
    // It can be taken back at once.
    test::Click(page_->DDBtn_Fav);
    EXPECT_TRUE(shownB->IsFav());
    test::Click(page_->DDBtn_Fav);
    // Next: the wallpaper after it, now in its place.
    page_->DDBtn_NextClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WallpaperKey(*page_->RecordOnShow()) == c; }, 20000));
    EXPECT_EQ(page_->ViewerIndex, 1);

    // The record on show moves: the page follows it.
    const TWP_UnitPtr recordA = List().Items(0);
    ASSERT_EQ(WallpaperKey(*recordA), a);
    SetWPFavourite(*recordA, false);
    shownLists.clear();
    window_->FavouriteChanged(recordA->id);
    ASSERT_TRUE(waitFavourites(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page_->ViewerIndex == 0; }, 20000));
    EXPECT_EQ(WallpaperKey(*page_->RecordOnShow()), c);

    // The last one goes: the page returns to the (empty) list.
    test::Click(page_->DDBtn_Fav);
    shownLists.clear();
    window_->FavouriteChanged(page_->RecordOnShow()->id);
    ASSERT_TRUE(waitFavourites(0));
    EXPECT_EQ(window_->DDBk_Main->ActivePage(), window_->DDPg_WPList);
}

TEST_F(ViewerPageTest, ButtonColumnCursorsAndClicks) {
    StartServer();
    Open();
    FakeFileManager files;
    auto bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &files,
                                   QDBusConnection::ExportAllSlots));

    // Links: the information pop-up opens by itself, the button is selected.
    const int linked = RecordWithLinks(true);
    ASSERT_GE(linked, 0);
    window_->OpenViewerPage(List().Items(linked));
    ASSERT_TRUE(WaitPicture(linked));
    EXPECT_TRUE(page_->DDBtn_Info->isVisible());
    EXPECT_TRUE(page_->DDBtn_Info->Selected());
    EXPECT_EQ(TViewerPage::BackTag(page_->DDBtn_Save), 2);
    EXPECT_EQ(TViewerPage::BackTag(page_->DDBtn_Info), 3);
    ASSERT_FALSE(popups_.empty());
    EXPECT_TRUE(popups_.back().first);
    EXPECT_EQ(popups_.back().second, List().Items(linked));
    // The info button toggles the pop-up.
    test::Click(page_->DDBtn_Info);
    EXPECT_FALSE(page_->DDBtn_Info->Selected());
    EXPECT_FALSE(popups_.back().first);
    test::Click(page_->DDBtn_Info);
    EXPECT_TRUE(popups_.back().first);

    // None: the info button and the pop-up hide, save takes the bottom.
    const int plain = RecordWithLinks(false);
    ASSERT_GE(plain, 0);
    window_->OpenViewerPage(List().Items(plain));
    ASSERT_TRUE(WaitPicture(plain));
    EXPECT_FALSE(page_->DDBtn_Info->isVisible());
    EXPECT_EQ(TViewerPage::BackTag(page_->DDBtn_Save), 3);
    EXPECT_FALSE(popups_.back().first);

    // Half-picture cursors and clicks (window client coordinates).
    const QRect r = page_->Viewer_ImgRect;
    ASSERT_FALSE(r.isEmpty());
    QWidget* panel = page_->DDPnl_Viewer;
    const auto local = [&](QPoint p) { return panel->mapFrom(window_.get(), p); };
    test::Move(panel, local(QPoint(r.left() + 5, r.center().y())));
    EXPECT_EQ(page_->Viewer_ImgIdx, -1);
    EXPECT_EQ(panel->cursor().shape(), page_->Cursor99.shape());
    test::Move(panel, local(QPoint(r.right() - 5, r.center().y())));
    EXPECT_EQ(page_->Viewer_ImgIdx, 1);
    test::Click(panel, local(QPoint(r.right() - 5, r.center().y())));
    EXPECT_EQ(page_->ViewerIndex, plain + 1);
    test::Move(panel, local(QPoint(r.left() + 5, r.center().y())));
    test::Click(panel, local(QPoint(r.left() + 5, r.center().y())));
    EXPECT_EQ(page_->ViewerIndex, plain);
    test::Move(panel, local(QPoint(r.left() - 5, r.top() - 5)));
    EXPECT_EQ(page_->Viewer_ImgIdx, 0);
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(WaitPicture(plain));

    // Favourite: written, then named by its state.
    const TWP_UnitPtr record = List().Items(plain);
    EXPECT_EQ(Name(page_->DDBtn_Fav), QStringLiteral("收藏壁纸"));
    test::Click(page_->DDBtn_Fav);
    EXPECT_TRUE(record->IsFav());
    EXPECT_TRUE(record->ReadIniExist(FavFile()));
    EXPECT_EQ(TViewerPage::GraphTag(page_->DDBtn_Fav), 2);
    EXPECT_EQ(Name(page_->DDBtn_Fav), QStringLiteral("取消收藏"));
    test::Click(page_->DDBtn_Fav);
    EXPECT_FALSE(record->ReadIniExist(FavFile()));
    EXPECT_EQ(Name(page_->DDBtn_Fav), QStringLiteral("收藏壁纸"));

    EXPECT_EQ(notices_.mid(notices_.size() - 2),
              (QStringList{QStringLiteral("已收藏这张壁纸"), QStringLiteral("已取消收藏")}));

    // Save: the wallpaper lands in the user's pictures folder (as the user's
    // folder list names it), made when missing, and is shown there; the
    // notice says where.
    ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    const QString folder = QDir::homePath() + QStringLiteral("/Bilder/Zarvelo/");
    ASSERT_FALSE(QFileInfo::exists(folder));
    QSignalSpy saved(WallpaperEvents::instance(), &WallpaperEvents::saveFinished);
    test::Click(page_->DDBtn_Save);
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_TRUE(saved.at(0).at(1).toBool());
    const QString file = saved.at(0).at(0).toString();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QString::number(record->id) + '.'));
    EXPECT_EQ(QFileInfo(file).absolutePath() + '/', folder);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(notices_.last(), QStringLiteral("壁纸已保存到 ") + file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.shown.isEmpty(); }, 10000));
    EXPECT_EQ(files.shown.last(), QUrl::fromLocalFile(file).toString());
    // A folder that cannot be made: the notice names it.
    ASSERT_TRUE(QFile::remove(dirs.fileName()));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"/proc/none\"\n");
    dirs.close();
    test::Click(page_->DDBtn_Save);
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_FALSE(saved.last().at(1).toBool());
    EXPECT_EQ(notices_.last(),
              QStringLiteral(
                  "壁纸保存失败：无法写入文件夹 /proc/none/Zarvelo，请检查磁盘空间和文件夹权限。"));

    // Accessible names of the page's controls.
    EXPECT_EQ(Name(page_->DDBtn_Return), QStringLiteral("返回"));
    EXPECT_EQ(Name(page_->DDBtn_SetWP), QStringLiteral("设为壁纸"));
    EXPECT_EQ(Name(page_->DDBtn_Save), QStringLiteral("保存壁纸"));
    EXPECT_EQ(Name(page_->DDBtn_Info), QStringLiteral("壁纸的故事"));
    EXPECT_EQ(Name(page_->DDBtn_Prev_Thumb), QStringLiteral("上一张"));
    EXPECT_EQ(Name(page_->DDBtn_Next_Thumb), QStringLiteral("下一张"));
    EXPECT_FALSE(page_->DDBtn_Prev->isVisible());
    EXPECT_FALSE(page_->DDBtn_Next->isVisible());

    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
}

// Picture addresses of the first records of the recommended list, from a
// server run made only to read them (the demo catalogue follows its seed).
QStringList RecommendedPictureNames(const QString& dataDir) {
    server::ServerOptions o;
    o.dataDir = dataDir;
    o.count = 120;
    auto server = test::StartServer(o);
    QStringList names;
    if (server == nullptr) {
        return names;
    }
    const test::Reply reply =
        test::Fetch(server->port(), "/api/wallpaper?recommend=1&start=0&count=10");
    const nlohmann::json doc = reply.json();
    if (doc.contains("list") && doc["list"].is_array()) {
        for (const auto& item : doc["list"]) {
            const QString url = QString::fromStdString(item.value("url", std::string()));
            // "…/__85/<name>" for a wallpaper, "…/422_242_100/<name>" for an
            // album's cover.
            names << url.section(QLatin1Char('/'), -1);
        }
    }
    return names;
}

// The real information pop-up, switched as the program wires it: it opens
// with a wallpaper that has links and goes when the window starts to move.
TEST_F(ViewerPageTest, InformationPopupHidesWhenTheWindowMoves) {
    StartServer();
    Open();
    QPointer<TFrm_ZIR_InfoHint> hint = new TFrm_ZIR_InfoHint(window_.get());
    page_->InfoPopup = [this, hint](bool show, TDDUIButton& info, const TWP_UnitPtr& record) {
        ShowInfoPopup(show, info, hint, record, window_.get());
    };
    const int linked = RecordWithLinks(true);
    ASSERT_GE(linked, 0);
    window_->OpenViewerPage(List().Items(linked));
    ASSERT_TRUE(WaitPicture(linked));
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->WP(), List().Items(linked));
    EXPECT_TRUE(page_->DDBtn_Info->Selected());

    const QPoint from = window_->pos();
    window_->move(from + QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->pos() != from; }, 5000));
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(page_->DDBtn_Info->Selected());
    // Opened again by its button, it stays while the window stands still.
    test::Click(page_->DDBtn_Info);
    EXPECT_TRUE(hint->isVisible());
    RunQueuedJobs();
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(ViewerPageTest, ALatePictureNeverCoversTheNewerWallpaper) {
    const QString data = home_.root() + QStringLiteral("server");
    const QStringList names = RecommendedPictureNames(data);
    ASSERT_GE(names.size(), 3);
    // The viewer picture of record 1 comes late.
    server::ServerOptions o;
    o.dataDir = data;
    o.slowMs = 1500;
    o.faults.push_back(
        {server::FaultRule::Kind::Slow, "/wallpapers/880_510_70/" + names[1].toStdString()});
    StartServer(o);
    Open();
    ASSERT_EQ(GetUrlTail(*List().Items(1)), names[1]);
    page_->SetPrefetch(false);
    window_->OpenViewerPage(List().Items(0));
    ASSERT_TRUE(WaitPicture(0));

    // Two quick steps right: record 1's picture is still on its way when
    // record 2 is shown.
    QSignalSpy fetched(&page_->Pictures(), &TViewerPictures::fetched);
    test::Click(page_->DDBtn_Next_Thumb);
    RunQueuedJobs();
    test::Click(page_->DDBtn_Next_Thumb);
    ASSERT_TRUE(WaitPicture(2));
    const QImage second = page_->ViewerPicture;
    // Wait for the slow picture of record 1 itself to arrive.
    const QString slowKey = WallpaperKey(*List().Items(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& f : fetched) {
                if (f.at(0).toString().startsWith(slowKey + '|') && f.at(1).toInt() == wfView880) {
                    return true;
                }
            }
            return false;
        },
        20000));
    RunQueuedJobs();
    EXPECT_EQ(page_->ViewerIndex, 2);
    EXPECT_EQ(page_->ViewerPicture, second);
    EXPECT_TRUE(std::none_of(shown_.begin(), shown_.end(),
                             [](const Shown& s) { return s.index == 1 && s.kind == wfView880; }));
    EXPECT_EQ(page_->DDLbl_Viewer->Caption(), Label(2));
}

TEST_F(ViewerPageTest, PrefetchedNeighbourShowsItsPictureAtOnce) {
    StartServer();
    Open();
    window_->OpenViewerPage(List().Items(4));
    ASSERT_TRUE(WaitPicture(4));
    const QSize box(page_->ViewerBoxWidth, page_->ViewerBoxHeight);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !page_->Pictures().Cached(*List().Items(5), wfView880, box).isNull() &&
                   !page_->Pictures().Cached(*List().Items(3), wfView880, box).isNull();
        },
        20000));
    shown_.clear();
    Key(window_->DDPg_Viewer, Qt::Key_Right);
    RunQueuedJobs();
    // The job that shows record 5 found its viewer picture ready: no
    // thumbnail first, nothing waited for.
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.front().index, 5);
    EXPECT_EQ(shown_.front().kind, wfView880);
}

} // namespace
} // namespace zarvelo

#include "viewerpage_test.moc"
