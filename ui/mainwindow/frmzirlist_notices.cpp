// The main window's notices: the outcome of every action the user starts
// (setting, saving, downloading a wallpaper, a favourite, the file manager or
// the browser not starting) shown briefly in the window's notice control.

#include "ui/mainwindow/frmzirlist.h"

#include "platform/webaddress.h"
#include "wallpaper/savewp.h"
#include "wallpaper/wallpaperevents.h"
#include "wallpaper/wpfile.h"

#include <QDir>
#include <QFileInfo>

namespace zarvelo {

// Works out the notice's bottom edge from the current y positions of DDBk_Main, DDPg_WPList and
// DDPnl_WP_Bottom, so those widgets must already exist and be placed when this runs.
void TFrm_ZIR_List::CreateNotice() {
    DDNotice = new TDDUINotice(this);
    // Over the bottom panel's top edge, clear of the list's last row.
    DDNotice->SetBottom(DDBk_Main->y() + DDPg_WPList->y() + DDPnl_WP_Bottom->y() - 6);
    WallpaperEvents* events = WallpaperEvents::instance();
    // Each connection uses the window as its context, so Qt drops it when the window is destroyed.
    // The wallpaper path that changeFinished carries is not used here.
    connect(events, &WallpaperEvents::changeFinished, this,
            [this](const QString&, ChangeResult result) { ChangeNotice(result); });
    connect(
        events, &WallpaperEvents::saveFinished, this, [this](const QString& target, bool saved) {
            // A save has three outcomes. If it was saved, the notice names the target file. If it
            // failed with an empty target, the download is taken to have failed. If it failed with
            // a target, the notice names the folder that could not be written.
            if (saved) {
                Notify(tr("壁纸已保存到 %1").arg(QDir::toNativeSeparators(target)), true);
            } else if (target.isEmpty()) {
                Notify(tr("壁纸保存失败：无法从服务器下载这张壁纸，请检查网络连接后重试。"), false);
            } else {
                Notify(tr("壁纸保存失败：无法写入文件夹 %1，请检查磁盘空间和文件夹权限。")
                           .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
                       false);
            }
        });
    connect(events, &WallpaperEvents::showInFolderFailed, this, [this](const QString& path) {
        Notify(tr("无法打开文件管理器。文件在 %1").arg(QDir::toNativeSeparators(path)), false);
    });
}

// Every notice in this file goes through here, with the bool choosing between the success kind and
// the failure kind.
void TFrm_ZIR_List::Notify(const QString& text, bool success) {
    DDNotice->ShowNotice(text, success ? TDDUINotice::nkSuccess : TDDUINotice::nkFailure);
}

// The switch has no default, so a ChangeResult value that is not listed here shows no notice.
void TFrm_ZIR_List::ChangeNotice(ChangeResult result) {
    switch (result) {
    case ChangeResult::Applied:
        Notify(tr("壁纸设置成功"), true);
        break;
    case ChangeResult::AlreadyShown:
        Notify(tr("桌面上已经是这张壁纸"), true);
        break;
    case ChangeResult::NotObtained:
        Notify(tr("壁纸设置失败：无法从服务器下载这张壁纸，请检查网络连接后重试。"), false);
        break;
    case ChangeResult::NotApplied:
        Notify(tr("壁纸设置失败：桌面没有接受这张图片，当前的桌面环境可能不支持更换壁纸。"), false);
        break;
    }
}

void TFrm_ZIR_List::LocalPictureNotice(bool took) {
    if (took) {
        Notify(tr("本地图片已设为壁纸"), true);
    } else {
        Notify(tr("壁纸设置失败：桌面没有接受这张图片，当前的桌面环境可能不支持更换壁纸。"), false);
    }
}

// Checks the outcome by reading the flag back after SetWPFavourite. For example, with value true
// and IsFav() still false afterwards, the write is counted as failed and the failure notice is
// shown.
void TFrm_ZIR_List::SetFavourite(TWP_Unit& record, bool value) {
    SetWPFavourite(record, value);
    if (record.IsFav() != value) {
        Notify(tr("收藏失败：无法写入收藏记录，请检查磁盘空间和文件夹权限。"), false);
    } else {
        Notify(value ? tr("已收藏这张壁纸") : tr("已取消收藏"), true);
    }
}

// A failed download always shows a notice. A successful one shows a notice only when it is not
// also being opened.
void TFrm_ZIR_List::DownloadNotice(bool ok, bool open) {
    if (!ok) {
        Notify(tr("壁纸下载失败：无法从服务器下载这张壁纸，请检查网络连接后重试。"), false);
    } else if (!open) {
        Notify(tr("壁纸下载完成"), true);
    }
}

// Returns whether the browser started, and shows a notice only when it did not.
bool TFrm_ZIR_List::OpenInBrowser(const QString& address) {
    if (platform::OpenWebAddress(address)) {
        return true;
    }
    Notify(tr("无法打开网页：浏览器没有启动，请检查系统的默认浏览器设置。"), false);
    return false;
}

} // namespace zarvelo
