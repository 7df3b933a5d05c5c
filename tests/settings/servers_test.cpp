/*
 * Checks how the catalogue, config and stats server addresses are read from the [Servers] section
 * of the settings file, and that a fixed default is used when there is no file or the value is
 * refused.
 */
#include "settings/servers.h"

#include "platform/paths.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

class ServersTest : public test::TempHomeTest {
protected:
    void SetUp() override { InitDataPaths(); }
};

TEST_F(ServersTest, ValuesFromTheSettingsFile) {
    const QString def = QStringLiteral("http://127.0.0.1:8737");
    EXPECT_EQ(CatalogueServer(), def); // no file
    const std::pair<const char*, const char*> cases[] = {
        {"https://cat.example:9000/", "https://cat.example:9000"},
        {"  http://127.0.0.1:1234  ", "http://127.0.0.1:1234"},
        {"HTTP://Host/base//", "http://host/base"},
        {"", "http://127.0.0.1:8737"},
        {"ftp://host/", "http://127.0.0.1:8737"},
        {"file:///etc/passwd", "http://127.0.0.1:8737"},
        {"javascript:alert(1)", "http://127.0.0.1:8737"},
        {"http://", "http://127.0.0.1:8737"},
        {"127.0.0.1:8737", "http://127.0.0.1:8737"},
    };
    // Expected results: spaces are trimmed, scheme and host are lower-cased and trailing slashes
    // dropped. An empty value, a scheme other than http or https, a missing host or a missing
    // scheme gives the default.
    for (const auto& [value, expected] : cases) {
        ASSERT_TRUE(test::WriteFile(ConfigFile(), QByteArray("[Servers]\nCatalogue=") + value +
                                                      "\nConfig=http://c\nStats=http://s:1/\n"));
        // Read anew on every call.
        EXPECT_EQ(CatalogueServer(), QString::fromUtf8(expected)) << value;
        EXPECT_EQ(ConfigServer(), QStringLiteral("http://c"));
        EXPECT_EQ(StatsServer(), QStringLiteral("http://s:1"));
    }
}

} // namespace
} // namespace zarvelo
