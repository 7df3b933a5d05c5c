// The background client of the Wayland compositors without a background of
// their own: the real swaybg against a headless sway, and wbg (which Debian
// does not package) through a stand-in that stays running as wbg does.

#include "headlesssway.h"
#include "platform/hyprlandbackground.h"
#include "platform/paths.h"
#include "platform/runtimedir.h"
#include "platform/swaybgbackground.h"
#include "standins.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace zarvelo::platform {
namespace {

using test::HeadlessSway;
using test::StandIns;
using test::TempHome;

// Whether pid is a live process (a zombie is not).
bool Alive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(") ") + 2, 1) != "Z";
}

// Field 22 of /proc/<pid>/stat: the start time in clock ticks after boot.
QString StartTime(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = stat.readAll();
    return QString::fromLatin1(text.mid(text.lastIndexOf(") ") + 2).split(' ').value(19));
}

// The program's two desktop copy names in a picture cache whose path holds
// quotes and a space (the paths reach the client as arguments, unquoted).
QStringList DesktopCopies(const TempHome& home, const char* ext) {
    SetCachePaths(home.cacheHome() + QStringLiteral("it's \"a\" cache/"));
    QDir().mkpath(PicCacheDir());
    QStringList copies;
    for (const char* name : {"wallpaper", "wallpaper-1"}) {
        const QString path = PicCacheDir() + QLatin1String(name) + QLatin1String(ext);
        EXPECT_TRUE(test::WriteFile(path, "P3 1 1 255 200 0 0\n"));
        copies << path;
    }
    return copies;
}

// Ends the client a backend recorded, at the end of a test.
void EndRecorded(const SwaybgBackground& backend) {
    if (const auto client = backend.RecordedClient()) {
        ::kill(static_cast<pid_t>(client->pid), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Alive(client->pid); }, 10000));
    }
}

// --- wbg through a stand-in --------------------------------------------------

// As wbg: shows the picture until it is ended; with $STATE/fail it cannot
// reach a compositor and ends at once.
const char* const kWbgStandIn = R"sh([ -f "$STATE/fail" ] && exit 1
[ $# -eq 1 ] && [ -f "$1" ] || exit 2
trap 'exit 0' TERM
while :; do sleep 0.1; done)sh";

class WbgTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools_.Add(QStringLiteral("wbg"), QString::fromUtf8(kWbgStandIn));
        // Only the stand-ins: swaybg of the system is not found.
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QFileInfo(QStandardPaths::findExecutable("wbg")).path().toUtf8());
        pictures_ = DesktopCopies(home_, ".jpg");
    }
    void TearDown() override { qputenv("PATH", oldPath_); }

    TempHome home_;
    StandIns tools_;
    QByteArray oldPath_;
    QStringList pictures_;
};

TEST_F(WbgTest, StartsWbgWhenSwaybgIsMissingAndReplacesOnlyItsOwnClient) {
    ASSERT_EQ(SwaybgBackground::ClientCommand({{QString(), pictures_[0], {}}}),
              (QStringList{"wbg", pictures_[0]}));
    SwaybgBackground backend;
    ASSERT_TRUE(backend.SetPicture(pictures_[0]));
    const auto first = backend.RecordedClient();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->program, QStringLiteral("wbg"));
    EXPECT_EQ(backend.CurrentPicture(), pictures_[0]);
    // A new session of its own: it outlives the viewer's session.
    EXPECT_NE(::getsid(static_cast<pid_t>(first->pid)), ::getsid(0));

    // The new client first, then the old one ends.
    ASSERT_TRUE(backend.SetPicture(pictures_[1]));
    const auto second = backend.RecordedClient();
    ASSERT_TRUE(second);
    EXPECT_NE(second->pid, first->pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Alive(first->pid); }, 10000));
    EXPECT_EQ(SwaybgBackground().CurrentPicture(), pictures_[1]);

    // A client that cannot reach the compositor ends at once: not success,
    // and the one shown stays.
    // (A long settle time: the failure shows as soon as the client ends,
    // however slowly a loaded machine starts it.)
    test::WriteFile(tools_.StateDir() + "/fail", "");
    EXPECT_FALSE(SwaybgBackground(QString(), 30000).SetPicture(pictures_[0]));
    EXPECT_TRUE(Alive(second->pid));
    EXPECT_EQ(backend.CurrentPicture(), pictures_[1]);
    EXPECT_EQ(tools_.Calls(),
              (QStringList{"wbg [" + pictures_[0] + "]", "wbg [" + pictures_[1] + "]",
                           "wbg [" + pictures_[0] + "]"}));
    EndRecorded(backend);
    EXPECT_TRUE(backend.CurrentPicture().isEmpty());
}

