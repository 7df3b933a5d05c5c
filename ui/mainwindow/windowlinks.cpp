#include "ui/mainwindow/windowlinks.h"

#include "remote/serversettings.h"

namespace zarvelo {

TWindowRemoteValues WindowRemoteValues() {
    const TServerSettings s = ServerSettings();
    return {s.wpSet.isActivity,
            s.wpSet.activityText,
            s.wpSet.activityUrl,
            s.wpSet.isSearchActivity,
            s.wpSet.searchActivityText,
            s.wpSet.searchActivityUrl,
            s.oemUrlBig};
}

TWindowPopupLinks& WindowPopupLinks() {
    static TWindowPopupLinks links;
    return links;
}

} // namespace zarvelo
