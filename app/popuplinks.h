#pragma once

// The main window's pop-up windows and the links through which the window
// calls them (ui/mainwindow/windowlinks.h): the viewer page's information
// pop-up, the hint bubble at the colour
// filter button, the partner web window (owned by the main window, made when
// the partner tab is first chosen) and the hidden statistics browser (made
// when the window asks for the statistics page, after its first page of
// thumbnails). The web engine is thus never started on the way to the first
// painted window.
//
// Thread contract: GUI thread only; the links are cleared on destruction, so
// destroy this before the main window.

#include <QPointer>

#include <memory>

namespace zarvelo {

class TFrm_ZIR_Hints;
class TFrm_ZIR_InfoHint;
class TFrm_ZIR_List;
class TFrm_ZIR_WB_OEM;
class TStatsBrowser;

class TWindowPopUps {
public:
    explicit TWindowPopUps(TFrm_ZIR_List& window);
    ~TWindowPopUps();
    TWindowPopUps(const TWindowPopUps&) = delete;
    TWindowPopUps& operator=(const TWindowPopUps&) = delete;

private:
    TFrm_ZIR_List& FWindow;
    TFrm_ZIR_Hints* FHints;             // child of the main window
    TFrm_ZIR_InfoHint* FInfoHint;       // child of the main window
    QPointer<TFrm_ZIR_WB_OEM> FPartner; // child of the main window
    std::unique_ptr<TStatsBrowser> FStats;
};

} // namespace zarvelo