// A record names a process of the test's own that the viewer did not start
// as the client: it is neither believed nor signalled, and the new client
// starts all the same.
TEST_F(WbgTest, ARecordThatNamesAnotherProcessIsNotSignalled) {
    const QString thesis = home_.root() + "thesis.jpg"; // not the desktop copy
    ASSERT_TRUE(test::WriteFile(thesis, "picture"));
    struct Case {
        const char* name;
        QString program;   // run under the recorded pid
        QStringList args;  // its arguments
        QString picture;   // recorded picture
        const char* start; // recorded start: "own" (the process's), "none", or a number
    };
    const QString wbg = QStandardPaths::findExecutable("wbg");
    const Case cases[] = {
        {"another program", "/usr/bin/sleep", {"30"}, pictures_[0], "own"},
        {"a wbg showing another picture", wbg, {pictures_[1]}, pictures_[0], "own"},
        {"a wbg with the picture, no start time", wbg, {pictures_[0]}, pictures_[0], "none"},
        {"a wbg with the picture, started at another time",
         wbg,
         {pictures_[0]},
         pictures_[0],
         "12"},
        {"a wbg showing a picture that is no desktop copy", wbg, {thesis}, thesis, "own"},
    };
    // The runtime folder as the backend makes it (private), in the test's home.
    const QString record = RuntimeDir() + "background-client";
    ASSERT_TRUE(record.startsWith(home_.runtimeDir()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess other;
        other.start(c.program, c.args);
        ASSERT_TRUE(other.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !StartTime(other.processId()).isEmpty(); }));
        QJsonObject entry{{"pid", other.processId()}, {"program", "wbg"}, {"picture", c.picture}};
        if (QLatin1String(c.start) != QLatin1String("none")) {
            entry["start"] = QLatin1String(c.start) == QLatin1String("own")
                                 ? StartTime(other.processId())
                                 : QString::fromLatin1(c.start);
        }
        ASSERT_TRUE(test::WriteFile(record, QJsonDocument(entry).toJson()));
        SwaybgBackground backend;
        EXPECT_FALSE(backend.RecordedClient());
        EXPECT_TRUE(backend.CurrentPicture().isEmpty());
        ASSERT_TRUE(backend.SetPicture(pictures_[0]));
        // Ending the new client takes as long as ending the other would
        // have taken (the same stand-in), and the other's signal came first.
        EndRecorded(backend);
        EXPECT_TRUE(Alive(other.processId())) << "the process was ended";
        other.kill();
        other.waitForFinished();
    }
}

// Only the desktop copy is shown: another path is refused before any client
// starts.
TEST_F(WbgTest, OnlyTheDesktopCopyIsShown) {
    const QString other = home_.root() + "wallpaper.jpg";
    ASSERT_TRUE(test::WriteFile(other, "picture"));
    EXPECT_FALSE(SwaybgBackground().SetPicture(other));
    EXPECT_TRUE(tools_.Calls().isEmpty());
}

TEST_F(WbgTest, HyprlandWithoutHyprpaperUsesTheClient) {
    tools_.Add(QStringLiteral("hyprctl"), QStringLiteral("echo \"Couldn't connect\"; exit 3"));
    HyprlandBackground hyprland;
    ASSERT_TRUE(hyprland.SetPicture(pictures_[0]));
    EXPECT_EQ(hyprland.CurrentPicture(), pictures_[0]);
    EXPECT_EQ(tools_.Calls().first(), "hyprctl [hyprpaper] [preload] [" + pictures_[0] + "]");
    EXPECT_TRUE(tools_.Calls().contains("wbg [" + pictures_[0] + "]"));
    EndRecorded(SwaybgBackground());
}

