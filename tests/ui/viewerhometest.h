#pragma once

// Base fixture of the window tests: a temporary home with the viewer's
// program and data paths and its settings on one fixed drive; the settings
// are freed at the end.

#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tests/support/fakedrives.h"
#include "tests/support/programfolder.h"
#include "tests/support/testenv.h"

#include <QDir>

#include <memory>

namespace zarvelo::test {

class ViewerHomeTest : public TempHomeTest {
protected:
    void SetUp() override {
        InitProgramPathsWithoutService(home_);
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        drives_ = std::make_shared<FakeDriveList>(
            QList<FakeDrive>{{QStringLiteral("/"), platform::DriveType::Fixed, 100}},
            QStringLiteral("/"), home_.cacheHome());
        InitSettings(drives_);
    }
    void TearDown() override { FreeSettings(); }
    // Points the catalogue, configuration and statistics addresses at base.
    static void UseServer(const QString& base) {
        platform::IniFile config(ConfigFile());
        for (const char* key : {"Catalogue", "Config", "Stats"}) {
            ASSERT_TRUE(config.writeString(QStringLiteral("Servers"), QLatin1String(key), base));
        }
    }

    std::shared_ptr<FakeDriveList> drives_;
};

} // namespace zarvelo::test
