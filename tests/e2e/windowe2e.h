#pragma once

// Base fixture of the end-to-end window tests: the real main window (the
// suite window of the viewer, on the session bus) on the offscreen platform,
// the reference catalogue server on loopback (with the faults a test asks
// for), the real desktop settings (GNOME through gsettings, keyfile back end)
// and a 1920 x 1080 screen; plus what those tests look at: the longest stall
// of the GUI thread, whether every cached file is whole, the picture the
// desktop shows, the log. A fake service window logs what it is sent.
//
// Thread contract: the test's main thread (the GUI thread).

#include "app/mainwindow.h"
#include "catalogue/wpunit.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/sanitizers.h"
#include "tests/ui/viewerservertest.h"
#include "tools/catalogue-server/catalogueserver.h"
#include "ui/mainwindow/viewerpage.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvelo::test {

// A repeating 16 ms timer on the GUI thread that keeps the longest gap
// between two of its ticks: a GUI thread that stops answering shows as a gap
// as long as the stop.
class GuiGaps {
public:
    GuiGaps();
    void start();
    // The longest gap since start, counting the time since the last tick.
    [[nodiscard]] qint64 longestMs() const;
    [[nodiscard]] int ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

// The most a tick may be late for the window to count as answering: a bound
// that proves "not frozen", not a speed goal. It lies well below the faults
// played (answers held for 1 s and more, a sibling hung for 3 s), so a GUI
// thread that waits on one of them fails, and well above what a shared,
// loaded machine's scheduling costs a ready thread. Sanitizer builds run
// several times slower.
#ifdef ZV_TEST_SANITIZED
inline constexpr qint64 kNotFrozenMs = 900;
#else
inline constexpr qint64 kNotFrozenMs = 500;
#endif

// Collects what is written to stderr (file descriptor 2) while it lives,
// through a pipe (so a file size limit does not stop it).
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Everything written so far.
    [[nodiscard]] std::string text() const;

private:
    int saved_ = -1;
    int readEnd_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string text_;
};

// Every file under folder (recursively) that is not a whole picture: it does
// not decode, or a JPEG or PNG lacks its end marker (a cut-off JPEG still
// decodes). Relative paths.
[[nodiscard]] QStringList BrokenPictures(const QString& folder);
// Every file in the web cache that is not whole: a JSON document (a file
// starting with '{' or '[') that does not parse.
[[nodiscard]] QStringList BrokenDocuments(const QString& folder);

class WindowE2ETest : public ViewerServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window and waits until the recommended list has been shown
    // (loaded or failed); gaps, when given, start once the window is built.
    void Open(GuiGaps* gaps = nullptr);
    [[nodiscard]] TWP_List& List() const;
    // The first record of the list on show without an album tag.
    [[nodiscard]] TWP_UnitPtr PlainRecord(int from = 0) const;
    // Opens the viewer page at the record.
    void OpenViewer(const TWP_UnitPtr& record);
    // Waits until the page showed this kind of picture of the record at index.
    bool WaitPicture(int index, int kind);
    [[nodiscard]] bool Shown(int index, int kind) const;
    // The picture URI the desktop's settings hold (runs gsettings: blocks).
    [[nodiscard]] static QString DesktopPicture();
    [[nodiscard]] static QString CurWP();
    // The log of the fake service window (every message it was sent).
    [[nodiscard]] QString ServiceLog() const { return home_.root() + QStringLiteral("srv.log"); }

    std::unique_ptr<FakeSuiteWindow> service_;
    std::unique_ptr<MainWindow> window_;
    TViewerPage* page_ = nullptr;
    std::vector<std::pair<int, int>> shown_; // (index, kind) as the page showed them
    int listsShown_ = 0;                     // catalogue lists shown (loaded or failed)
};

} // namespace zarvelo::test
