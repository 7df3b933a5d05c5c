#pragma once

// The data folder a service test starts from: a reference server of `count`
// wallpapers (its files in the home's "server" folder) named as the
// catalogue in Config.dat, and no start with the session. Null, with a test
// failure, when any of it cannot be made.

#include "settings/settings.h"
#include "tests/tools/servertestsupport.h"
#include "tools/catalogue-server/catalogueserver.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace zarvelo::test {

inline std::unique_ptr<server::CatalogueServer> StartServiceHome(const QString& homeRoot,
                                                                 int count) {
    server::ServerOptions options;
    options.dataDir = homeRoot + "server";
    options.count = count;
    auto server = StartServer(options);
    if (server == nullptr || !QDir().mkpath(DataDir()) ||
        !WriteIniValue(ConfigFile(), "Servers", "Catalogue", server->baseUrl()) ||
        !WriteIniValue(ConfigFile(), "Main", "AutoStart", "0")) {
        ADD_FAILURE() << "no service home";
        return nullptr;
    }
    return server;
}

} // namespace zarvelo::test
