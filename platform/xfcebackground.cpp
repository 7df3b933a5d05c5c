/*
 * Sets and reads XFCE desktop pictures by running xfconf-query on the xfce4-desktop channel.
 * PictureProperties lists the channel and keeps the keys that name a backdrop picture.
 * SetMonitorPictures picks a path for each such key, and SetBackdrop writes the style and the
 * picture and then reads the picture back. CurrentPicture returns the value of the first listed
 * picture key.
 */
#include "platform/xfcebackground.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QRegularExpression>

namespace zarvelo::platform {

namespace {
const QString kQuery = QStringLiteral("xfconf-query");
const QString kChannel = QStringLiteral("xfce4-desktop");

std::optional<QString> ReadProperty(const QString& property) {
    const auto r =
        RunCommand(kQuery, {QStringLiteral("-c"), kChannel, QStringLiteral("-p"), property});
    if (!r.ok()) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(r.out);
    // Only the single trailing newline is removed, so a value that ends in other whitespace stays
    // intact for the comparison in SetBackdrop.
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}
} // namespace

QStringList XfceBackground::PictureProperties() const {
    static const QRegularExpression picture(
        QStringLiteral("^/backdrop/screen\\d+/[^/]+(/workspace\\d+)?/(last-image|image-path)$"));
    const auto r = RunCommand(kQuery, {QStringLiteral("-c"), kChannel, QStringLiteral("-l")});
    QStringList found;
    if (!r.ok()) {
        return found;
    }
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        const QString property = line.trimmed();
        if (picture.match(property).hasMatch()) {
            found << property;
        }
    }
    return found;
}

bool XfceBackground::SetBackdrop(const QString& property, const QString& path) {
    // section(..., 0, -2) drops the last path part, so .../workspace0/last-image gives
    // .../workspace0/image-style.
    const QString style = property.section(QLatin1Char('/'), 0, -2) + "/image-style";
    // -n creates a missing property and -t gives its type. The && skips writing the picture when
    // the style write fails.
    const bool set =
        RunCommand(kQuery, {QStringLiteral("-c"), kChannel, QStringLiteral("-p"), style,
                            QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                            QStringLiteral("-s"), QStringLiteral("3")})
            .ok() &&
        RunCommand(kQuery, {QStringLiteral("-c"), kChannel, QStringLiteral("-p"), property,
                            QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"),
                            QStringLiteral("-s"), path})
            .ok();
    if (!set || ReadProperty(property) != path) {
        DebugLog(QStringLiteral("XFCE: backdrop %1 did not take %2").arg(property, path));
        return false;
    }
    return true;
}

bool XfceBackground::SetPicture(const QString& path) {
    return SetMonitorPictures({MonitorPicture{QString(), path, QPoint()}});
}

bool XfceBackground::SetMonitorPictures(const std::vector<MonitorPicture>& pictures) {
    if (pictures.empty()) {
        return false;
    }
    const QStringList properties = PictureProperties();
    if (properties.isEmpty()) {
        DebugLog(QStringLiteral("XFCE: no backdrop property in xfconf channel %1; "
                                "the desktop cannot show %2")
                     .arg(kChannel, pictures.front().path));
        return false;
    }
    bool took = true;
    for (const QString& property : properties) {
        // /backdrop/screen0/monitorHDMI-1/workspace0/last-image
        const QString monitor = property.section(QLatin1Char('/'), 3, 3);
        // Each backdrop starts with the first entry's path, and any later entry whose monitor name
        // matches overrides it; with duplicate names, the last match wins. SetPicture's single
        // entry has an empty monitor, so every backdrop gets that path.
        QString path = pictures.front().path;
        for (const MonitorPicture& picture : pictures) {
            if (!picture.monitor.isEmpty() &&
                monitor == QStringLiteral("monitor") + picture.monitor) {
                path = picture.path;
            }
        }
        // SetBackdrop is called before "&& took", so one failed backdrop does not stop the others
        // from being set.
        took = SetBackdrop(property, path) && took;
    }
    return took;
}

QString XfceBackground::CurrentPicture() {
    const QStringList properties = PictureProperties();
    return properties.isEmpty() ? QString() : ReadProperty(properties.front()).value_or(QString());
}

} // namespace zarvelo::platform
