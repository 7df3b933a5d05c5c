/*
 * Sends desktop notifications as asynchronous Notify calls on the session bus and remembers, per
 * topic, the id the server gave the last bubble. Show returns at once; the watcher, owned by this
 * object, stores the answered id in lastId_ and emits shown, so the next Show of that topic asks
 * to replace that bubble.
 */
#include "platform/desktopnotifications.h"

#include "platform/debuglog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace zarvelo::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Bubbles stay for the server's default time.
constexpr int kDefaultExpiry = -1;

} // namespace

DesktopNotifications::DesktopNotifications(QString appName, QString desktopEntry, QObject* parent)
    : QObject(parent), appName_(std::move(appName)), desktopEntry_(std::move(desktopEntry)) {}

void DesktopNotifications::Show(const QString& topic, const QString& summary, const QString& body,
                                const QString& imageFile) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
    const QFileInfo image(imageFile);
    // A missing or unreadable image is simply left out of the hints.
    if (!imageFile.isEmpty() && image.isFile() && image.isReadable()) {
        hints.insert(QStringLiteral("image-path"),
                     QUrl::fromLocalFile(image.absoluteFilePath()).toString());
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Arguments go in Notify's order: app name, id to replace (0 for a topic not yet answered,
    // which asks for a new bubble), icon, summary, body, no actions, hints and expiry.
    call << appName_ << lastId_.value(topic, 0u) << desktopEntry_ << summary << body
         << QStringList() << hints << kDefaultExpiry;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, topic, summary](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    DebugLog(QStringLiteral("notification \"%1\" not shown: %2")
                                 .arg(summary, reply.error().message()));
                    return;
                }
                // Only a successful answer updates the id, so two Shows of one topic sent before
                // either answer both carry the older id.
                lastId_.insert(topic, reply.value());
                Q_EMIT shown(topic, reply.value());
            });
}

} // namespace zarvelo::platform
