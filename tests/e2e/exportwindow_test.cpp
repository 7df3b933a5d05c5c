// The real main window against a catalogue deployed as an operator would:
// the static export behind nginx over TLS with HTTP/2, keyword search sent on
// to a catalogue-server. The window shows the recommended list and its next
// page, a category, a keyword search, opens the viewer page and sets a
// wallpaper; every exchange went over HTTP/2 and found its answer.

#include "catalogue/wplist.h"
#include "net/http.h"
#include "platform/paths.h"
#include "tests/e2e/windowe2e.h"
#include "tests/tools/nginxsite.h"
#include "tests/ui/uievents.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/mainwindow/prevlistboxseam.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace zarvelo::test {
namespace {

class ExportWindowTest : public WindowE2ETest {
protected:
    void SetUp() override {
        WindowE2ETest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        site_ = NginxSite::Start({});
        ASSERT_NE(site_, nullptr);
        SetHttpCaFile(site_->caFile());
        UseServer(site_->baseUrl());
    }
    void TearDown() override {
        WindowE2ETest::TearDown();
        SetHttpCaFile(QString());
        site_.reset();
    }
    [[nodiscard]] TWP_PrevListBox* Box() const {
        return static_cast<TPrevListBoxSeam*>(window_->wpPrevLst)->Box();
    }
    // Waits until the window has shown that list, loaded.
    static bool WaitList(const QSignalSpy& shown, qint32 cid, const QString& tags) {
        return QTest::qWaitFor(
            [&] {
                return std::any_of(shown.begin(), shown.end(), [&](const QList<QVariant>& s) {
                    return s.at(1).toInt() == cid && s.at(2).toString() == tags && s.at(3).toBool();
                });
            },
            30000);
    }
    bool WaitPage(int index) {
        return QTest::qWaitFor(
            [&] {
                const TWP_PrevPage* page = Box()->Pages(index);
                return page != nullptr && !page->Locked() && page->Items(0)->IsLoaded();
            },
            30000);
    }
    static void Key(QWidget* w, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }

    std::unique_ptr<NginxSite> site_;
};

TEST_F(ExportWindowTest, BrowsesSearchesViewsAndSetsAWallpaper) {
    GuiGaps gaps;
    Open(&gaps);
    QSignalSpy shown(window_.get(), &TFrm_ZIR_List::listShown);
    ASSERT_GT(List().Count(), 0);
    ASSERT_TRUE(WaitPage(0));
    // The recommended list's second page, through the keyboard.
    ASSERT_GT(Box()->PageCount(), 1);
    Box()->setFocus();
    Key(Box(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitPage(1));

    // A category.
    QSignalSpy bar(window_.get(), &TFrm_ZIR_List::categoryBarBuilt);
    ASSERT_TRUE(window_->Categories() != nullptr || bar.wait(30000));
    const qint32 cid = window_->Categories()->Items(0)->id;
    Click(window_->CategoryButtons().front());
    ASSERT_TRUE(WaitList(shown, cid, QString()));
    ASSERT_TRUE(WaitPage(0));

    // Keyword search: answered by the catalogue-server behind nginx.
    QLineEdit* edit = window_->DDEdt_Dl->LineEdit();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    Key(edit, Qt::Key_unknown, QStringLiteral("山"));
    Key(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitList(shown, cidSearch, QStringLiteral("山")));
    ASSERT_GT(List().Count(), 0);
    ASSERT_TRUE(WaitPage(0));

    // The viewer page, then the wallpaper.
    const TWP_UnitPtr picked = PlainRecord();
    ASSERT_NE(picked, nullptr);
    OpenViewer(picked);
    ASSERT_TRUE(WaitPicture(picked->Index(), wfView880));
    QSignalSpy changed(WallpaperEvents::instance(), &WallpaperEvents::changeFinished);
    Click(page_->DDBtn_SetWP);
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(changed.at(0).at(1).value<ChangeResult>(), ChangeResult::Applied);
    EXPECT_TRUE(DesktopPicture().contains(QUrl::fromLocalFile(WallpaperFile()).toString()));
    EXPECT_EQ(CurWP(), WallpaperKey(*picked));
    EXPECT_LE(gaps.longestMs(), kNotFrozenMs);
    EXPECT_EQ(BrokenPictures(PicCacheDir()), QStringList());

    // Every exchange went over HTTP/2 and found its answer; the search was
    // among them.
    bool searched = false;
    for (const NginxSite::Request& r : site_->requests()) {
        EXPECT_EQ(r.protocol, "HTTP/2.0") << r.target;
        EXPECT_TRUE(r.status == 200 || r.status == 304) << r.status << " " << r.target;
        searched = searched || r.target.find("keywords=") != std::string::npos;
    }
    EXPECT_TRUE(searched);
}

} // namespace
} // namespace zarvelo::test
