#pragma once

// Window tests against the reference catalogue server in this process: the
// viewer's home (ViewerHomeTest) plus a server on a free port that the
// settings point at. The server ends after the settings are freed, so no
// transfer of the window outlives it.

#include "tests/tools/servertestsupport.h"
#include "tests/ui/viewerhometest.h"

#include <memory>

namespace zarvelo::test {

class ViewerServerTest : public ViewerHomeTest {
protected:
    void TearDown() override {
        ViewerHomeTest::TearDown();
        server_.reset();
    }
    // Starts the server (120 wallpapers; its data in the temporary home unless
    // options name a folder) and points the settings at it.
    void StartServer(server::ServerOptions options = {}) {
        if (options.dataDir.isEmpty()) {
            options.dataDir = home_.root() + QStringLiteral("server");
        }
        options.count = 120;
        server_ = test::StartServer(options);
        ASSERT_NE(server_, nullptr);
        UseServer(server_->baseUrl());
    }

    std::unique_ptr<server::CatalogueServer> server_;
};

} // namespace zarvelo::test
