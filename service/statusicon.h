#pragma once

// The service's icon in the desktop's status area (StatusNotifierItem over
// the session bus, through Qt's tray support): the program icon, a tooltip
// naming the automatic change's list and the wallpaper set last, and a menu:
//   "下一张"              the next wallpaper of the automatic change's list
//   "暂停自动更换" / "继续自动更换"   switches the automatic change off / on
//   "打开壁纸库"          raises the viewer, or starts it
//   "设置"                the settings window
//   "退出"                ends the service
// The icon is shown while the "[Service] StatusIcon" option of the service's
// own file is on (the default) and the desktop has a status area; without one
// nothing is shown and nothing else changes.
//
// Thread contract: GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zarvelo {

class TAutoChanger;

class TStatusIcon : public QObject {
    Q_OBJECT
public:
    TStatusIcon(TAutoChanger& changer, QObject* parent = nullptr);
    ~TStatusIcon() override;

    // Follows the settings: shown or hidden, the pause item's caption, the
    // tooltip.
    void Refresh();
    // The name of the wallpaper the service set last, for the tooltip.
    void SetCurrentWallpaper(const QString& name);
    // The category names arrived: the tooltip can name a category list.
    void SetListName(const QString& name);

    // The menu and whether the icon is shown (tests).
    [[nodiscard]] QMenu* Menu() const { return menu_.get(); }
    [[nodiscard]] bool Shown() const;
    [[nodiscard]] QString ToolTip() const;

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();

private:
    void TogglePause();
    void OpenViewer();

    TAutoChanger& changer_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_; // child
    QAction* next_;
    QAction* pause_;
    QString listName_;
    QString current_;
};

// Whether the status icon is wanted ([Service] StatusIcon of the service's
// own file, on unless set to 0).
[[nodiscard]] bool StatusIconWanted();
void SetStatusIconWanted(bool on);

} // namespace zarvelo
