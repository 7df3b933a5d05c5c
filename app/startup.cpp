#include "app/startup.h"

#include "app/localcatalogue.h"
#include "app/mainwindow.h"
#include "app/popuplinks.h"
#include "app/quit.h"
#include "platform/debuglog.h"
#include "platform/namedmutex.h"
#include "platform/paths.h"
#include "remote/remotetasks.h"
#include "remote/serversettings.h"
#include "remote/startupreport.h"
#include "remote/toolbtn.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "suite/suiteprotocol.h"
#include "ui/mainwindow/frmzircolors.h"
#include "wallpaper/cachesweep.h"
#include "wallpaper/screen.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <memory>

namespace zarvelo {

namespace {

// How long start-up waits for the first reading of the server settings
// before it makes the windows; values that come later are applied by the
// main window when ServerSettingsEvents() tells it.
constexpr std::chrono::milliseconds kFirstSettingsWait{300};

// Undoes stage 1 when it goes out of scope.
struct ProcessPreparation {
    ProcessPreparation() {
        InitProgramPaths();
        InitDataPaths();
        InitSettings();
        // Before the first request: the local catalogue's server, when the
        // catalogue is this machine's and nothing answers for it yet.
        localCatalogue = StartLocalCatalogue();
        // The tool-button list and the server-supplied settings: the first
        // reading runs on the refresh worker, never on this thread.
        (void)ServerSettingsEvents(); // lives on the GUI thread
        (void)ToolBtnList();
        remote = std::make_unique<TRemoteTasks>();
        remote->Start();
    }
    ~ProcessPreparation() {
        remote.reset(); // the refresh worker goes before what it writes
        localCatalogue.reset();
        ToolBtnList().Clear();
        FreeSettings();
    }
    ProcessPreparation(const ProcessPreparation&) = delete;
    ProcessPreparation& operator=(const ProcessPreparation&) = delete;

    std::unique_ptr<platform::OnDemandServer> localCatalogue;
    std::unique_ptr<TRemoteTasks> remote;
};

} // namespace

int RunViewer() {
    WatchViewerQuit();
    const ProcessPreparation prepared;

    EnsureServiceRunning();
    const std::unique_ptr<platform::NamedMutex> mutex =
        platform::CreateNamedMutex(QStringLiteral("ZIR_List_Mutex"));
    if (FindAndRestoreWindow(platform::SuiteText(suite::kClassViewer),
                             platform::SuiteText(suite::kCaption), true)) {
        platform::DebugLog(QStringLiteral("a viewer is running; it was brought to the front"));
        return 0;
    }
    if (!mutex->isNull() && mutex->alreadyExisted()) {
        platform::DebugLog(QStringLiteral("a viewer is starting; this one ends"));
        return 0;
    }

    // A short bound for the server settings: with a server that answers
    // quickly they are in before the window is made, otherwise they follow.
    if (!prepared.remote->WaitForFirstRead(kFirstSettingsWait)) {
        platform::DebugLog(QStringLiteral("server settings not read yet; applied when they come"));
    }

    // The wallpaper workers need the screen's size; the cache folder is
    // settled, so the leftovers of interrupted runs can go.
    WatchPrimaryScreen();
    SweepCacheFolders();

    // Closing the main window ends the run, whatever pop-ups are open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The four long-lived windows, then their links: the colour pop-up's
    // swatch clicks go to the main window.
    MainWindow mainWindow;
    const auto colors = std::make_unique<TFrm_ZIR_Colors>();
    mainWindow.SetColors(colors.get());
    const TWindowPopUps popUps(mainWindow);
    QObject::connect(&mainWindow, &MainWindow::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The start-up report goes out on a worker; nothing waits for it.
    StartStartupReport(QStringLiteral("Zarvelo"));
    // Where the window was when it was last closed, as large as it was.
    mainWindow.ShowPlaced();
    return QApplication::exec();
}

} // namespace zarvelo
