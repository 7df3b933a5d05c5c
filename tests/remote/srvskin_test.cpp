// The server skin download against the reference catalogue-server: naming,
// skipping, the document-time check, the first transport failure, and a
// hostile description.

#include "net/webcache.h"
#include "platform/paths.h"
#include "remote/srvskin.h"
#include "tests/remote/remotetestenv.h"
#include "tests/support/httptestserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

namespace zarvelo {
namespace {

class SrvSkinTest : public test::RemoteTest {
protected:
    // The description's address on the test server. Every pass in this suite reads it from there.
    [[nodiscard]] QString descriptionUrl() const { return url(QStringLiteral("/srvsetting.html")); }
    // The path is the skin folder string with the name and ".pg" appended directly. The folder
    // string therefore has to end with its own separator for these paths to match what the pass
    // writes, as "srv_skin/Good.pg" below shows.
    [[nodiscard]] static QString skinFile(const QString& name) {
        return ServerSkinDir() + name + QStringLiteral(".pg");
    }
    // Every file under the data folder, relative to it.
    [[nodiscard]] static QStringList dataFiles() {
        QStringList out;
        // Hidden files are listed too, so a stray dot-file written anywhere under the data folder
        // still shows up in the before/after comparison.
        QDirIterator it(DataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            out.append(QDir(DataDir()).relativeFilePath(it.next()));
        }
        // Sorted, so two snapshots compare equal whatever order the iterator visited the files in.
        out.sort();
        return out;
    }
};

TEST_F(SrvSkinTest, GeneratedDescriptionFillsTheSkinFolder) {
    const TSkinPass pass = DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    EXPECT_TRUE(pass.description);
    EXPECT_FALSE(pass.failed);
    // Six pictures come down, but only these four names are checked. The size of a missing file
    // reads as 0, so the check covers existence and non-emptiness at once.
    EXPECT_EQ(pass.downloaded, 6);
    for (const char* name : {"Btn_Pendant", "Logo_Pendant", "Btn_Clock", "Logo_Clock"}) {
        EXPECT_GT(QFileInfo(skinFile(QLatin1String(name))).size(), 0) << name;
    }
}

TEST_F(SrvSkinTest, NamesSkippingAndTheDocumentTime) {
    // Both pictures carry a document time an hour in the past, so after the first pass the local
    // copies are newer than the server's.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    ServeFile(QStringLiteral("/skin/one.png"), "one", old);
    ServeFile(QStringLiteral("/skin/two.png"), "two", old);
    // Section a has both filename and cid, and the file must be named by cid. Section b has only
    // filename, which then names the file. Section c has no skin_url and is passed over.
    ServeFile(QStringLiteral("/srvsetting.html"), ("[a]\nskin_url=" + url("/skin/one.png") +
                                                   "\nfilename=Other\ncid=Btn_Pendant\n"
                                                   "[b]\nskin_url=" +
                                                   url("/skin/two.png") +
                                                   "\nfilename=Logo_Pendant\n"
                                                   "[c]\ncid=NoAddress\nfilename=NoAddress\n")
                                                      .toUtf8());
    const TSkinPass first = DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    EXPECT_EQ(first.downloaded, 2);
    EXPECT_EQ(test::ReadFile(skinFile(QStringLiteral("Btn_Pendant"))), "one");
    EXPECT_EQ(test::ReadFile(skinFile(QStringLiteral("Logo_Pendant"))), "two");
    EXPECT_FALSE(QFileInfo::exists(skinFile(QStringLiteral("Other"))));
    EXPECT_FALSE(QFileInfo::exists(skinFile(QStringLiteral("NoAddress"))));
    // On the first pass there is no local copy to compare against, so the picture is fetched with
    // GET at once and no HEAD is sent.
    EXPECT_EQ(heads("/skin/one.png"), 0);

    // The local copies are newer than the server's documents: a HEAD each,
    // no download.
    const TSkinPass second = DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    EXPECT_EQ(second.downloaded, 0);
    EXPECT_EQ(heads("/skin/one.png"), 1);
    // Still one GET each, because the HEAD showed a document time older than the file, so no body
    // was asked for.
    EXPECT_EQ(gets("/skin/one.png"), 1);
    EXPECT_EQ(gets("/skin/two.png"), 1);

    // A newer server document is fetched again.
    ServeFile(QStringLiteral("/skin/two.png"), "two v2",
              QDateTime::currentDateTimeUtc().addSecs(3600));
    // Only two.png now has a time an hour ahead, so this pass fetches it again while one.png stays
    // at its single GET.
    DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    EXPECT_EQ(test::ReadFile(skinFile(QStringLiteral("Logo_Pendant"))), "two v2");
    EXPECT_EQ(gets("/skin/one.png"), 1);
}

TEST_F(SrvSkinTest, FirstTransportFailureStopsThePassAndDropsTheDescription) {
    ServeFile(QStringLiteral("/skin/one.png"), "one");
    // Section a points at a path the server does not serve, b at a loopback port that refuses the
    // connection, and c at a served picture placed after the failure.
    ServeFile(QStringLiteral("/srvsetting.html"),
              ("[a]\nskin_url=" + url("/skin/missing.png") + "\ncid=NotThere\n" +
               "[b]\nskin_url=http://127.0.0.1:1/refused.png\ncid=Refused\n" +
               "[c]\nskin_url=" + url("/skin/one.png") + "\ncid=After\n")
                  .toUtf8());
    const TSkinPass pass = DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    // The flag comes from the refused connection in b, not from the 404 in a.
    EXPECT_TRUE(pass.failed);
    // A 404 is no failure here, it only writes nothing.
    EXPECT_EQ(gets("/skin/missing.png"), 1);
    EXPECT_FALSE(QFileInfo::exists(skinFile(QStringLiteral("NotThere"))));
    // The pass stops at b, so c is never requested and After is never written.
    EXPECT_EQ(gets("/skin/one.png"), 0);
    EXPECT_FALSE(QFileInfo::exists(skinFile(QStringLiteral("After"))));
    // The cached copy of the description, stored in the web cache folder under the name
    // GetCacheName gives its address, is deleted on failure.
    EXPECT_FALSE(QFileInfo::exists(WebCacheDir() + GetCacheName(descriptionUrl())));

    // The next pass fetches the description anew.
    DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    // Two GETs in all, one per pass; the second pass found no cached copy left.
    EXPECT_EQ(gets("/srvsetting.html"), 2);
}

TEST_F(SrvSkinTest, NoDescriptionNoPass) {
    // Without a description the pass downloads nothing and does not even create the skin folder.
    const TSkinPass pass = DlSrvSkinPass(url(QStringLiteral("/no/such.html")), ServerSkinDir());
    EXPECT_FALSE(pass.description);
    EXPECT_FALSE(QFileInfo::exists(ServerSkinDir()));
}

TEST_F(SrvSkinTest, HostileDescriptionStaysInItsFolderAndWithinTheCaps) {
    // A body that announces 2 GB and streams until the client hangs up.
    test::HttpTestServer huge;
    // Counts the bytes the provider managed to write. It is checked at the end to show how far the
    // client read before hanging up.
    auto sent = std::make_shared<std::atomic<qint64>>(0);
    huge.Get("/huge.png", [sent](const httplib::Request&, httplib::Response& res) {
        // 2 << 30 bytes is 2 GiB, the length the response announces.
        constexpr std::size_t kAnnounced = std::size_t(2) << 30;
        res.set_content_provider(kAnnounced, "image/png",
                                 [sent](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     // Each call writes 64 KiB of filler. The provider never ends
                                     // by itself; it returns false only when the sink refuses a
                                     // write, once the client has closed.
                                     static const std::string chunk(64 * 1024, 'x');
                                     if (!sink.write(chunk.data(), chunk.size())) {
                                         return false;
                                     }
                                     *sent += qint64(chunk.size());
                                     return true;
                                 });
    });
    ServeFile(QStringLiteral("/skin/one.png"), "one");
    const QString one = url(QStringLiteral("/skin/one.png"));
    QString text;
    int bad = 0;
    // Six names that must not become files: a parent escape, the parent itself, a subfolder, one
    // with backslashes, one with a control character and an empty one. All point at the served
    // one.png.
    for (const char* name : {"../Escaped", "..", "sub/Name", "back\\\\slash", "ctl\x01name", ""}) {
        text += QStringLiteral("[bad%1]\nskin_url=%2\ncid=%3\n")
                    .arg(QString::number(bad++), one, QString::fromUtf8(name));
    }
    // The only acceptable section, seventh in description order.
    text += QStringLiteral("[good]\nskin_url=%1\ncid=Good\n").arg(one);
    // Ten thousand sections at addresses the server does not serve, pushing the description far
    // past kMaxSkinSections.
    for (int i = 0; i < 10000; ++i) {
        text += QStringLiteral("[s%1]\nskin_url=%2/skin/n%1.png\ncid=n%1\n")
                    .arg(i)
                    .arg(server_->baseUrl());
    }
    // The endless body sits last, beyond the section cap, so this pass must never request it.
    text += QStringLiteral("[last]\nskin_url=%1\ncid=Huge\n").arg(huge.url("/huge.png"));
    ServeFile(QStringLiteral("/srvsetting.html"), text.toUtf8());

    const QStringList before = dataFiles();
    // Returns the files that appeared under the data folder since the snapshot taken before the
    // passes.
    const auto added = [&before] {
        QStringList now = dataFiles();
        for (const QString& f : before) {
            now.removeAll(f);
        }
        return now;
    };
    const TSkinPass pass = DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    EXPECT_EQ(pass.downloaded, 1);
    // The sections are 6 bad, 1 good, 10000 numbered and 1 last. The first 7 fit under the cap, so
    // kMaxSkinSections - 7 numbered ones are tried. Skipped counts the bad names, the numbered
    // ones past the cap and the last. With a cap of 107: 100 tried, 6 + 9901 skipped.
    EXPECT_EQ(pass.skipped, 6 + (10000 + 1 - (kMaxSkinSections - 7)));
    // All six bad names share one.png's address, yet it is fetched once, for Good, so rejected
    // names never cause a request.
    EXPECT_EQ(gets("/skin/one.png"), 1);
    // Only the first sections are looked at.
    int listed = 0;
    for (int i = 0; i < 10000; ++i) {
        listed += gets("/skin/n" + std::to_string(i) + ".png");
    }
    // Each numbered section within the cap is requested once. Its 404 writes nothing and counts as
    // neither downloaded nor skipped.
    EXPECT_EQ(listed, kMaxSkinSections - 7);
    EXPECT_EQ(huge.count("/huge.png"), 0);
    // Only the cached description and Good.pg are new: nothing landed outside the skin folder and
    // no 404 left a file.
    EXPECT_EQ(added(),
              QStringList({QStringLiteral("internetcache/") + GetCacheName(descriptionUrl()),
                           QStringLiteral("srv_skin/Good.pg")}));

    // The huge body alone: the download stops at the picture cap, nothing is
    // written and the description is dropped.
    ServeFile(
        QStringLiteral("/srvsetting.html"),
        QStringLiteral("[last]\nskin_url=%1\ncid=Huge\n").arg(huge.url("/huge.png")).toUtf8());
    // Ages the cached description so this pass takes the new one from the server instead of its
    // cache.
    AgeCachedCopy(descriptionUrl(), 120);
    const TSkinPass big = DlSrvSkinPass(descriptionUrl(), ServerSkinDir());
    EXPECT_TRUE(big.failed);
    EXPECT_FALSE(QFileInfo::exists(skinFile(QStringLiteral("Huge"))));
    // qint64(80) << 20 is 80 MiB. That is what the server may have pushed before noticing the
    // hang-up, far below the 2 GiB it announced.
    EXPECT_LE(sent->load(), qint64(80) << 20);
    // Good.pg from the earlier pass stays, the description's cached copy is gone, and Huge was
    // never written.
    EXPECT_EQ(added(), QStringList({QStringLiteral("srv_skin/Good.pg")}));
}

// A description whose names change on every pass: the folder holds only
// what the latest one lists, up to its budget in description order.
TEST_F(SrvSkinTest, FilesNoLongerListedGoAndTheFolderKeepsItsBudget) {
    constexpr qint64 kBudget = 1024 * 1024;
    // Every section points at this same 100 KiB picture, so the budget reduces to a count of
    // files.
    ServeFile(QStringLiteral("/skin/a.png"), QByteArray(100 * 1024, 'a'));
    const auto skinFiles = [] {
        return QDir(ServerSkinDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    const auto pass = [&](int number, int files) {
        QString text;
        QStringList names;
        for (int i = 0; i < files; ++i) {
            // Each name holds the pass number and a two-digit index, e.g. P3_07. QDir::Name order
            // then equals description order, and files of different passes never share a name.
            const QString name =
                QStringLiteral("P%1_%2").arg(number).arg(i, 2, 10, QLatin1Char('0'));
            text += QStringLiteral("[s%1]\nskin_url=%2\ncid=%3\n")
                        .arg(i)
                        .arg(url(QStringLiteral("/skin/a.png")), name);
            names << name + QStringLiteral(".pg");
        }
        ServeFile(QStringLiteral("/srvsetting.html"), text.toUtf8());
        // From the second pass on, a cached description exists; ageing it makes the pass fetch the
        // changed one.
        if (number > 1) {
            AgeCachedCopy(descriptionUrl(), 120);
        }
        const TSkinPass result = DlSrvSkinPass(descriptionUrl(), ServerSkinDir(), kBudget);
        EXPECT_FALSE(result.failed);
        return std::make_pair(result, names);
    };
    const auto [first, firstNames] = pass(1, 5);
    EXPECT_EQ(skinFiles(), firstNames);
    // A file that no description lists; the next pass must remove it.
    ASSERT_TRUE(test::WriteFile(ServerSkinDir() + "stray", "x"));

    const auto [second, secondNames] = pass(2, 5);
    // Six removals: the five files of pass 1 plus the stray file.
    EXPECT_EQ(second.removed, 6);
    EXPECT_EQ(skinFiles(), secondNames);

    // Twenty files of 100 KiB: the first ten fit in 1 MiB, the rest are not kept.
    const auto [third, thirdNames] = pass(3, 20);
    // Ten files take 1,024,000 bytes, within the 1,048,576 budget; an eleventh would reach
    // 1,126,400. So sections 10 to 19 are not kept.
    EXPECT_EQ(skinFiles(), thirdNames.mid(0, 10));
    EXPECT_LE(test::FolderBytes(ServerSkinDir()), kBudget);
    // Up to eleven downloads: the ten kept, plus possibly one found too big for the budget only
    // once fetched.
    EXPECT_LE(third.downloaded, 11);
}

TEST(SkinFileName, OnlySingleFileNames) {
    // "x..y" fails as well, so any ".." inside the name is refused, not just a whole ".." part,
    // while a single dot as in "a.b" passes.
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "x..y", "tab\tname", "nl\nname"}) {
        EXPECT_FALSE(IsSkinFileName(QString::fromUtf8(bad))) << bad;
    }
    // Non-ASCII letters are accepted as file names.
    for (const char* good : {"Btn_Pendant", "Logo_Pendant", "a.b", "图标"}) {
        EXPECT_TRUE(IsSkinFileName(QString::fromUtf8(good))) << good;
    }
}

} // namespace
} // namespace zarvelo
