/*
 * Decides whether the viewer looks after a catalogue server on this machine and starts one if so.
 * It does this only when the configured catalogue equals kDefaultServer and a catalogue-server
 * program is found, first beside the viewer, otherwise under the build-time ZV_APPDIR_TO_BINDIR
 * folder. The returned OnDemandServer gets port 8737 and arguments that pass the listening socket
 * as descriptor 3 and set the idle exit to kLocalServerIdleSeconds. The caller keeps the object
 * for as long as the server should be looked after.
 */
#include "app/localcatalogue.h"

#include "platform/debuglog.h"
#include "platform/paths.h"
#include "settings/servers.h"

#include <QFileInfo>

#include <chrono>

#ifndef ZV_APPDIR_TO_BINDIR
#error "ZV_APPDIR_TO_BINDIR must name the installed programs folder"
#endif

namespace zarvelo {

namespace {

constexpr quint16 kDefaultPort = 8737;
// Binding a loopback port takes far less; the bound only keeps a stuck
// worker from holding start-up.
constexpr std::chrono::milliseconds kReadyWait{1000};

} // namespace

QString LocalCatalogueProgram() {
    const QString name = QStringLiteral("catalogue-server");
    const QString appDir = AppDir(); // ends in '/'
    const QString beside = appDir + name;
    if (QFileInfo(beside).isExecutable()) {
        return beside;
    }
    // Name is appended directly, so the macro must end in '/'; a relative folder is joined to
    // AppDir(), an absolute one is used alone.
    const QString dir = QStringLiteral(ZV_APPDIR_TO_BINDIR);
    const QString installed = QFileInfo(dir).isAbsolute() ? dir + name : appDir + dir + name;
    // An empty string means no program was found; callers test isEmpty.
    return QFileInfo(installed).isExecutable() ? QFileInfo(installed).absoluteFilePath()
                                               : QString();
}

std::unique_ptr<platform::OnDemandServer> StartLocalCatalogue() {
    // Any other configured catalogue is not this machine's default, so nullptr tells the caller
    // there is nothing to look after.
    if (CatalogueServer() != QLatin1String(kDefaultServer)) {
        return nullptr;
    }
    const QString program = LocalCatalogueProgram();
    if (program.isEmpty()) {
        platform::DebugLog(QStringLiteral("local server: no catalogue-server program installed"));
        return nullptr;
    }
    auto server = std::make_unique<platform::OnDemandServer>(
        kDefaultPort, program,
        QStringList{QStringLiteral("--local"), QStringLiteral("--listen-fd"), QStringLiteral("3"),
                    QStringLiteral("--idle-exit"), QString::number(kLocalServerIdleSeconds)});
    // A server still Pending after the bound is only logged and returned anyway, so early requests
    // may still find it starting.
    if (server->waitReady(kReadyWait) == platform::OnDemandServer::State::Pending) {
        platform::DebugLog(QStringLiteral("local server: not ready yet; starting anyway"));
    }
    return server;
}

} // namespace zarvelo
