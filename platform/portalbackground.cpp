#include "platform/portalbackground.h"

#include "platform/debuglog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace zarvelo::platform {

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// The portal's answer, handed from the receiver's thread to the caller.
struct PortalAnswer {
    std::mutex lock;
    std::condition_variable arrived;
    std::optional<uint> code;
};

// Takes the Response signal of one request. Lives on a thread of its own
// that runs its event loop, so the caller waits on a condition variable and
// runs no event loop of its own.
class ResponseReceiver : public QObject {
    Q_OBJECT
public:
    explicit ResponseReceiver(std::shared_ptr<PortalAnswer> answer) : answer_(std::move(answer)) {}

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap&) {
        const std::lock_guard guard(answer_->lock);
        answer_->code = response;
        answer_->arrived.notify_all();
    }

private:
    std::shared_ptr<PortalAnswer> answer_;
};

// The receiver's thread for one request; ends it and frees the receiver when
// the request is done.
class ReceiverThread {
public:
    explicit ReceiverThread(const std::shared_ptr<PortalAnswer>& answer)
        : receiver_(new ResponseReceiver(answer)) {
        receiver_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, receiver_, &QObject::deleteLater);
        thread_.start();
    }
    ~ReceiverThread() {
        thread_.quit();
        thread_.wait();
    }
    ReceiverThread(const ReceiverThread&) = delete;
    ReceiverThread& operator=(const ReceiverThread&) = delete;
    [[nodiscard]] ResponseReceiver* receiver() const { return receiver_; }

private:
    QThread thread_;
    ResponseReceiver* receiver_; // deleted on its thread when it ends
};

// The whole exchange on a bus connection of its own.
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
            const auto answer = std::make_shared<PortalAnswer>();
            const ReceiverThread receiving(answer);
            const QString requestIface = QStringLiteral("org.freedesktop.portal.Request");
            const QString response = QStringLiteral("Response");
            bus.connect(kPortal, request, requestIface, response, receiving.receiver(),
                        SLOT(onResponse(uint, QVariantMap)));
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
                std::unique_lock guard(answer->lock);
                answer->arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                         [&] { return answer->code.has_value(); });
                code = answer->code;
                if (!code) {
                    DebugLog(QStringLiteral("wallpaper portal: no response"));
                }
            }
            bus.disconnect(kPortal, request, requestIface, response, receiving.receiver(),
                           SLOT(onResponse(uint, QVariantMap)));
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return code;
}
} // namespace

bool PortalOffersWallpaper(int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.portal.Wallpaper") << QStringLiteral("version");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        DebugLog(QStringLiteral("wallpaper portal: not offered (%1)").arg(reply.errorName()));
        return false;
    }
    return true;
}

bool PortalBackground::SetPicture(const QString& path) {
    const std::optional<uint> code = AskPortal(path, timeoutMs_);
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
