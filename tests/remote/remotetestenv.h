#pragma once

// Fixture for the remote tests: a private home with the data paths and a
// settled picture cache, a real catalogue-server on a free loopback port
// that is the configuration and statistics server, a folder of its
// configuration files that tests fill, the partner edition values, and the
// process-wide server values back at their start values around each test.

#include "tests/support/testenv.h"
#include "tools/catalogue-server/catalogueserver.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <string>

namespace zarvelo::test {

class RemoteTest : public TempHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes [OEM] Name and Channel and reads the settings again.
    void SetEdition(const QString& name, const QString& channel);
    // A file of the server's configuration folder (path starts with '/'),
    // with this modification time (invalid: now).
    void ServeFile(const QString& path, const QByteArray& bytes,
                   const QDateTime& modified = QDateTime());
    // Makes the web cache's copy of this address old enough to be checked.
    static void AgeCachedCopy(const QString& url, qint64 seconds);

    [[nodiscard]] QString url(const QString& path) const { return server_->baseUrl() + path; }
    [[nodiscard]] int gets(const std::string& path) const {
        return server_->requestCount("GET", path);
    }
    [[nodiscard]] int heads(const std::string& path) const {
        return server_->requestCount("HEAD", path);
    }
    [[nodiscard]] QString serverData() const { return home_.root() + QStringLiteral("server/"); }

    std::unique_ptr<server::CatalogueServer> server_;
    QString configDir_;
};

} // namespace zarvelo::test
