#include "platform/plasmabackground.h"

#include "platform/debuglog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zarvelo::platform {

namespace {
constexpr int kTimeoutMs = 10000;

// Output lines of the scripts:
//   locked                      the shell's widgets are locked
//   plugin <id> <plugin>        desktop <id> uses another wallpaper plugin
//   image <id> <url>            desktop <id> now holds <url>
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
    if (url !== null) {
        d.writeConfig("Image", url);
        d.writeConfig("FillMode", 0);
        d.reloadConfig();
    }
    print("image " + d.id + " " + d.readConfig("Image") + "\n");
}
)";

// A JavaScript string literal for any text: the JSON form of a one-element
// array without its brackets, so no path can break out of the literal.
QString ScriptLiteral(const QString& text) {
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

std::optional<QString> Evaluate(const QString& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        DebugLog(QStringLiteral("KDE Plasma: evaluateScript failed: %1 %2")
                     .arg(reply.errorName(), reply.errorMessage()));
        return std::nullopt;
    }
    return reply.arguments().constFirst().toString();
}

struct ScriptReport {
    bool locked = false;
    QStringList otherPlugins; // "<id> <plugin>"
    QStringList images;       // urls, one per image desktop
};

ScriptReport ParseReport(const QString& output) {
    ScriptReport report;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == QLatin1String("locked")) {
            report.locked = true;
        } else if (line.startsWith(QLatin1String("plugin "))) {
            report.otherPlugins << line.mid(7);
        } else if (line.startsWith(QLatin1String("image "))) {
            report.images << line.mid(6).section(QLatin1Char(' '), 1);
        }
    }
    return report;
}
} // namespace

QString PlasmaBackground::SetScript(const QString& url) {
    return QStringLiteral("var url = %1;").arg(ScriptLiteral(url)) + QString::fromUtf8(kScriptBody);
}

QString PlasmaBackground::ReadScript() {
    return QStringLiteral("var url = null;") + QString::fromUtf8(kScriptBody);
}

bool PlasmaBackground::SetPicture(const QString& path) {
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const auto output = Evaluate(SetScript(url));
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
    for (const QString& image : report.images) {
        if (image != url) {
            DebugLog(
                QStringLiteral("KDE Plasma: a desktop holds %1 instead of %2").arg(image, url));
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
    const QUrl url(report.images.front());
    return url.isLocalFile() ? url.toLocalFile() : report.images.front();
}

} // namespace zarvelo::platform
