#pragma once

// The server-supplied settings: read from the configuration pages
// (setpages.h) at start and by the ten-minute refresh (remotetasks.h), read
// by the windows. Each read takes the current value as the default of its
// key, so a key that no page has leaves the value as it is.
//
//   [Main]  Url_Srv_Skin       skin description address (start: the config
//                              server's "/srvsetting.html")
//   [Main]  HtmlKeepMin        minutes a catalogue document stays fresh
//                              (start 300; a text that is not a number keeps
//                              the value); handed to the web cache
//   [Main]  OEM_Url_Big        partner page address
//   [Main]  OEM_Url_Recommend  OEM recommendation list address; handed to
//                              the catalogue
//   [AList] isActivity, activityText, activityUrl, isSearchActivity,
//           searchactivityText, searchactivityUrl   the promotion (TWP_Set)
//
// Thread contract: the values are written by one reader at a time (the
// refresh worker) and may be read from any thread: every accessor returns a
// copy taken under a lock. ServerSettingsEvents() belongs to the
// application's thread (the GUI thread); its changed() signal is emitted by
// the writing thread after the values changed, so receivers on the GUI
// thread get it queued.

#include "remote/setpages.h"

#include <QObject>
#include <QString>

namespace zarvelo {

// The promotion record.
struct TWP_Set {
    bool isActivity = false;
    QString activityText;
    QString activityUrl;
    bool isSearchActivity = false;
    QString searchActivityText;
    QString searchActivityUrl;

    friend bool operator==(const TWP_Set&, const TWP_Set&) = default;
};

struct TServerSettings {
    QString urlSrvSkin; // empty: SrvSkinUrl() gives the start value
    qint64 htmlKeepMin = 300;
    QString oemUrlBig;
    QString oemUrlRecommend;
    TWP_Set wpSet;

    friend bool operator==(const TServerSettings&, const TServerSettings&) = default;
};

// Tells the windows that server values arrived or changed.
class TServerSettingsEvents : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void changed();
};

[[nodiscard]] TServerSettingsEvents& ServerSettingsEvents();

// Copies of the current values.
[[nodiscard]] TServerSettings ServerSettings();
[[nodiscard]] TWP_Set WPSet();
[[nodiscard]] QString OEMUrlBig();
// Url_Srv_Skin, or the configuration server's "/srvsetting.html" while it
// is empty.
[[nodiscard]] QString SrvSkinUrl();

// The values after one reading of the pages, in the order of the table
// above, each with its current value as default. Pure.
[[nodiscard]] TServerSettings ReadServerSettings(const TSetPageReader& pages,
                                                 const TServerSettings& current);

// Stores the values, hands HtmlKeepMin to the web cache and
// OEM_Url_Recommend to the catalogue, and emits changed() when anything
// differs from before.
void ApplyServerSettings(const TServerSettings& values);

// Back to the start values (tests, and a fresh run).
void ResetServerSettings();

} // namespace zarvelo
