/*
 * Asks the session bus's file manager to show a file selected. When that call fails or times out,
 * it opens the file's folder with xdg-open instead, and the caller learns the outcome through
 * done.
 */
#include "platform/filemanager.h"

#include "platform/commandrunner.h"
#include "platform/debuglog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace zarvelo::platform {

namespace {
// How long the ShowItems call may wait before it counts as failed and the folder fallback runs.
constexpr int kFileManagerTimeoutMs = 5000;

ShowItemResult OpenFolder(const QString& path) {
    // absolutePath is the folder that holds the file: "/home/u/a.jpg" gives "/home/u".
    const QString folder = QFileInfo(path).absolutePath();
    return StartDetached(QStringLiteral("xdg-open"), {folder}) ? ShowItemResult::FolderOpened
                                                               : ShowItemResult::Failed;
}
} // namespace

void ShowItemInFileManager(const QString& path, std::function<void(ShowItemResult)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of fully encoded file URIs and a startup id, which is left empty
    // here.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())
                            .toString(QUrl::FullyEncoded)}
         << QString();
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kFileManagerTimeoutMs));
    // The watcher has no parent and is its own context, so it lives until deleteLater in the
    // handler, which runs once when the call ends.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         ShowItemResult result = ShowItemResult::Shown;
                         if (w->isError()) {
                             DebugLog(QStringLiteral("file manager did not answer (%1); "
                                                     "opening the folder of %2")
                                          .arg(w->error().name(), path));
                             result = OpenFolder(path);
                         }
                         if (done) {
                             done(result);
                         }
                     });
}

} // namespace zarvelo::platform
