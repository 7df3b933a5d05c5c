#include "platform/portalbackground.h"

#include "platform/debuglog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <optional>
#include <thread>

namespace zarvelo::platform {

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

class ResponseWaiter : public QObject {
    Q_OBJECT
public:
    explicit ResponseWaiter(QEventLoop& loop) : loop_(loop) {}
    std::optional<uint> code;

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap&) {
        code = response;
        loop_.quit();
    }

private:
    QEventLoop& loop_;
};

// Runs on the helper thread: the whole exchange on a connection of its own.
std::optional<uint> AskPortal(const QString& path, int timeoutMs) {
    static std::atomic<int> serial{0};
    const int n = ++serial;
    const QString name = QStringLiteral("zarvelo-portal-%1").arg(n);
    std::optional<uint> code;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QFile file(path);
        if (!bus.isConnected() || !file.open(QIODevice::ReadOnly)) {
            DebugLog(
                QStringLiteral("wallpaper portal: no session bus or cannot open %1").arg(path));
        } else {
            const QString token =
                QStringLiteral("zarvelo%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
            QString sender = bus.baseService().mid(1);
            sender.replace(QLatin1Char('.'), QLatin1Char('_'));
            const QString request =
                QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
            QEventLoop loop;
            ResponseWaiter waiter(loop);
            bus.connect(kPortal, request, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)));
            QDBusMessage call = QDBusMessage::createMethodCall(
                kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Wallpaper"),
                QStringLiteral("SetWallpaperFile"));
            call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle()))
                 << QVariantMap{{QStringLiteral("handle_token"), token},
                                {QStringLiteral("show-preview"), false},
                                {QStringLiteral("set-on"), QStringLiteral("background")}};
            const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
            if (reply.type() != QDBusMessage::ReplyMessage) {
                DebugLog(QStringLiteral("wallpaper portal: %1 %2")
                             .arg(reply.errorName(), reply.errorMessage()));
            } else {
                QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
                if (!waiter.code) {
                    loop.exec();
                }
                code = waiter.code;
                if (!code) {
                    DebugLog(QStringLiteral("wallpaper portal: no response"));
                }
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return code;
}
} // namespace

bool PortalBackground::SetPicture(const QString& path) {
    std::optional<uint> code;
    std::thread helper([&] { code = AskPortal(path, timeoutMs_); });
    helper.join();
    if (code != 0U) {
        if (code) {
            DebugLog(QStringLiteral("wallpaper portal: request ended with code %1 for %2")
                         .arg(*code)
                         .arg(path));
        }
        return false;
    }
    return true;
}

} // namespace zarvelo::platform

#include "portalbackground.moc"
