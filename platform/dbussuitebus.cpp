// The session-bus implementation of SuiteBus (see suitebus.h).
#include "platform/suitebus.h"

#include "platform/debuglog.h"
#include "suite/suiteprotocol.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace zarvelo::platform {

namespace {

const QString kInterface = QString::fromLatin1(suite::kInterface.data(), suite::kInterface.size());
const QString kObjectPath =
    QString::fromLatin1(suite::kObjectPath.data(), suite::kObjectPath.size());

// The object exported as /Window on a window's private connection. Its slots
// are the methods of org.zarvelo.Suite.Window.
class SuiteWindowObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zarvelo.Suite.Window")
    Q_PROPERTY(QString Caption READ caption)

public:
    SuiteWindowObject(QString caption, SuiteMessageHandler onMessage, SuiteRestoreHandler onRestore)
        : caption_(std::move(caption)), onMessage_(std::move(onMessage)),
          onRestore_(std::move(onRestore)) {}

    [[nodiscard]] QString caption() const { return caption_; }

    void deliver(quint32 msg, qint64 wParam, qint64 lParam, bool posted) {
        if (onMessage_) {
            onMessage_(msg, wParam, lParam, posted);
        }
    }
    void restore() {
        if (onRestore_) {
            onRestore_();
        }
    }

public Q_SLOTS:
    qint64 SendMessage(uint msg, qint64 wParam, qint64 lParam) {
        deliver(msg, wParam, lParam, false);
        return 0;
    }
    Q_NOREPLY void PostMessage(uint msg, qint64 wParam, qint64 lParam) {
        deliver(msg, wParam, lParam, true);
    }
    void Restore() { restore(); }

private:
    QString caption_;
    SuiteMessageHandler onMessage_;
    SuiteRestoreHandler onRestore_;
};

// Sends and outstanding answers shared by the bus (GUI thread) and its sender
// (sender thread).
struct SendCounter {
    std::mutex lock;
    std::condition_variable idle;
    int pending = 0;
    std::atomic<qint64> timeoutMs{60000};

    void add() {
        const std::lock_guard guard(lock);
        ++pending;
    }
    void done() {
        const std::lock_guard guard(lock);
        --pending;
        idle.notify_all();
    }
};

// Lives on the sender thread: sends the queued messages to other programs one
// after the other, each once the one before was answered or timed out. Its
// waits are asynchronous calls, so the thread can be ended at any time.
class SuiteSender : public QObject {
    Q_OBJECT

public:
    struct Message {
        QString busName;
        quint32 msg;
        qint64 wParam;
        qint64 lParam;
    };

    explicit SuiteSender(SendCounter& counter) : counter_(counter) {}

    // On the sender thread.
    void enqueue(const Message& message) {
        queue_.push_back(message);
        if (!busy_) {
            next();
        }
    }

private:
    void next() {
        busy_ = !queue_.empty();
        if (!busy_) {
            return;
        }
        const Message m = queue_.front();
        queue_.pop_front();
        QDBusMessage call = QDBusMessage::createMethodCall(m.busName, kObjectPath, kInterface,
                                                           QStringLiteral("SendMessage"));
        call.setAutoStartService(false);
        call << uint(m.msg) << qlonglong(m.wParam) << qlonglong(m.lParam);
        const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(
            call, static_cast<int>(counter_.timeoutMs.load()));
        auto* watcher = new QDBusPendingCallWatcher(pending, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, m] {
            watcher->deleteLater();
            const QDBusError error = watcher->error();
            // A receiver that went away meanwhile is skipped, as a missing one is.
            if (error.isValid() && error.type() != QDBusError::ServiceUnknown &&
                error.name() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
                DebugLog(QStringLiteral("suite bus: message %1 to %2 failed: %3 %4")
                             .arg(m.msg)
                             .arg(m.busName, error.name(), error.message()));
            }
            counter_.done();
            next();
        });
    }

    SendCounter& counter_;
    std::deque<Message> queue_;
    bool busy_ = false;
};

class DBusSuiteBus;

class DBusRegistration final : public SuiteWindowRegistration {
public:
    DBusRegistration(DBusSuiteBus& bus, QString busName, QString connectionName,
                     std::unique_ptr<SuiteWindowObject> object)
        : bus_(bus), busName_(std::move(busName)), connectionName_(std::move(connectionName)),
          object_(std::move(object)) {}
    ~DBusRegistration() override;