// --- the real swaybg on a headless sway --------------------------------------

template <int Outputs> class SwaybgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("swaybg").isEmpty() || sway_.socket().isEmpty()) {
            GTEST_SKIP() << "needs sway and swaybg (scripts/install-deps.sh)";
        }
        oldDisplay_ = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", sway_.socket().toUtf8());
        pictures_ = DesktopCopies(home_, ".ppm");
    }
    void TearDown() override { qputenv("WAYLAND_DISPLAY", oldDisplay_); }

    TempHome home_;
    HeadlessSway sway_{Outputs};
    QByteArray oldDisplay_;
    QStringList pictures_;
};
using SwaybgTest = SwaybgFixture<1>;
using TwoOutputSwaybgTest = SwaybgFixture<2>;

TEST_F(SwaybgTest, KeepsOneSwaybgOnTheCompositorAndLeavesOthersAlone) {
    QProcess foreign; // a swaybg the viewer did not start
    foreign.start(QStringLiteral("swaybg"), {"-i", pictures_[1], "-m", "fill"});
    ASSERT_TRUE(foreign.waitForStarted());

    SwaybgBackground backend;
    ASSERT_TRUE(backend.SetPicture(pictures_[0]));
    const auto first = backend.RecordedClient();
    ASSERT_TRUE(first);
    EXPECT_EQ(test::ProcessArguments(first->pid),
              (QStringList{QStandardPaths::findExecutable("swaybg"), "-o", "*", "-i", pictures_[0],
                           "-m", "stretch"}));
    ASSERT_TRUE(backend.SetPicture(pictures_[1]));
    const auto second = backend.RecordedClient();
    ASSERT_TRUE(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Alive(first->pid); }, 10000));
    EXPECT_TRUE(Alive(second->pid));
    EXPECT_EQ(backend.CurrentPicture(), pictures_[1]);
    EXPECT_EQ(foreign.state(), QProcess::Running);

    // Without a compositor swaybg ends at once: not success, the shown one
    // stays.
    qputenv("WAYLAND_DISPLAY", QByteArray(home_.runtimeDir().toUtf8() + "no-such-display"));
    EXPECT_FALSE(SwaybgBackground(QString(), 30000).SetPicture(pictures_[0]));
    EXPECT_TRUE(Alive(second->pid));
    EXPECT_EQ(backend.CurrentPicture(), pictures_[1]);

    EndRecorded(backend);
    foreign.terminate();
    foreign.waitForFinished();
}

// Each output its own picture: one swaybg with an entry per output, which
// stays on the compositor; a path that is no screen copy is refused.
TEST_F(TwoOutputSwaybgTest, EachOutputGetsItsOwnPicture) {
    const QString second = PicCacheDir() + "wallpaper-m1.bmp";
    // The loader goes by the content, not the name.
    ASSERT_TRUE(test::WriteFile(second, "P3 1 1 255 0 0 200\n"));
    SwaybgBackground backend;
    EXPECT_EQ(backend.Layout(), MonitorLayout::PerMonitor);
    EXPECT_FALSE(backend.SetMonitorPictures(
        {{"HEADLESS-1", pictures_[0], {}}, {"HEADLESS-2", home_.root() + "other.bmp", {}}}));
    ASSERT_TRUE(
        backend.SetMonitorPictures({{"HEADLESS-1", pictures_[0], {}}, {"HEADLESS-2", second, {}}}));
    const auto client = backend.RecordedClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(test::ProcessArguments(client->pid),
              (QStringList{QStandardPaths::findExecutable("swaybg"), "-o", "*", "-i", pictures_[0],
                           "-m", "stretch", "-o", "HEADLESS-1", "-i", pictures_[0], "-m", "stretch",
                           "-o", "HEADLESS-2", "-i", second, "-m", "stretch"}));
    EXPECT_TRUE(Alive(client->pid));
    EXPECT_EQ(backend.CurrentPicture(), pictures_[0]);
    EndRecorded(backend);
}

} // namespace
} // namespace zarvelo::platform
