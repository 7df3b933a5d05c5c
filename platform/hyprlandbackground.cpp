#include "platform/hyprlandbackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zarvelo::platform {

namespace {
const QString kHyprctl = QStringLiteral("hyprctl");
const QString kHyprpaper = QStringLiteral("hyprpaper");

// One hyprpaper request; its answer, or nullopt when hyprctl failed or
// hyprpaper did not answer.
std::optional<QByteArray> Ask(const QStringList& request) {
    const auto r = RunCommand(kHyprctl, QStringList{kHyprpaper} + request);
    if (!r.ok()) {
        return std::nullopt;
    }
    return r.out.trimmed();
}

bool AskOk(const QStringList& request) {
    const auto answer = Ask(request);
    if (answer != QByteArray("ok")) {
        DebugLog(QStringLiteral("Hyprland: hyprpaper %1 answered \"%2\"")
                     .arg(request.join(' '), QString::fromUtf8(answer.value_or("(nothing)"))));
        return false;
    }
    return true;
}

QStringList MonitorNames() {
    const auto r = RunCommand(kHyprctl, {QStringLiteral("-j"), QStringLiteral("monitors")});
    QStringList names;
    if (r.ok()) {
        for (const auto& monitor : QJsonDocument::fromJson(r.out).array()) {
            const QString name = monitor.toObject().value(QStringLiteral("name")).toString();
            if (!name.isEmpty()) {
                names << name;
            }
        }
    }
    return names;
}
} // namespace

std::optional<QList<std::pair<QString, QString>>>
HyprlandBackground::ParseListActive(const QByteArray& answer) {
    QList<std::pair<QString, QString>> shown;
    for (const QString& line :
         QString::fromUtf8(answer).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1String(" = "));
        const bool fallback = line.startsWith(QLatin1String("= "));
        if (eq < 0 && !fallback) {
            return std::nullopt;
        }
        shown.append(fallback ? std::pair{QString(), line.mid(2)}
                              : std::pair{line.left(eq), line.mid(eq + 3)});
    }
    return shown;
}

bool HyprlandBackground::SetPicture(const QString& path) {
    return SetMonitorPictures({MonitorPicture{QString(), path, QPoint()}});
}

bool HyprlandBackground::SetMonitorPictures(const std::vector<MonitorPicture>& pictures) {
    if (pictures.empty()) {
        return false;
    }
    const QString first = pictures.front().path;
    QStringList paths;
    for (const MonitorPicture& picture : pictures) {
        if (!paths.contains(picture.path)) {
            paths << picture.path;
        }
    }
    // "preload" is the first request: no answer means hyprpaper is not running.
    for (const QString& path : paths) {
        const auto preload = Ask({QStringLiteral("preload"), path});
        if (!preload) {
            DebugLog(
                QStringLiteral("Hyprland: hyprpaper does not answer; using a background client"));
            return client_.SetMonitorPictures(pictures);
        }
        if (*preload != "ok") {
            DebugLog(QStringLiteral("Hyprland: hyprpaper cannot load %1: %2")
                         .arg(path, QString::fromUtf8(*preload)));
            return false;
        }
    }
    const auto pictureOf = [&](const QString& monitor) {
        for (const MonitorPicture& picture : pictures) {
            if (!monitor.isEmpty() && picture.monitor == monitor) {
                return picture.path;
            }
        }
        return first;
    };
    const QStringList monitors = MonitorNames();
    bool took = true;
    // Each monitor its picture; monitors that come later the first one.
    for (const QString& monitor : monitors + QStringList{QString()}) {
        took =
            AskOk({QStringLiteral("wallpaper"), monitor + QLatin1Char(',') + pictureOf(monitor)}) &&
            took;
    }
    // Frees the pictures no monitor shows any more (hyprpaper keeps each
    // preloaded picture in memory).
    (void)AskOk({QStringLiteral("unload"), QStringLiteral("all")});
    if (!took) {
        return false;
    }
    const auto shown = ParseListActive(Ask({QStringLiteral("listactive")}).value_or(""));
    if (!shown) {
        DebugLog(
            QStringLiteral("Hyprland: hyprpaper cannot list what it shows; it took %1").arg(first));
        return true;
    }
    for (const QString& monitor : monitors) {
        if (!shown->contains(std::pair{monitor, pictureOf(monitor)})) {
            DebugLog(QStringLiteral("Hyprland: monitor %1 does not show %2")
                         .arg(monitor, pictureOf(monitor)));
            return false;
        }
    }
    return true;
}

QString HyprlandBackground::CurrentPicture() {
    const auto answer = Ask({QStringLiteral("listactive")});
    if (!answer) {
        return client_.CurrentPicture();
    }
    const auto shown = ParseListActive(*answer);
    if (!shown || shown->isEmpty()) {
        return QString();
    }
    // One picture on every monitor; with several, the fallback's (the first
    // monitor's picture, as SetMonitorPictures sets it); else none can be
    // named.
    const QString first = shown->first().second;
    QString fallback;
    bool same = true;
    for (const auto& [monitor, picture] : *shown) {
        same = same && picture == first;
        if (monitor.isEmpty()) {
            fallback = picture;
        }
    }
    return same ? first : fallback;
}

} // namespace zarvelo::platform
