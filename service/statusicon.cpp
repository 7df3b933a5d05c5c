/*
 * Puts the service's icon in the desktop's status area and keeps it in step with the settings and
 * the automatic changer. The constructor builds a menu whose actions call the changer, flip the
 * automatic change, raise or start the viewer, or raise this object's own signals. Each change
 * made here, and each plan the changer announces, ends in Refresh, which rewrites the pause
 * caption, the tooltip and whether the icon shows. The wish to show the icon is read again from
 * the service's own file on each Refresh, so SetStatusIconWanted takes effect only at the next
 * one.
 */
#include "service/statusicon.h"

#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/programstart.h"
#include "platform/suitebus.h"
#include "service/autochanger.h"
#include "service/autostate.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "suite/suiteprotocol.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace zarvelo {

namespace {

const QString kServiceSection = QStringLiteral("Service");
const QString kKey = QStringLiteral("StatusIcon");
const QString kIconName = QStringLiteral("org.zarvelo.Viewer");

// The program icon: from the icon theme when installed, else the icon the
// build or the package put beside the program folder, else the skin's logo.
QIcon ProgramIcon() {
    // A null icon means the theme has none under this name, so the files are tried next.
    QIcon icon = QIcon::fromTheme(kIconName);
    if (!icon.isNull()) {
        return icon;
    }
    const QString dir = AppDir();
    // Both candidates are relative to the program folder; the first PNG that exists wins, so the
    // nearer path shadows the farther one.
    for (const QString& candidate :
         {dir + QStringLiteral("../icons/hicolor/64x64/apps/"),
          dir + QStringLiteral("../../share/icons/hicolor/64x64/apps/")}) {
        const QString file = candidate + kIconName + QStringLiteral(".png");
        if (QFileInfo::exists(file)) {
            return QIcon(file);
        }
    }
    return QIcon(SkinDir() + QStringLiteral("Logo.png"));
}

} // namespace

bool StatusIconWanted() {
    // A missing key reads as true, so the icon shows until the option is written off.
    return ReadIniValue(AutoStateFile(), kServiceSection, kKey, true);
}

void SetStatusIconWanted(bool on) {
    WriteIniValue(AutoStateFile(), kServiceSection, kKey, on);
}

TStatusIcon::TStatusIcon(TAutoChanger& changer, QObject* parent)
    : QObject(parent), changer_(changer), menu_(std::make_unique<QMenu>()),
      icon_(new QSystemTrayIcon(ProgramIcon(), this)) {
    menu_->setAccessibleName(tr("Zarvelo 壁纸服务"));
    next_ = menu_->addAction(tr("下一张"));
    connect(next_, &QAction::triggered, this, [this] {
        // A false answer from ChangeNow is only logged; the menu gives no other feedback.
        if (!changer_.ChangeNow(Settings())) {
            platform::DebugLog(
                QStringLiteral("status icon: no list is named for a next wallpaper"));
        }
    });
    pause_ = menu_->addAction(QString());
    connect(pause_, &QAction::triggered, this, &TStatusIcon::TogglePause);
    menu_->addSeparator();
    connect(menu_->addAction(tr("打开壁纸库")), &QAction::triggered, this,
            &TStatusIcon::OpenViewer);
    connect(menu_->addAction(tr("设置")), &QAction::triggered, this,
            &TStatusIcon::settingsRequested);
    menu_->addSeparator();
    connect(menu_->addAction(tr("退出")), &QAction::triggered, this, &TStatusIcon::quitRequested);
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is a plain click; a context click is left to the menu set above.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    OpenViewer();
                }
            });
    // Each plan of the changer may change whether a list exists, so the enabled state of "下一张" is
    // recomputed.
    connect(&changer_, &TAutoChanger::planned, this, &TStatusIcon::Refresh);
    Refresh();
}

TStatusIcon::~TStatusIcon() {
    icon_->hide();
}

void TStatusIcon::Refresh() {
    const TSet_Info& s = Settings();
    pause_->setText(s.AutoChange() ? tr("暂停自动更换") : tr("继续自动更换"));
    // "下一张" is usable when the settings name at least one list entry (item 0) or the changer
    // already holds a list.
    next_->setEnabled(s.Items(0) != nullptr || changer_.State().hasList);
    QString tip = tr("Zarvelo 壁纸");
    // Example: with the automatic change on, list name "风景" and a current wallpaper "A", the
    // tooltip has three lines: the title, the list line and the wallpaper line.
    if (s.AutoChange()) {
        tip += QLatin1Char('\n') + tr("自动更换：%1").arg(listName_);
    } else {
        tip += QLatin1Char('\n') + tr("自动更换已暂停");
    }
    if (!current_.isEmpty()) {
        tip += QLatin1Char('\n') + tr("当前壁纸：%1").arg(current_);
    }
    icon_->setToolTip(tip);
    const bool wanted = StatusIconWanted();
    // Only a change of the wish shows or hides, so repeated calls do not show a shown icon again.
    // Without a status area show is still called; the lack is only logged.
    if (wanted && !icon_->isVisible()) {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            platform::DebugLog(QStringLiteral("status icon: the desktop has no status area"));
        }
        icon_->show();
    } else if (!wanted && icon_->isVisible()) {
        icon_->hide();
    }
}

void TStatusIcon::SetCurrentWallpaper(const QString& name) {
    current_ = name;
    Refresh();
}

void TStatusIcon::SetListName(const QString& name) {
    listName_ = name;
    Refresh();
}

bool TStatusIcon::Shown() const {
    return icon_->isVisible();
}

QString TStatusIcon::ToolTip() const {
    return icon_->toolTip();
}

void TStatusIcon::TogglePause() {
    // The announcement lets the service and an open viewer reread the setting before the pause
    // caption is updated here.
    SwitchAutoChange(Settings(), !Settings().AutoChange());
    NotifySuite(snSettingsChanged, 0, 0);
    Refresh();
}

void TStatusIcon::OpenViewer() {
    // An open viewer is restored and raised; only when none is found is the program beside the
    // service started.
    if (FindAndRestoreWindow(platform::SuiteText(suite::kClassViewer),
                             platform::SuiteText(suite::kCaption), true)) {
        return;
    }
    const QString program = AppDir() + QStringLiteral("zarvelo-viewer");
    if (!platform::StartProgram(program)) {
        platform::DebugLog(QStringLiteral("status icon: the viewer %1 did not start").arg(program));
    }
}

} // namespace zarvelo
