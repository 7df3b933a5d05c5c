#pragma once

// Desktop notifications through the session bus's notification server
// (org.freedesktop.Notifications, as every Linux desktop provides it).
//
// Each notification belongs to a topic chosen by the caller ("request",
// "autochange", …): a new notification of a topic replaces the bubble the
// last one of that topic left on screen, so a state that keeps failing
// shows one bubble, not a pile of them. Calls never wait for the server:
// Notify is sent asynchronously and its answer (the bubble's id) is kept
// when it arrives. Without a notification server nothing happens beyond a
// log line.
//
// Thread contract: GUI thread only.

#include <QHash>
#include <QObject>
#include <QString>

namespace zarvelo::platform {

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // appName: the program name the desktop shows; desktopEntry: the id of
    // the desktop entry (its icon and name), without ".desktop".
    DesktopNotifications(QString appName, QString desktopEntry, QObject* parent = nullptr);

    // Shows summary and body; imageFile, when it names a readable file, is
    // shown as the notification's picture.
    void Show(const QString& topic, const QString& summary, const QString& body,
              const QString& imageFile = QString());

Q_SIGNALS:
    // The server answered a Show with the bubble's id (for tests and logs).
    void shown(const QString& topic, uint id);

private:
    QString appName_;
    QString desktopEntry_;
    QHash<QString, uint> lastId_;
};

} // namespace zarvelo::platform
