#pragma once

// The automatic-change controls of the main window's bottom panel: the check
// box DDChk_AutoChange (the automatic change of the suite's service on or
// off; ticking it makes the change draw from the list on show), the interval
// menu button DDMnBtn_AutoTime with its menu DDPM_AutoTime, the tip label
// DDLbl_AutoTip naming the list the change draws from, and the link
// "改用当前列表" beside it.
//
// The controls always tell the truth: the box is ticked exactly while the
// change is on, whatever list is on show, and while it is on the tip names
// the stored list it draws from. When another list is on show the link
// offers to draw from that one instead. A wallpaper set by hand while the
// change is on makes the tip say for a while that the change goes on and
// that unticking the box pauses it.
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
#include <QTimer>

namespace zarvelo {

class TDDUILabel;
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
    // The list on show changed (to `list`, of the catalogue or the local list
    // box): the link offers it when the change draws from another list.
    void FollowAutoChange(const TWP_List& list);
    // The tip and the link from the stored settings (also when the category
    // names arrive, which the tip shows).
    void ShowTip();
    // The link's click: the change draws from the list on show from now on.
    void UseShownList();
    [[nodiscard]] TDDUILabel* UseListLink() const { return FUseList; }
    // How long the tip tells of a wallpaper set by hand.
    static constexpr int kHandSetNoticeMs = 10000;

    [[nodiscard]] QString GetListDisplayName(qint32 id, const QString& text) const;

private:
    void CheckItem(TDDUIMenuItem* item);
    // The list on show that the change could draw from: the catalogue list
    // on the catalogue page, the local list on the local page, else none.
    [[nodiscard]] const TWP_List* ShownList() const;
    // Whether the stored entry names `list` (local lists by their id only).
    [[nodiscard]] bool DrawsFrom(const TWP_List& list) const;
    // Points the stored entry at `list`.
    void StoreList(const TWP_List& list);
    // A wallpaper was set by hand in this program.
    void HandSet();

    TFrm_ZIR_List& FWindow;
    TDDUILabel* FUseList; // child of the bottom panel
    QTimer FHandSetNotice;
};

} // namespace zarvelo
