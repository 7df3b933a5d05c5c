/*
 * Dispatches suite messages that reach the viewer's main window to the hooks held in one
 * function-local static TViewerHooks; an empty hook is skipped, and unlisted messages do nothing.
 */
#include "app/vieweranswers.h"

#include "settings/settings.h"
#include "suite/suiteprotocol.h"

namespace zarvelo {

namespace {
// Calling an empty std::function throws std::bad_function_call, so it is tested first.
template <typename Hook, typename... Args> void Call(const Hook& hook, Args... args) {
    if (hook) {
        hook(args...);
    }
}
} // namespace

TViewerHooks& ViewerHooks() {
    static TViewerHooks hooks;
    return hooks;
}

void AnswerViewerMessage(quint32 msg, qint64 wParam, qint64 lParam) {
    const TViewerHooks& hooks = ViewerHooks();
    switch (msg) {
    case suite::MSG_FAVOURITE_CHANGED:
        Call(hooks.FavouriteChanged, wParam);
        break;
    case suite::MSG_HISTORY_CHANGED:
        Call(hooks.HistoryChanged, wParam);
        break;
    case suite::MSG_SETTINGS_CHANGED:
        // Settings are reread before the hook runs, so the window's handler sees the new values.
        Settings().RefreshSetting();
        Call(hooks.SettingsChanged);
        break;
    case suite::MSG_CLOSE_APP:
        // Only the exact guard pair closes the window; any other values are ignored.
        if (wParam == suite::CloseGuardW && lParam == suite::CloseGuardL) {
            Call(hooks.CloseMainWindow);
        }
        break;
    default:
        break;
    }
}

} // namespace zarvelo
