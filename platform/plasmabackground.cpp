#include "platform/plasmabackground.h"

#include "platform/debuglog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zarvelo::platform {

namespace {
constexpr int kPlasmaTimeoutMs = 10000;

// Output lines of the scripts:
//   locked                      the shell's widgets are locked
//   plugin <id> <plugin>        desktop <id> uses another wallpaper plugin
//   screen <id> <url>           desktop <id> is given <url>
//   image <id> <url>            desktop <id> now holds <url>
// A desktop takes the picture whose place is its screen's top-left corner;
// a desktop on no screen, or on a screen not named, the first picture.
const char* const kScriptBody = R"(
if (typeof locked !== "undefined" && locked) { print("locked\n"); }
var all = desktops();
for (var i = 0; i < all.length; ++i) {
    var d = all[i];
    if (d.wallpaperPlugin !== "org.kde.image") {
        print("plugin " + d.id + " " + d.wallpaperPlugin + "\n");
        continue;
    }
    d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
    if (pictures !== null) {
        var url = pictures[0].url;
        var g = d.screen >= 0 ? screenGeometry(d.screen) : null;
        for (var k = 0; g && k < pictures.length; ++k) {
            if (pictures[k].x === g.x && pictures[k].y === g.y) { url = pictures[k].url; break; }
        }
        print("screen " + d.id + " " + url + "\n");
        d.writeConfig("Image", url);
        d.writeConfig("FillMode", 0);
        d.reloadConfig();
    }
    print("image " + d.id + " " + d.readConfig("Image") + "\n");
}
)";

QString FileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

std::optional<QString> Evaluate(const QString& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kPlasmaTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        DebugLog(QStringLiteral("KDE Plasma: evaluateScript failed: %1 %2")
                     .arg(reply.errorName(), reply.errorMessage()));
        return std::nullopt;
    }
    return reply.arguments().constFirst().toString();
}

struct ScriptReport {
    bool locked = false;
    QStringList otherPlugins;                  // "<id> <plugin>"
    QList<std::pair<QString, QString>> images; // desktop id and url it holds
    QHash<QString, QString> given;             // desktop id → url it was given
};

ScriptReport ParseReport(const QString& output) {
    ScriptReport report;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString id = line.section(QLatin1Char(' '), 1, 1);
        const QString rest = line.section(QLatin1Char(' '), 2);
        if (line == QLatin1String("locked")) {
            report.locked = true;
        } else if (line.startsWith(QLatin1String("plugin "))) {
            report.otherPlugins << line.mid(7);
        } else if (line.startsWith(QLatin1String("screen "))) {
            report.given.insert(id, rest);
        } else if (line.startsWith(QLatin1String("image "))) {
            report.images.append({id, rest});
        }
    }
    return report;
}
} // namespace

QString PlasmaBackground::SetScript(const std::vector<MonitorPicture>& pictures) {
    QJsonArray list;
    for (const MonitorPicture& picture : pictures) {
        list.append(QJsonObject{{QStringLiteral("x"), picture.origin.x()},
                                {QStringLiteral("y"), picture.origin.y()},
                                {QStringLiteral("url"), FileUrl(picture.path)}});
    }
    // JSON is a JavaScript literal: no path can break out of it.
    return QStringLiteral("var pictures = %1;")
               .arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))) +
           QString::fromUtf8(kScriptBody);
}

QString PlasmaBackground::ReadScript() {
    return QStringLiteral("var pictures = null;") + QString::fromUtf8(kScriptBody);
}

bool PlasmaBackground::SetPicture(const QString& path) {
    return SetMonitorPictures({MonitorPicture{QString(), path, QPoint()}});
}

bool PlasmaBackground::SetMonitorPictures(const std::vector<MonitorPicture>& pictures) {
    if (pictures.empty()) {
        return false;
    }
    const QString path = pictures.front().path;
    const auto output = Evaluate(SetScript(pictures));
    if (!output) {
        return false;
    }
    const ScriptReport report = ParseReport(*output);
    bool took = !report.images.isEmpty() && report.otherPlugins.isEmpty();
    if (report.locked) {
        DebugLog(QStringLiteral("KDE Plasma: the desktop widgets are locked"));
    }
    for (const QString& other : report.otherPlugins) {
        DebugLog(QStringLiteral("KDE Plasma: desktop %1 uses wallpaper plugin %2, not the "
                                "image plugin; it cannot show %3")
                     .arg(other.section(QLatin1Char(' '), 0, 0), other.section(QLatin1Char(' '), 1),
                          path));
    }
    for (const auto& [id, image] : report.images) {
        const QString wanted = report.given.value(id, FileUrl(path));
        if (image != wanted) {
            DebugLog(QStringLiteral("KDE Plasma: desktop %1 holds %2 instead of %3")
                         .arg(id, image, wanted));
            took = false;
        }
    }
    if (report.images.isEmpty()) {
        DebugLog(QStringLiteral("KDE Plasma: no desktop took %1").arg(path));
    }
    return took;
}

QString PlasmaBackground::CurrentPicture() {
    const auto output = Evaluate(ReadScript());
    if (!output) {
        return QString();
    }
    const ScriptReport report = ParseReport(*output);
    if (report.images.isEmpty()) {
        return QString();
    }
    const QUrl url(report.images.front().second);
    return url.isLocalFile() ? url.toLocalFile() : report.images.front().second;
}

} // namespace zarvelo::platform
