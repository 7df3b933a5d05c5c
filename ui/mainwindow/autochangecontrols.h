#pragma once

// The automatic-change controls of the main window's bottom panel: the check
// box DDChk_AutoChange (the automatic change of the suite's service on or
// off, drawing from the list on show), the interval menu button
// DDMnBtn_AutoTime with its menu DDPM_AutoTime, and the tip label
// DDLbl_AutoTip naming the list the change draws from.
//
// Every change is written to the settings file before it is announced to the
// suite (snSettingsChanged). The window's own answer to that announcement runs
// RefreshAutoChangeControls nested inside the announcing handler; because the
// values are already written, the nested refresh finds them and ends without
// announcing again.
//
// GetListDisplayName gives the display name of a list (id, list text), also
// used by the viewer page's title.
//
// Thread contract: GUI thread only.

#include <QObject>
#include <QString>

namespace zarvelo {

class TDDUIMenuItem;
class TFrm_ZIR_List;
class TWP_List;

class TAutoChangeControls : public QObject {
    Q_OBJECT
public:
    // The tip text in front of the list name.
    static const QString kTipPrefix;

    // Works on the window's controls; a child of the window.
    explicit TAutoChangeControls(TFrm_ZIR_List& window);

    // Fonts, margins and the nine interval items ("PmStop", "PmThird", ...).
    void BuildIntervalMenu();
    // The check box was clicked (it has already toggled).
    void DDChk_AutoChangeClick();
    // Opens the interval menu above the menu button, left edges aligned.
    void DDMnBtn_AutoTimeBtnClick();
    void DDPM_AutoTimeMenuShowPosition(int MenuWidth, int MenuHeight, int& Left, int& Top) const;
    void IntervalItemClick(TDDUIMenuItem* Item);
    // Every item's selected look := its check mark.
    void SyncMenuSelection();
    // Re-reads the settings and brings the controls into line with them.
    void RefreshAutoChangeControls();
    // The check box shows whether `list` (of the catalogue or the local list
    // box) is the one the automatic change draws from.
    void FollowAutoChange(const TWP_List& list);

    [[nodiscard]] QString GetListDisplayName(qint32 id, const QString& text) const;

private:
    void CheckItem(TDDUIMenuItem* item);

    TFrm_ZIR_List& FWindow;
};

} // namespace zarvelo
