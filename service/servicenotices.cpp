/*
 * Turns the changer's and the request handler's signals into desktop notifications, grouped under
 * two topics. failures_ counts failed automatic changes in a row; a successful change or a
 * returning server sets it back to 0, so the failure notice can show again in the next streak.
 */
#include "service/servicenotices.h"

#include "platform/desktopnotifications.h"
#include "service/wallpaperrequests.h"

namespace zarvelo {

namespace {

const QString kTopicChange = QStringLiteral("autochange");
const QString kTopicRequest = QStringLiteral("request");

} // namespace

TServiceNotices::TServiceNotices(TAutoChanger& changer, TWallpaperRequests& requests,
                                 platform::DesktopNotifications& notifications, QObject* parent)
    : QObject(parent), notifications_(notifications) {
    connect(&changer, &TAutoChanger::changeEnded, this, [this](bool applied) {
        if (applied) {
            // Only an applied change ends a failure streak; an unapplied end leaves the count as
            // it is.
            failures_ = 0;
        }
    });
    connect(&changer, &TAutoChanger::changeFailed, this, &TServiceNotices::ChangeFailed);
    connect(&changer, &TAutoChanger::serverLost, this, [this] {
        notifications_.Show(kTopicChange, tr("自动更换壁纸已暂停"),
                            tr("无法连接壁纸服务器。服务器恢复后会自动继续更换。"));
    });
    connect(&changer, &TAutoChanger::serverBack, this, [this] {
        failures_ = 0;
        notifications_.Show(kTopicChange, tr("自动更换壁纸已恢复"),
                            tr("壁纸服务器已恢复连接，自动更换继续进行。"));
    });
    connect(&requests, &TWallpaperRequests::requestEnded, this, &TServiceNotices::RequestEnded);
}

QString TServiceNotices::FailureText(TChangeFailure cause) {
    switch (cause) {
    case TChangeFailure::ListUnavailable:
        return tr("所选的壁纸列表是空的，或者无法读取。");
    case TChangeFailure::NoPicture:
        return tr("列表中的壁纸图片无法下载。");
    case TChangeFailure::NotApplied:
        return tr("桌面没有接受新的壁纸。");
    case TChangeFailure::ServerUnreachable:
        return tr("无法连接壁纸服务器。");
    }
    // Reached only for a value outside the enum's named causes, and gives an empty text.
    return {};
}

void TServiceNotices::ChangeFailed(TChangeFailure cause) {
    if (cause == TChangeFailure::ServerUnreachable) {
        return; // serverLost tells it, once
    }
    ++failures_;
    // Equality, not >=, shows the notice once per streak: the third failure notifies, while the
    // fourth and later ones stay silent until failures_ is reset.
    if (failures_ == kFailuresBeforeNotice) {
        notifications_.Show(
            kTopicChange, tr("自动更换壁纸失败"),
            tr("已连续 %1 次未能更换壁纸：%2").arg(kFailuresBeforeNotice).arg(FailureText(cause)));
    }
}

void TServiceNotices::RequestEnded(qint64 id, bool applied, const QString& name,
                                   const QString& thumbFile) {
    // Without a name, the wallpaper is named by its id.
    const QString shown = name.isEmpty() ? tr("壁纸 %1").arg(id) : name;
    if (applied) {
        // Both outcomes pass the thumbnail file along with the text.
        notifications_.Show(kTopicRequest, tr("已按网页的请求更换壁纸"), shown, thumbFile);
    } else {
        notifications_.Show(kTopicRequest, tr("网页请求的壁纸未能设置"),
                            tr("%1：无法取得这张壁纸，或者桌面没有接受它。").arg(shown), thumbFile);
    }
}

} // namespace zarvelo
