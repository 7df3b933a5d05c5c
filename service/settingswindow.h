#pragma once

// The service's settings window "Zarvelo 设置" (the settings page the
// viewer's caption button asks for): the automatic change on or off, its
// interval (the nine items of the viewer's interval menu), the list it draws
// from, start at log-in, whether the service's icon shows in the desktop's
// status area, and whether the automatic change gives each screen a
// wallpaper of its own (the last two in the service's own file,
// autostate.h). Every change is written to Config.dat first
// (through Settings()) and then announced with snSettingsChanged, so the
// service itself and an open viewer follow; start at log-in also writes or
// removes the XDG autostart entry of kvex_srv ([Main] AutoStart mirrors it).
//
// The categories of the list menu are asked of the catalogue server on a
// worker when the window opens.
//
// Thread contract: GUI thread only.

#include "service/listname.h"

#include <QPoint>
#include <QThreadPool>
#include <QWidget>

#include <optional>
#include <vector>

namespace zarvelo {

class TDDUICheckBox;
class TDDUIForm;
class TDDUILabel;
class TDDUIMenuButton;
class TDDUIMenuItem;
class TDDUIPopupMenu;

class TSettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsWindow(QWidget* parent = nullptr);
    ~TSettingsWindow() override;

    // Shows the window in front and asks for the categories. A window not yet
    // on show opens centred over `over` (the asking window's centre), else on
    // the screen under the mouse pointer.
    void Open(std::optional<QPoint> over = {});
    // Brings the controls into line with Settings().
    void Refresh();

    // The controls, for tests.
    [[nodiscard]] TDDUICheckBox* AutoChangeBox() const { return DDChk_AutoChange; }
    [[nodiscard]] TDDUICheckBox* AutoStartBox() const { return DDChk_AutoStart; }
    [[nodiscard]] TDDUICheckBox* StatusIconBox() const { return DDChk_StatusIcon; }
    [[nodiscard]] TDDUICheckBox* EachScreenBox() const { return DDChk_EachScreen; }
    [[nodiscard]] TDDUIMenuButton* IntervalButton() const { return DDMnBtn_AutoTime; }
    [[nodiscard]] TDDUIPopupMenu* IntervalMenu() const { return DDPM_AutoTime; }
    [[nodiscard]] TDDUIMenuButton* ListButton() const { return DDMnBtn_AutoList; }
    [[nodiscard]] TDDUIPopupMenu* ListMenu() const { return DDPM_AutoList; }

Q_SIGNALS:
    void categoriesLoaded();

private:
    void BuildIntervalMenu();
    void BuildListMenu();
    void AutoChangeClick();
    void AutoStartClick();
    void IntervalItemClick(TDDUIMenuItem* item);
    void ListItemClick(TDDUIMenuItem* item);
    void Announce();

    TDDUIForm* DDForm;
    TDDUICheckBox* DDChk_AutoChange;
    TDDUILabel* DDLbl_Interval;
    TDDUIMenuButton* DDMnBtn_AutoTime;
    TDDUIPopupMenu* DDPM_AutoTime;
    TDDUILabel* DDLbl_List;
    TDDUIMenuButton* DDMnBtn_AutoList;
    TDDUIPopupMenu* DDPM_AutoList;
    TDDUICheckBox* DDChk_AutoStart;
    TDDUICheckBox* DDChk_StatusIcon;
    TDDUICheckBox* DDChk_EachScreen;

    std::vector<TCategoryName> categories_;
    bool categoriesAsked_ = false;
    QThreadPool loader_;
};

// Brings the autostart entry of kvex_srv (AppDir() + "kvex_srv") into line with
// [Main] AutoStart.
void SyncAutostartEntry(bool on);

} // namespace zarvelo
