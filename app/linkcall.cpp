#include "app/linkcall.h"

#include "app/quit.h"
#include "app/startup.h"
#include "platform/debuglog.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "suite/wallpaperid.h"
#include "ui/linkconfirm.h"

#include <QApplication>
#include <QMessageBox>

namespace zarvelo {

namespace {

constexpr QStringView kScheme = u"zarvelo://";
constexpr QStringView kOpen = u"open";
constexpr QStringView kWallpaper = u"wallpaper/";

// The box is shown without blocking, and its finished signal quits the application, so exec
// returns once the user closes it.
int ShowBadLink() {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Zarvelo"),
        QApplication::translate("zarvelo::LinkCall",
                                "这个链接无法打开。Zarvelo 链接只能打开壁纸库中的壁纸。"),
        QMessageBox::Close);
    box.show();
    QObject::connect(&box, &QMessageBox::finished, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

// Prepares paths and settings itself, because the viewer's own start-up is skipped on this path,
// and frees the settings after the window is gone.
int ConfirmWallpaper(qint32 id) {
    WatchViewerQuit();
    InitProgramPaths();
    InitDataPaths();
    InitSettings();
    int code = 0;
    {
        // The window lives in its own block so it is destroyed before FreeSettings runs.
        TFrm_LinkConfirm window(id);
        // Queued, so quit is handled by the event loop after the finished emission has returned.
        QObject::connect(&window, &TFrm_LinkConfirm::finished, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        code = QApplication::exec();
    }
    FreeSettings();
    return code;
}

} // namespace

std::optional<TZarveloLink> ParseZarveloLink(const QString& text) {
    // The length is checked first, so any text longer than kMaxLinkLength (64) characters is
    // refused whatever it holds.
    if (text.size() > kMaxLinkLength || !text.startsWith(kScheme, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    QStringView rest = QStringView(text).mid(kScheme.size());
    // Only one slash is chopped: "open/" becomes "open", but "open//" stays "open/" and is
    // refused.
    if (rest.endsWith(u'/')) {
        rest.chop(1);
    }
    if (rest.compare(kOpen, Qt::CaseInsensitive) == 0) {
        return TZarveloLink{TZarveloLink::Kind::Open, 0};
    }
    if (!rest.startsWith(kWallpaper, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QByteArray digits = rest.mid(kWallpaper.size()).toLatin1();
    // toLatin1 turns what is not Latin-1 into '?', which no id holds.
    const auto id = suite::ParseWallpaperId(std::string_view(digits.constData(), digits.size()));
    if (!id) {
        return std::nullopt;
    }
    return TZarveloLink{TZarveloLink::Kind::Wallpaper, *id};
}

int RunLink(const QString& text) {
    const std::optional<TZarveloLink> link = ParseZarveloLink(text);
    // The refused text is logged cut to kMaxLinkLength characters, with ':' and '/' kept as they
    // are, then the warning box's loop supplies the exit code.
    if (!link) {
        // Percent-encoded: the link's text is outside input, one log line.
        platform::DebugLog(QStringLiteral("link refused: %1")
                               .arg(QString::fromLatin1(
                                   text.left(kMaxLinkLength).toUtf8().toPercentEncoding(":/"))));
        return ShowBadLink();
    }
    if (link->kind == TZarveloLink::Kind::Open) {
        return RunViewer();
    }
    platform::DebugLog(QStringLiteral("link: wallpaper %1 asked for").arg(link->id));
    return ConfirmWallpaper(link->id);
}

} // namespace zarvelo
