// Memory of the thumbnail list after 20 pages: the resident memory a fresh
// process grows by while a list box of the viewer's size loads 20 pages of
// thumbnails, one page after the other, from the reference catalogue server
// (a process of its own) on loopback, with a server of the bench's own in front that sends the
// thumbnails as they are ("normal"), as PNGs of 600 x 340 ("oversized",
// within the bound, read at cell size) or as PNGs of 5600 x 5600 ("huge",
// some 100 KB each that would decode to 120 MB; over the bound, so they
// count as failed pictures). The pixels of the cells shown, 20 pages of two
// big and eight small cells, are about 31 MB.
//
//   thumbmemory_bench                 (runs each kind in a child process)
//   thumbmemory_bench --kind KIND     (one run in this process)

#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"
#include "ui/listbox/wpprevlistbox.h"
#include "ui/skin/dduiscrollbar.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <set>

namespace zarvelo {
namespace {

constexpr int kPages = 20;

int RunKind(const QString& kind) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    InitProgramPaths();
    InitDataPaths();
    QDir().mkpath(DataDir());
    SetCachePaths(dir.filePath(QStringLiteral("cache/")));
    // The reference server runs as a process of its own: its drawing of
    // pictures must not count in the memory measured here.
    QProcess srv;
    const QString address = test::StartServerProgram(
        srv, QStringLiteral(ZV_CATALOGUE_SERVER),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
         dir.filePath(QStringLiteral("server")), QStringLiteral("--count"), QStringLiteral("600")});
    if (address.isEmpty()) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }
    test::HttpTestServer front(32);
    const char* thumbnails = R"(/wallpapers/(205_115|422_242)_100/.*)";
    if (kind == QLatin1String("oversized")) {
        front.Serve(thumbnails, test::SolidPng(600, 340), "image/png");
    } else if (kind == QLatin1String("huge")) {
        front.Serve(thumbnails, test::SolidPng(5600, 5600), "image/png");
    }
    front.ForwardRest(QUrl(address).port());
    if (!platform::IniFile(ConfigFile())
             .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"),
                          front.url(QString()))) {
        return 1;
    }

    auto list = std::make_shared<TWP_List>();
    TWP_PrevListBox box;
    TDDUIScrollBarRes bar;
    bar.Load(QStringLiteral("ScrollBar_Back.png"), QStringLiteral("ScrollBar_Slider.png"));
    box.SetVerScrollRes(bar);
    box.SetWPList(list);
    box.resize(880, 506);
    box.SetItemHeight(506);
    std::set<int> loaded;
    QEventLoop loop;
    int waitingFor = 0;
    QObject::connect(&box, &TWP_PrevListBox::PageLoaded, &loop, [&](int index) {
        loaded.insert(index);
        if (loaded.count(waitingFor) > 0) {
            loop.quit();
        }
    });
    const qint64 before = test::ResidentKiB();
    box.InitList(cidRecommend, QString());
    loop.exec();
    int pages = 1;
    for (; pages < kPages && pages < box.PageCount(); ++pages) {
        waitingFor = pages;
        box.VerScroll()->ScrollTo(pages * 506);
        if (loaded.count(pages) == 0) {
            loop.exec();
        }
    }
    int shown = 0;
    for (int p = 0; p < pages; ++p) {
        const TWP_PrevPage* page = box.Pages(p);
        for (int i = 0; page != nullptr && i < page->Count(); ++i) {
            shown += page->Items(i)->IsLoaded() ? 1 : 0;
        }
    }
    const qint64 after = test::ResidentKiB();
    srv.kill();
    srv.waitForFinished();
    std::printf("%-10s %2d pages, %3d cells filled: resident %6.1f MB -> %6.1f MB, grew %6.1f MB\n",
                qPrintable(kind), pages, shown, double(before) / 1024, double(after) / 1024,
                double(after - before) / 1024);
    return 0;
}

} // namespace
} // namespace zarvelo

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--kind") {
        return zarvelo::RunKind(QString::fromLocal8Bit(argv[2]));
    }
    int rc = 0;
    for (const char* kind : {"normal", "oversized", "huge"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--kind"), QLatin1String(kind)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            rc = 1;
        }
    }
    return rc;
}
