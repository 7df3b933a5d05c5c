/*
 * Provides two desktop peers that the test serves on the session bus, and client calls that read
 * or drive a status notifier item and its dbusmenu. Each peer opens its own named connection when
 * it is constructed, and Start then exports the object and claims the well-known name. The
 * notification server appends each Notify to shown and then emits notified. The watcher records
 * each item that registers and keeps the first one's bus name and path. The free functions make
 * blocking calls on a caller-supplied connection, each with a 5000 ms limit, and turn failures
 * into empty results.
 */
#include "tests/support/desktoppeers.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace zarvelo::test {

namespace {

// The connection name passed here is the one the destructors later hand to disconnectFromBus, so
// each peer has to use a distinct name.
QDBusConnection OwnConnection(const char* name) {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(name));
}

// The object is exported before the name is claimed, so a peer that sees the name appear already
// finds the object. DontQueueService makes the claim fail at once while another owner holds the
// name, and Start then returns false.
bool Own(QDBusConnection& bus, const QString& name, const QString& path, QObject* object) {
    if (!bus.isConnected() ||
        !bus.registerObject(path, object,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties)) {
        return false;
    }
    return bus.interface()
               ->registerService(name, QDBusConnectionInterface::DontQueueService)
               .value() == QDBusConnectionInterface::ServiceRegistered;
}

// One (ia{sv}av) layout node of a dbusmenu.
struct Node {
    int id = 0;
    QVariantMap props;
    // Children nest to any depth. On the wire, each one arrives as a variant holding another
    // (ia{sv}av) structure.
    std::vector<Node> children;
};

// Recurses once for each child variant, unwrapping it to a QDBusArgument first. The array has to
// be read to its end before endArray and endStructure will close the node.
Node ReadNode(const QDBusArgument& arg) {
    Node node;
    arg.beginStructure();
    arg >> node.id >> node.props;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        node.children.push_back(ReadNode(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

} // namespace

NotificationServer::NotificationServer() : bus_(OwnConnection("test-notifications")) {}

// Releases the name first and only then drops the private connection.
NotificationServer::~NotificationServer() {
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool NotificationServer::Start() {
    return Own(bus_, QStringLiteral("org.freedesktop.Notifications"),
               QStringLiteral("/org/freedesktop/Notifications"), this);
}

// Every call is recorded, replacements included. Example: two new notifications get ids 1 and 2,
// and a later call with replacesId 1 returns 1 without advancing nextId_.
uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString&,
                                const QString& summary, const QString& body, const QStringList&,
                                const QVariantMap& hints, int) {
    shown.push_back({appName, replacesId, summary, body, hints});
    // The signal is emitted after the push, so a slot connected to it already sees the new entry
    // in shown.
    Q_EMIT notified();
    return replacesId != 0 ? replacesId : nextId_++;
}

QStringList NotificationServer::GetCapabilities() {
    return {QStringLiteral("body"), QStringLiteral("body-images")};
}

// The non-const reference arguments go back to the caller as extra reply arguments, after the
// returned server name.
QString NotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                 QString& specVersion) {
    vendor = QStringLiteral("tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test-notifications");
}

// Does nothing, so shown keeps every notification that arrived.
void NotificationServer::CloseNotification(uint) {}

StatusNotifierWatcher::StatusNotifierWatcher() : bus_(OwnConnection("test-watcher")) {}

StatusNotifierWatcher::~StatusNotifierWatcher() {
    bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool StatusNotifierWatcher::Start() {
    return Own(bus_, QStringLiteral("org.kde.StatusNotifierWatcher"),
               QStringLiteral("/StatusNotifierWatcher"), this);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath,
                                                       const QDBusMessage& message) {
    // An item names either its bus name (object /StatusNotifierItem) or its
    // object path on the caller's connection.
    const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
    const QString service = isPath ? message.service() : serviceOrPath;
    const QString path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
    // Duplicates are kept. Example: "/Menu" sent from ":1.7" is stored as ":1.7/Menu", and
    // "org.a.B" is stored as "org.a.B/StatusNotifierItem".
    items_ << service + path;
    // Only the first registration sets ItemService and ItemPath. Later items are only appended to
    // items_.
    if (service_.isEmpty()) {
        service_ = service;
        path_ = path;
    }
    Q_EMIT StatusNotifierItemRegistered(service + path);
}

// Host registration is ignored, because IsStatusNotifierHostRegistered always reports true.
void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

// Sends AboutToShow on the root (id 0) first and ignores its reply. It then requests the whole
// layout: parent 0, depth -1, and an empty list that asks for every property. The reply carries
// the layout as its second argument. Only the root's direct children become entries. Deeper nodes
// are parsed but dropped.
std::vector<MenuEntry> ReadMenu(QDBusConnection& bus, const QString& service, const QString& path) {
    const QString iface = QStringLiteral("com.canonical.dbusmenu");
    QDBusMessage about =
        QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("AboutToShow"));
    about << 0;
    bus.call(about, QDBus::Block, 5000);
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    std::vector<MenuEntry> entries;
    // An error reply and a reply that is too short both give the same empty result as a menu with
    // no entries.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        return entries;
    }
    const Node root = ReadNode(reply.arguments().at(1).value<QDBusArgument>());
    for (const Node& child : root.children) {
        if (child.props.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
            continue;
        }
        QString label = child.props.value(QStringLiteral("label")).toString();
        label.remove(QLatin1Char('_')); // dbusmenu marks access keys with '_'
        // An entry without an "enabled" property counts as enabled.
        entries.push_back(
            {child.id, label, child.props.value(QStringLiteral("enabled"), true).toBool()});
    }
    return entries;
}

QVariant ReadItemProperty(QDBusConnection& bus, const QString& service, const QString& path,
                          const QString& name) {
    // A plain Properties.Get: a QDBusInterface would introspect the object
    // and keep the meta-object it builds for as long as the process runs.
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    // A failed call returns an invalid QVariant. On success, the outer variant is unwrapped.
    // Structured properties still come back as a QDBusArgument that the caller has to demarshal.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

// Returns an empty string when the property cannot be read. Otherwise it returns title, newline,
// text, so an empty title gives a result that starts with a newline.
QString ReadToolTip(QDBusConnection& bus, const QString& service, const QString& path) {
    const QVariant value = ReadItemProperty(bus, service, path, QStringLiteral("ToolTip"));
    if (!value.isValid()) {
        return {};
    }
    // (sa(iiay)ss): icon name, icon pixmaps, title, text.
    const auto arg = value.value<QDBusArgument>();
    QString iconName, title, text;
    arg.beginStructure();
    arg >> iconName;
    arg.beginArray();
    // Each pixmap has to be read completely, even though it is thrown away, so that the cursor
    // reaches the title and text.
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> bytes;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> text;
    arg.endStructure();
    return title + QLatin1Char('\n') + text;
}

// Sends Event with the entry id, "clicked", a variant holding 0 and timestamp 0. It returns true
// for any normal reply and false for an error or a timeout.
bool ClickMenuEntry(QDBusConnection& bus, const QString& service, const QString& path, int id) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace zarvelo::test
