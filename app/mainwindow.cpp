/*
 * Ties the main window to the process-wide viewer hooks and to the suite bus. The constructor
 * points each hook at this window and registers the suite window. That window's message callback
 * goes to AnswerViewerMessage, and its restore callback brings this window to the front. The
 * destructor undoes both in that order.
 */
#include "app/mainwindow.h"

#include "app/vieweranswers.h"
#include "platform/debuglog.h"
#include "suite/suiteprotocol.h"

namespace zarvelo {

MainWindow::MainWindow(TFrm_ZIR_Colors* colors) : TFrm_ZIR_List(colors) {
    TViewerHooks& hooks = ViewerHooks();
    hooks.FavouriteChanged = [this](qint64 id) { FavouriteChanged(id); };
    hooks.HistoryChanged = [this](qint64 id) { HistoryChanged(id); };
    hooks.SettingsChanged = [this] { SettingsChanged(); };
    hooks.CloseMainWindow = [this] { close(); };
    registration_ = platform::TheSuiteBus().registerWindow(
        platform::SuiteText(suite::kClassViewer), platform::SuiteText(suite::kCaption),
        [](quint32 msg, qint64 wParam, qint64 lParam, bool) {
            AnswerViewerMessage(msg, wParam, lParam);
        },
        [this] { restoreToFront(); });
    if (!registration_) {
        platform::DebugLog(QStringLiteral("main window: suite window not registered"));
    }
}

MainWindow::~MainWindow() {
    // The registration is dropped before the hooks are emptied; the hooks must be emptied because
    // their lambdas capture this.
    registration_.reset();
    ViewerHooks() = {};
}

} // namespace zarvelo
