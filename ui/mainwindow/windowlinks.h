#pragma once

// The main window's links to the parts built beside it, each in one place:
//
// - the server-supplied values the window shows (promotion link, search hint,
//   partner page), taken from the server settings (remote/serversettings.h);
//   the requests to open the service's settings and feedback pages are
//   remote/servicepages.h's SendOpenSet and SendOpenFeedback;
// - the pop-up windows: the hint bubble, the partner web window, the hidden
//   statistics page, and opening a web address in the user's browser.
//
// The pop-up links are hooks (std::function members) that the pop-up windows
// fill when they exist; an empty hook does what the comment says.
//
// Thread contract: GUI thread only.

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

namespace zarvelo {

struct TWindowRemoteValues {
    bool isActivity = false;
    QString activityText;
    QString activityUrl;
    bool isSearchActivity = false;
    QString searchactivityText;
    QString searchactivityUrl;
    QString OEM_Url_Big;
};

// The server-supplied values of section "AList" and the partner page address.
[[nodiscard]] TWindowRemoteValues WindowRemoteValues();

struct TWindowPopupLinks {
    // Closes the hint bubble when it exists (empty: nothing).
    std::function<void()> CloseHintBubble;
    // Shows the partner web window at a screen point with a size and an
    // address; hides it (empty: nothing is shown).
    std::function<void(QPoint screenPos, QSize size, const QString& url)> ShowPartnerWindow;
    std::function<void()> HidePartnerWindow;
    // Loads the statistics page into the hidden browser once (empty: logged).
    std::function<void(const QString& url)> LoadStatisticsPage;
};

// The process-wide pop-up links.
[[nodiscard]] TWindowPopupLinks& WindowPopupLinks();

// Opens an http or https address in the user's browser; other schemes are
// refused (logged). False when nothing was opened.
bool OpenWebAddress(const QString& url);

} // namespace zarvelo
