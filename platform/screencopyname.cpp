/*
 * Recognises a screen's copy by its folder and its file name together.
 */
#include "platform/screencopyname.h"

#include "platform/paths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zarvelo {

bool IsScreenCopyName(const QString& path) {
    const QFileInfo info(path);
    static const QRegularExpression name(QStringLiteral("^wallpaper-m\\d+(-1)?\\.bmp$"));
    // absolutePath has no trailing slash, so one is added before comparing with PicCacheDir.
    return info.absolutePath() + QLatin1Char('/') == PicCacheDir() &&
           name.match(info.fileName()).hasMatch();
}

} // namespace zarvelo
