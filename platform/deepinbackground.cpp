#include "platform/deepinbackground.h"

#include "platform/debuglog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QUrl>

namespace zarvelo::platform {

namespace {
constexpr int kDeepinTimeoutMs = 10000;

// One generation of the daemon's names.
struct DdeNames {
    QString appearance; // service, object and interface share the name
    QString appearancePath;
    QString display;
    QString displayPath;
};

const DdeNames kGenerations[] = {
    {QStringLiteral("org.deepin.dde.Appearance1"), QStringLiteral("/org/deepin/dde/Appearance1"),
     QStringLiteral("org.deepin.dde.Display1"), QStringLiteral("/org/deepin/dde/Display1")},
    {QStringLiteral("com.deepin.daemon.Appearance"),
     QStringLiteral("/com/deepin/daemon/Appearance"), QStringLiteral("com.deepin.daemon.Display"),
     QStringLiteral("/com/deepin/daemon/Display")},
};

QDBusMessage Call(const QString& service, const QString& path, const QString& method,
                  const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kDeepinTimeoutMs);
}

bool Failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

// The generation whose daemon lists the monitors, and the monitors.
std::optional<std::pair<DdeNames, QStringList>> Monitors() {
    for (const DdeNames& names : kGenerations) {
        const QDBusMessage reply =
            Call(names.display, names.displayPath, QStringLiteral("ListOutputNames"));
        if (Failed(reply)) {
            continue;
        }
        const QStringList monitors = reply.arguments().value(0).toStringList();
        if (!monitors.isEmpty()) {
            return std::pair{names, monitors};
        }
    }
    DebugLog(QStringLiteral("Deepin: no Display service lists the monitors"));
    return std::nullopt;
}

QString LocalPath(const QString& shown) {
    const QUrl url(shown);
    return url.isLocalFile() ? url.toLocalFile() : shown;
}

// What monitor shows; nullopt when the daemon cannot tell.
std::optional<QString> Shown(const DdeNames& names, const QString& monitor) {
    const QDBusMessage reply =
        Call(names.appearance, names.appearancePath,
             QStringLiteral("GetCurrentWorkspaceBackgroundForMonitor"), {monitor});
    if (Failed(reply)) {
        return std::nullopt;
    }
    return LocalPath(reply.arguments().value(0).toString());
}
} // namespace

bool DeepinBackground::SetPicture(const QString& path) {
    const auto monitors = Monitors();
    if (!monitors) {
        return false;
    }
    const auto& [names, list] = *monitors;
    for (const QString& monitor : list) {
        const QDBusMessage reply = Call(names.appearance, names.appearancePath,
                                        QStringLiteral("SetMonitorBackground"), {monitor, path});
        if (Failed(reply)) {
            DebugLog(QStringLiteral("Deepin: %1 refused %2 on %3: %4")
                         .arg(names.appearance, path, monitor, reply.errorMessage()));
            return false;
        }
        const auto shown = Shown(names, monitor);
        if (!shown) {
            DebugLog(QStringLiteral("Deepin: %1 cannot say what %2 shows; it took %3")
                         .arg(names.appearance, monitor, path));
        } else if (*shown != path) {
            DebugLog(
                QStringLiteral("Deepin: %1 shows %2 instead of %3").arg(monitor, *shown, path));
            return false;
        }
    }
    return true;
}

QString DeepinBackground::CurrentPicture() {
    const auto monitors = Monitors();
    if (!monitors) {
        return QString();
    }
    const auto& [names, list] = *monitors;
    std::optional<QString> first;
    for (const QString& monitor : list) {
        const auto shown = Shown(names, monitor);
        if (!shown || (first && *first != *shown)) {
            return QString();
        }
        first = shown;
    }
    return first.value_or(QString());
}

} // namespace zarvelo::platform
