#pragma once

// How the viewer's main window (suite window class TFrm_ZIR_List) answers the
// suite's messages:
//   MSG_WALLPAPER_CHANGED  nothing
//   MSG_FAVOURITE_CHANGED  hook FavouriteChanged (the window refreshes its
//                          local list box when that shows the history list)
//   MSG_HISTORY_CHANGED    hook HistoryChanged (the window refreshes its local
//                          list box when that is the active one)
//   MSG_SETTINGS_CHANGED   Settings().RefreshSetting(), then hook
//                          SettingsChanged (the automatic-change controls)
//   MSG_CLOSE_APP          with exactly CloseGuardW/CloseGuardL: hook
//                          CloseMainWindow (closing it ends the program);
//                          any other pair is ignored
// The windows fill the hooks when they are created; an empty hook does
// nothing.
//
// Thread contract: GUI thread only.

#include <QtGlobal>

#include <functional>

namespace zarvelo {

struct TViewerHooks {
    std::function<void(qint64 id)> FavouriteChanged;
    std::function<void(qint64 id)> HistoryChanged;
    std::function<void()> SettingsChanged;
    std::function<void()> CloseMainWindow;
};

// The process-wide hooks of the viewer's main window.
[[nodiscard]] TViewerHooks& ViewerHooks();

// Answers one message that reached the viewer's main window.
void AnswerViewerMessage(quint32 msg, qint64 wParam, qint64 lParam);

} // namespace zarvelo
