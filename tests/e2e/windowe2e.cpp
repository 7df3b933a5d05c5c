/*
 * Implements the end-to-end window fixture and its probes. GuiGaps measures GUI-thread stalls with
 * a repeating timer. StderrCapture redirects file descriptor 2 into a pipe that a reader thread
 * drains. BrokenPictures and BrokenDocuments walk a cache folder and list the finished files that
 * are not whole. SetUp puts cache paths, a fixed screen, the keyfile gsettings back end and a fake
 * service window on top of ViewerServerTest, and TearDown undoes them in reverse. Open must run
 * before List, PlainRecord, OpenViewer or the picture checks, because it creates window_ and page_
 * and connects the signals that feed listsShown_ and shown_.
 */
#include "tests/e2e/windowe2e.h"

#include "platform/gsettingsbackground.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/stagedfile.h"
#include "settings/settings.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/tools/servertestsupport.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/screen.h"
#include "wallpaper/wpfile.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <functional>

#include <poll.h>
#include <unistd.h>

namespace zarvelo::test {

GuiGaps::GuiGaps() {
    // Ticks come only while the GUI thread runs its event loop, so a thread that blocks shows as
    // one long gap between two ticks; a precise timer keeps ordinary gaps near 16 ms.
    timer_.setInterval(16);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.elapsed();
        // Example: ticks at 16, 32 and then 540 ms give a gap of 508 ms, which becomes longest_ if
        // nothing longer came before.
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    });
}

// Clock and counters restart together, so nothing measured before start() counts, and last_ = 0
// matches the restarted clock's origin.
void GuiGaps::start() {
    clock_.start();
    last_ = 0;
    longest_ = 0;
    ticks_ = 0;
    timer_.start();
}

qint64 GuiGaps::longestMs() const {
    // Counts the gap still open since the last tick, which no tick has recorded yet: last tick at
    // 100 ms and now 900 ms gives 800 even if longest_ is 20.
    return std::max(longest_, clock_.elapsed() - last_);
}

StderrCapture::StderrCapture() {
    int fds[2];
    // Without a pipe saved_ stays -1, nothing is captured, and the destructor returns at once on
    // that value.
    if (::pipe(fds) != 0) {
        return;
    }
    // Flushes stdio first so text buffered before the capture reaches the real stderr, not the
    // pipe.
    std::fflush(stderr);
    // The duplicate of the real stderr is restored in the destructor; the pipe's write end is then
    // closed here because descriptor 2 now holds it.
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    readEnd_ = fds[0];
    // Programs started meanwhile inherit the write end and may keep it open:
    // the reader stops when told, not at the end of the pipe.
    reader_ = std::thread([this] {
        char buffer[4096];
        for (;;) {
            pollfd p{readEnd_, POLLIN, 0};
            // The 20 ms timeout wakes the loop regularly, so it can see stop_ even when no data
            // comes.
            const int ready = ::poll(&p, 1, 20);
            if (ready > 0 && (p.revents & POLLIN) != 0) {
                const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
                if (n > 0) {
                    const std::lock_guard lock(mutex_);
                    // Appends under mutex_ because text() reads text_ from the test thread.
                    text_.append(buffer, std::size_t(n));
                    // Skipping the stop check after a read drains the pipe fully before the thread
                    // may end.
                    continue;
                }
            }
            // Ends once told to stop and a poll brought no data, or when poll reports an event
            // other than readable data, such as a hang-up.
            if (stop_.load() || (ready > 0 && (p.revents & POLLIN) == 0)) {
                return;
            }
        }
    });
}

// Descriptor 2 is restored before stop_ is set; dup2 closes this process's write end, so later
// output goes to the real stderr and the reader only drains what is left.
StderrCapture::~StderrCapture() {
    if (saved_ < 0) {
        return;
    }
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    stop_ = true;
    // Joined before readEnd_ is closed so the thread never polls a closed descriptor.
    reader_.join();
    ::close(readEnd_);
    // What was captured goes on to the real stderr as well.
    std::fputs(text_.c_str(), stderr);
}

std::string StderrCapture::text() const {
    // The flush pushes text buffered in this process into the pipe, but it may not be read yet, so
    // the result can lag the newest writes.
    std::fflush(stderr);
    const std::lock_guard lock(mutex_);
    return text_;
}

namespace {

// The files under folder (relative paths) whose bytes fail the check.
QStringList FilesFailing(const QString& folder, const std::function<bool(const QByteArray&)>& ok) {
    QStringList failing;
    // Hidden is included so dot-files in the cache are checked too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A transfer still writing (a prefetch): no cache entry until renamed.
        if (platform::IsStagedFileName(it.fileName())) {
            continue;
        }
        QFile file(path);
        // An unreadable file is checked as empty bytes: BrokenPictures then lists it,
        // BrokenDocuments does not.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!ok(bytes)) {
            failing << QDir(folder).relativeFilePath(path);
        }
    }
    return failing;
}

} // namespace

