// Where the plug-in finds the service program: beside the library first, then
// in the installed program folder reached from the library's folder.
#include "plugin/serviceprogram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zarvelo::plugin {
namespace {

namespace fs = std::filesystem;

struct LookupCase {
    const char* name;
    bool beside;            // kvex_srv next to the library
    bool installed;         // kvex_srv in <root>/lib/zarvelo/
    bool absoluteInstalled; // the installed folder given as an absolute path
    bool emptyLibraryDir;
    const char* expected; // "beside", "installed" or "" for none
};

class ServiceProgramTest : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zv-serviceprogram-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "lib/mozilla/plugins");
        fs::create_directories(root_ / "lib/zarvelo");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Touch(const fs::path& file) { std::ofstream(file) << "#!/bin/sh\n"; }

    fs::path root_;
};

TEST_P(ServiceProgramTest, FirstExistingPlaceWins) {
    const LookupCase& c = GetParam();
    const std::string pluginDir = (root_ / "lib/mozilla/plugins").string() + "/";
    const fs::path beside = root_ / "lib/mozilla/plugins/kvex_srv";
    const fs::path installed = root_ / "lib/zarvelo/kvex_srv";
    if (c.beside) {
        Touch(beside);
    }
    if (c.installed) {
        Touch(installed);
    }
    const std::string folder =
        c.absoluteInstalled ? (root_ / "lib/zarvelo").string() + "/" : "../../zarvelo/";

    const std::string found = ServiceProgramPath(c.emptyLibraryDir ? "" : pluginDir, folder);
    const std::string expected = std::string(c.expected) == "beside" ? beside.string()
                                 : std::string(c.expected) == "installed"
                                     ? fs::canonical(installed).string()
                                     : std::string();
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ServiceProgramTest,
    ::testing::Values(LookupCase{"beside_only", true, false, false, false, "beside"},
                      LookupCase{"beside_before_installed", true, true, false, false, "beside"},
                      LookupCase{"installed_relative", false, true, false, false, "installed"},
                      LookupCase{"installed_absolute", false, true, true, false, "installed"},
                      LookupCase{"nowhere", false, false, false, false, ""},
                      LookupCase{"no_library_folder", true, true, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceProgramBuild, InstalledFolderEndsInSlash) {
    const std::string_view folder = InstalledProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

} // namespace
} // namespace zarvelo::plugin
