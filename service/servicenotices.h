#pragma once

// What the service tells the user through desktop notifications: the outcome
// of a wallpaper a web page asked for (with its thumbnail), an automatic
// change that failed kFailuresBeforeNotice times in a row (once, with the
// cause, until a change succeeds again), and the change waiting for an
// unreachable catalogue server and going on when it answers. Ordinary
// successes of the automatic change stay silent.
//
// Thread contract: GUI thread only.

#include "service/autochanger.h"

#include <QObject>

namespace zarvelo {

namespace platform {
class DesktopNotifications;
}
class TWallpaperRequests;

class TServiceNotices : public QObject {
    Q_OBJECT
public:
    static constexpr int kFailuresBeforeNotice = 3;

    TServiceNotices(TAutoChanger& changer, TWallpaperRequests& requests,
                    platform::DesktopNotifications& notifications, QObject* parent = nullptr);

    // The words a user reads for a failure.
    [[nodiscard]] static QString FailureText(TChangeFailure cause);

private:
    void ChangeFailed(TChangeFailure cause);
    void RequestEnded(qint64 id, bool applied, const QString& name, const QString& thumbFile);

    platform::DesktopNotifications& notifications_;
    int failures_ = 0;
};

} // namespace zarvelo