    [[nodiscard]] QString busName() const override { return busName_; }

private:
    DBusSuiteBus& bus_;
    QString busName_;
    QString connectionName_;
    std::unique_ptr<SuiteWindowObject> object_;
};

class DBusSuiteBus final : public SuiteBus {
public:
    DBusSuiteBus() = default;
    ~DBusSuiteBus() override {
        QObject::disconnect(appGone_);
        endSender();
    }
    DBusSuiteBus(const DBusSuiteBus&) = delete;
    DBusSuiteBus& operator=(const DBusSuiteBus&) = delete;

    std::unique_ptr<SuiteWindowRegistration>
    registerWindow(const QString& className, const QString& caption, SuiteMessageHandler onMessage,
                   SuiteRestoreHandler onRestore) override {
        const QString name = SuiteBusName(className, caption);
        if (local_.contains(name)) {
            return nullptr;
        }
        static QAtomicInteger<int> counter;
        const QString connectionName =
            QStringLiteral("zarvelo-window-%1").arg(counter.fetchAndAddRelaxed(1));
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        if (!connection.isConnected()) {
            DebugLog(QStringLiteral("suite bus: no session bus for window %1").arg(name));
            QDBusConnection::disconnectFromBus(connectionName);
            return nullptr;
        }
        auto object = std::make_unique<SuiteWindowObject>(caption, std::move(onMessage),
                                                          std::move(onRestore));
        const bool exported = connection.registerObject(kObjectPath, object.get(),
                                                        QDBusConnection::ExportAllSlots |
                                                            QDBusConnection::ExportAllProperties);
        const auto reply = connection.interface()->registerService(
            name, QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        if (!exported || !reply.isValid() ||
            reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            DebugLog(QStringLiteral("suite bus: cannot own %1").arg(name));
            connection.unregisterObject(kObjectPath);
            QDBusConnection::disconnectFromBus(connectionName);
            return nullptr;
        }
        local_.insert(name, object.get());
        return std::make_unique<DBusRegistration>(*this, name, connectionName, std::move(object));
    }

    bool windowExists(const QString& className, const QString& caption) override {
        const QString name = SuiteBusName(className, caption);
        if (local_.contains(name)) {
            return true;
        }
        return remoteExists(name);
    }

    bool sendMessage(const QString& className, const QString& caption, quint32 msg, qint64 wParam,
                     qint64 lParam) override {
        const QString name = SuiteBusName(className, caption);
        if (SuiteWindowObject* local = local_.value(name)) {
            local->deliver(msg, wParam, lParam, false);
            return true;
        }
        if (!remoteExists(name)) {
            return false;
        }
        return callRemote(name, QStringLiteral("SendMessage"),
                          {QVariant::fromValue(uint(msg)), QVariant::fromValue(qlonglong(wParam)),
                           QVariant::fromValue(qlonglong(lParam))});
    }

    bool sendInOrder(const QString& className, const QString& caption, quint32 msg, qint64 wParam,
                     qint64 lParam) override {
        const QString name = SuiteBusName(className, caption);
        if (SuiteWindowObject* local = local_.value(name)) {
            local->deliver(msg, wParam, lParam, false);
            return true;
        }
        if (stopped_ || !remoteExists(name)) {
            return false;
        }
        if (!startSender()) { // no event loop to run a sender: wait here
            return sendMessage(className, caption, msg, wParam, lParam);
        }
        counter_.add();
        const SuiteSender::Message message{name, msg, wParam, lParam};
        QPointer<SuiteSender> sender(sender_.get());
        QMetaObject::invokeMethod(
            sender_.get(),
            [sender, message] {
                if (sender) {
                    sender->enqueue(message);
                }
            },
            Qt::QueuedConnection);
        return true;
    }

    int pendingSends() const override {
        const std::lock_guard guard(counter_.lock);
        return counter_.pending;
    }

    void stopSending(std::chrono::milliseconds grace) override {
        stopped_ = true;
        {
            std::unique_lock guard(counter_.lock);
            counter_.idle.wait_for(guard, grace, [this] { return counter_.pending == 0; });
        }
        endSender();
    }

    bool postMessage(const QString& className, const QString& caption, quint32 msg, qint64 wParam,
                     qint64 lParam) override {
        const QString name = SuiteBusName(className, caption);
        if (SuiteWindowObject* local = local_.value(name)) {
            QPointer<SuiteWindowObject> target(local);
            QMetaObject::invokeMethod(
                local,
                [target, msg, wParam, lParam] {
                    if (target) {
                        target->deliver(msg, wParam, lParam, true);
                    }
                },
                Qt::QueuedConnection);
            return true;
        }
        if (!remoteExists(name)) {
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(name, kObjectPath, kInterface,
                                                           QStringLiteral("PostMessage"));
        call.setAutoStartService(false);
        call << uint(msg) << qlonglong(wParam) << qlonglong(lParam);
        if (!QDBusConnection::sessionBus().send(call)) {
            DebugLog(QStringLiteral("suite bus: posting %1 to %2 failed").arg(msg).arg(name));
            return false;
        }
        return true;
    }

    bool restoreWindow(const QString& className, const QString& caption) override {
        const QString name = SuiteBusName(className, caption);
        if (SuiteWindowObject* local = local_.value(name)) {
            local->restore();
            return true;
        }
        if (!remoteExists(name)) {
            return false;
        }
        return callRemote(name, QStringLiteral("Restore"), {});
    }

    std::chrono::milliseconds sendTimeout() const override {
        return std::chrono::milliseconds(counter_.timeoutMs.load());
    }
    void setSendTimeout(std::chrono::milliseconds timeout) override {
        counter_.timeoutMs.store(timeout.count());
    }

    void forget(const QString& name) { local_.remove(name); }

private:
    // Starts the sender thread when it does not run yet; false when there is
    // no application object to tie it to.
    bool startSender() {
        if (thread_ != nullptr) {
            return true;
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return false;
        }
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("suite sender"));
        sender_ = std::make_unique<SuiteSender>(counter_);
        sender_->moveToThread(thread_.get());
        thread_->start();
        // The thread must not outlive the application object.
        appGone_ = QObject::connect(app, &QObject::destroyed, [this] { endSender(); });
        return true;
    }

    // Ends the sender thread; what it had not sent is dropped.
    void endSender() {
        if (thread_ == nullptr) {
            return;
        }
        QObject::disconnect(appGone_);
        thread_->quit();
        thread_->wait();
        sender_.reset(); // the thread has ended: nothing of it runs any more
        thread_.reset();
        const std::lock_guard guard(counter_.lock);
        counter_.pending = 0;
        counter_.idle.notify_all();
    }

    static bool remoteExists(const QString& name) {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (bus == nullptr) {
            return false;
        }
        const auto reply = bus->isServiceRegistered(name);
        return reply.isValid() && reply.value();
    }

    bool callRemote(const QString& name, const QString& method, const QList<QVariant>& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, kObjectPath, kInterface, method);
        call.setAutoStartService(false);
        call.setArguments(args);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            call, QDBus::Block, static_cast<int>(counter_.timeoutMs.load()));
        if (reply.type() == QDBusMessage::ErrorMessage) {
            DebugLog(QStringLiteral("suite bus: %1 to %2 failed: %3 %4")
                         .arg(method, name, reply.errorName(), reply.errorMessage()));
            return false;
        }
        return true;
    }

    QHash<QString, SuiteWindowObject*> local_;
    mutable SendCounter counter_;
    bool stopped_ = false;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<SuiteSender> sender_;
    QMetaObject::Connection appGone_;
};

DBusRegistration::~DBusRegistration() {
    bus_.forget(busName_);
    {
        QDBusConnection connection(connectionName_);
        connection.interface()->unregisterService(busName_);
        connection.unregisterObject(kObjectPath);
    }
    QDBusConnection::disconnectFromBus(connectionName_);
}

} // namespace

QString SuiteBusName(const QString& className, const QString& caption) {
    return QString::fromStdString(suite::BusName(className.toStdString(), caption.toStdString()));
}

std::unique_ptr<SuiteBus> CreateDBusSuiteBus() {
    return std::make_unique<DBusSuiteBus>();
}

SuiteBus& TheSuiteBus() {
    static const std::unique_ptr<SuiteBus> bus = CreateDBusSuiteBus();
    return *bus;
}

} // namespace zarvelo::platform

#include "dbussuitebus.moc"
