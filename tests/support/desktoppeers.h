#pragma once

// Peers of a desktop's status area and notification service, served by the
// test on the real session bus: a notification server
// (org.freedesktop.Notifications) that records every Notify, and a status
// notifier watcher (org.kde.StatusNotifierWatcher) with a host registered,
// which records the items that register. Each sits on a bus connection of its
// own, so the program under test may live in the same process.
//
// Thread contract: GUI thread only.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace zarvelo::test {

struct Notification {
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QVariantMap hints;
};

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationServer();
    ~NotificationServer() override;
    // False when the name could not be taken.
    [[nodiscard]] bool Start();

    std::vector<Notification> shown;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    void CloseNotification(uint id);

Q_SIGNALS:
    void notified();

private:
    QDBusConnection bus_;
    uint nextId_ = 1;
};

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
public:
    StatusNotifierWatcher();
    ~StatusNotifierWatcher() override;
    [[nodiscard]] bool Start();

    [[nodiscard]] QStringList RegisteredStatusNotifierItems() const { return items_; }
    [[nodiscard]] bool IsStatusNotifierHostRegistered() const { return true; }
    [[nodiscard]] int ProtocolVersion() const { return 0; }

    // The bus name and object path of the item that registered first.
    [[nodiscard]] QString ItemService() const { return service_; }
    [[nodiscard]] QString ItemPath() const { return path_; }

    QDBusConnection& Bus() { return bus_; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection bus_;
    QStringList items_;
    QString service_;
    QString path_;
};

// One entry of a menu served over the dbusmenu interface.
struct MenuEntry {
    int id = 0;
    QString label;
    bool enabled = true;
};

// The top-level entries of the menu at service/path (com.canonical.dbusmenu
// GetLayout), separators left out; empty when the call fails.
[[nodiscard]] std::vector<MenuEntry> ReadMenu(QDBusConnection& bus, const QString& service,
                                              const QString& path);
// A property of the status notifier item at service/path; invalid when the
// call fails.
[[nodiscard]] QVariant ReadItemProperty(QDBusConnection& bus, const QString& service,
                                        const QString& path, const QString& name);
// The tooltip of the status notifier item at service/path: its title and
// text, one line each.
[[nodiscard]] QString ReadToolTip(QDBusConnection& bus, const QString& service,
                                  const QString& path);
// Sends the "clicked" event for the entry, as a status area does.
bool ClickMenuEntry(QDBusConnection& bus, const QString& service, const QString& path, int id);

} // namespace zarvelo::test