QStringList BrokenPictures(const QString& folder) {
    return FilesFailing(folder, [](const QByteArray& bytes) {
        const bool jpeg = bytes.startsWith("\xFF\xD8");
        const bool png = bytes.startsWith("\x89PNG");
        // A JPEG must also end in its end marker, since a cut-off JPEG can still decode, and a PNG
        // must end with its IEND chunk; other formats only have to decode.
        return !QImage::fromData(bytes).isNull() && (!jpeg || bytes.endsWith("\xFF\xD9")) &&
               (!png || bytes.endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8)));
    });
}

QStringList BrokenDocuments(const QString& folder) {
    return FilesFailing(folder, [](const QByteArray& bytes) {
        // Only the first non-blank byte decides whether a file is a JSON document, so cached
        // pictures pass this check untouched.
        const QByteArray head = bytes.trimmed().left(1);
        if (head != "{" && head != "[") {
            return true; // not a document
        }
        QJsonParseError error{};
        (void)QJsonDocument::fromJson(bytes, &error);
        // A document cut off half-way fails to parse: {"a": gives an error and is listed.
        return error.error == QJsonParseError::NoError;
    });
}

void WindowE2ETest::SetUp() {
    // The log is read from stderr (before the first line, which fixes it).
    qputenv("ZARVELO_LOG_STDERR", "1");
    ViewerServerTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    // The cache folders that the checks inspect lie inside the test's home.
    SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
    // A fixed screen size makes the wallpaper variant chosen for the screen the same on every
    // machine.
    SetScreenSizeOverride(QSize(1920, 1080));
    // The keyfile back end keeps settings in a file, not the session's store; the gsettings child
    // run by DesktopPicture inherits it, so both read the same values.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    SetDesktopBackgroundService(platform::MakeGnomeBackground());
    // The service's window, so that the window never starts the real
    // service (which would change wallpapers and settings on its own).
    service_ = std::make_unique<FakeSuiteWindow>(FakeSuiteWindow::Options{
        QStringLiteral("TFrm_ZIR_Srv"), QStringLiteral("Zarvelo"), ServiceLog(), QString()});
    ASSERT_TRUE(service_->start());
}

void WindowE2ETest::TearDown() {
    // The window goes first, while the fake service and the desktop service it may use still
    // exist; the base TearDown runs last.
    window_.reset();
    service_.reset();
    SetDesktopBackgroundService(nullptr);
    qunsetenv("GSETTINGS_BACKEND");
    SetScreenSizeOverride(QSize());
    ViewerServerTest::TearDown();
}

void WindowE2ETest::Open(GuiGaps* gaps) {
    window_ = std::make_unique<MainWindow>();
    ASSERT_TRUE(window_->registered());
    // Only catalogue lists are counted, so the wait below ends on the first catalogue list, loaded
    // or failed.
    QObject::connect(
        window_.get(), &TFrm_ZIR_List::listShown,
        [this](bool catalogue, qint32, const QString&, bool) { listsShown_ += catalogue ? 1 : 0; });
    window_->show();
    // Gaps start only after the window is built and shown, so building it never counts as a stall.
    if (gaps != nullptr) {
        gaps->start();
    }
    page_ = window_->ViewerPage();
    ASSERT_NE(page_, nullptr);
    // A no-op popup, so no info popup opens during the test.
    page_->InfoPopup = [](bool, TDDUIButton&, const TWP_UnitPtr&) {};
    // Keeps every picture the page shows, in order; Shown and WaitPicture search this record.
    QObject::connect(page_, &TViewerPage::pictureShown,
                     [this](int index, int kind) { shown_.emplace_back(index, kind); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsShown_ > 0; }, 30000));
}

TWP_List& WindowE2ETest::List() const {
    return window_->ActiveListBox->WPList();
}

TWP_UnitPtr WindowE2ETest::PlainRecord(int from) const {
    // Returns nullptr when no record without rtag lies at or after from, including when from is at
    // or past Count.
    for (int i = from; i < List().Count(); ++i) {
        if (List().Items(i)->rtag.isEmpty()) {
            return List().Items(i);
        }
    }
    return nullptr;
}

void WindowE2ETest::OpenViewer(const TWP_UnitPtr& record) {
    window_->OpenViewerPage(record);
}

bool WindowE2ETest::Shown(int index, int kind) const {
    return std::find(shown_.begin(), shown_.end(), std::make_pair(index, kind)) != shown_.end();
}

bool WindowE2ETest::WaitPicture(int index, int kind) {
    // qWaitFor runs the event loop while it waits, so pictureShown is still delivered; false after
    // 30 s.
    return QTest::qWaitFor([&] { return Shown(index, kind); }, 30000);
}

QString WindowE2ETest::DesktopPicture() {
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                     QStringLiteral("picture-uri")});
    // On a failed start or a timeout, a marker no real URI equals is returned, so comparisons with
    // it fail.
    if (!gsettings.waitForFinished()) {
        return QStringLiteral("(gsettings failed)");
    }
    // gsettings prints the value in quotes, so callers compare with contains or against an earlier
    // reading.
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

QString WindowE2ETest::CurWP() {
    // Empty when the Main section has no CurWP.
    return ReadIniValue(ConfigFile(), QStringLiteral("Main"), QStringLiteral("CurWP"), QString());
}

} // namespace zarvelo::test
