// The wallpaper control object end to end: npkvex.so (a copy in a private
// folder, so that "next to the library" is a folder of the test's own) in the
// browser stand-in, fake suite windows on the session bus, and the fake
// installed as kvex_srv where a case needs a service program to start.

#include "suite/suiteprotocol.h"
#include "tests/plugin/suitewatch.h"
#include "tests/support/npapi-host/npapihost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace zarvelo::test {
namespace {

namespace fs = std::filesystem;

const std::string kServiceWindow = suite::BusName(suite::kClassService);
const std::string kCallLine = "Calling method SetWP, params count: 2";
const std::string kReferenceOrigin = "http://127.0.0.1:8737";

class KvexTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("npkvex-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / LibraryFolder());
        fs::copy_file(ZV_NPKVEX_PATH, dir_ / LibraryFolder() / "npkvex.so");
        ::setenv("ZV_FAKE_SUITE_LOG", Path("service.log").c_str(), 1);
        // The stand-in browser's page comes from the reference server's
        // origin; it is allowed as the run command allows it.
        std::ofstream(dir_ / LibraryFolder() / "npkvex-origins.conf") << kReferenceOrigin << "\n";
        ASSERT_FALSE(HasChildProcess());

        host_ = std::make_unique<NpapiHost>((dir_ / LibraryFolder() / "npkvex.so").string());
        ASSERT_EQ(host_->Start(), NPERR_NO_ERROR);
        instance_ = host_->New("application/x-npkvex-WallpaperCtrl-plugin");
        object_ = host_->Scriptable(instance_);
        ASSERT_NE(object_.get(), nullptr);
    }

    void TearDown() override {
        object_ = HostObjectRef();
        host_.reset();
        ::unsetenv("ZV_FAKE_SUITE_LOG");
        fs::remove_all(dir_);
    }

    [[nodiscard]] std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The library's folder under the test's folder: the folder itself, unless
    // a case lays the files out as an installation does.
    [[nodiscard]] virtual fs::path LibraryFolder() const { return "."; }

    // The fake program as kvex_srv next to the library.
    void InstallService() { fs::create_symlink(FakeSuiteWindowProgram(), dir_ / "kvex_srv"); }

    ScriptCall SetWP(std::vector<HostVariant> args) {
        return host_->Invoke(object_.get(), "SetWP", std::move(args));
    }
    ScriptCall SetWP(const std::string& id, const std::string& source) {
        std::vector<HostVariant> args;
        args.push_back(HostVariant::Str(id));
        args.push_back(HostVariant::Str(source));
        return SetWP(std::move(args));
    }

    static inline int counter_ = 0;
    fs::path dir_;
    std::unique_ptr<NpapiHost> host_;
    NPP instance_ = nullptr;
    HostObjectRef object_;
};

TEST_F(KvexTest, SetWPSendsTheRequestToTheServiceOnly) {
    const FakeWindowProcess service(std::string(suite::kClassService), Path("srv.log"));
    const FakeWindowProcess tools(std::string(suite::kClassTools), Path("tools.log"));
    const FakeWindowProcess viewer(std::string(suite::kClassViewer), Path("viewer.log"));
    ASSERT_TRUE(service.started() && tools.started() && viewer.started());

    LogCapture log;
    const ScriptCall call = SetWP("12345", "vexa77");
    EXPECT_TRUE(call.ok);
    EXPECT_TRUE(call.exceptions.empty());
    EXPECT_EQ(call.result.type(), NPVariantType_Void);
    // The message is sent: handled by the time the call returns.
    EXPECT_EQ(ReadLines(Path("srv.log")), std::vector<std::string>{"33468 12345 1 sent"});
    EXPECT_TRUE(ReadLines(Path("tools.log")).empty());
    EXPECT_TRUE(ReadLines(Path("viewer.log")).empty());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kCallLine});
}

struct IdCase {
    const char* name;
    std::function<HostVariant()> id;
    const char* line;
};

void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

class KvexIdTest : public KvexTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(KvexIdTest, IdIsSentAsADecimalNumber) {
    const FakeWindowProcess service(std::string(suite::kClassService), Path("srv.log"));
    ASSERT_TRUE(service.started());
    std::vector<HostVariant> args;
    args.push_back(GetParam().id());
    args.push_back(HostVariant::Str("vexa77"));
    EXPECT_TRUE(SetWP(std::move(args)).exceptions.empty());
    EXPECT_EQ(ReadLines(Path("srv.log")), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Ids, KvexIdTest,
    ::testing::Values(
        IdCase{"script_integer", [] { return HostVariant::Int(12345); }, "33468 12345 1 sent"},
        IdCase{"script_double", [] { return HostVariant::Double(12345); }, "33468 12345 1 sent"},
        IdCase{"negative_text", [] { return HostVariant::Str("-5"); }, "33468 -5 1 sent"},
        IdCase{"not_a_number", [] { return HostVariant::Str("abc"); }, "33468 0 1 sent"},
        IdCase{"beyond_32_bits", [] { return HostVariant::Str("99999999999"); }, "33468 0 1 sent"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoOpCase {
    const char* name;
    std::vector<std::optional<std::string>> args; // nullopt: a null value
};

void PrintTo(const NoOpCase& c, std::ostream* os) {
    *os << c.name;
}

class KvexNoOpTest : public KvexTest, public ::testing::WithParamInterface<NoOpCase> {};

TEST_P(KvexNoOpTest, NothingIsSentAndNothingStarted) {
    InstallService();
    std::vector<HostVariant> args;
    for (const auto& a : GetParam().args) {
        args.push_back(a ? HostVariant::Str(*a) : HostVariant::Null());
    }
    const ScriptCall call = SetWP(std::move(args));
    EXPECT_TRUE(call.ok);
    EXPECT_TRUE(call.exceptions.empty());
    EXPECT_FALSE(HasChildProcess()) << "a program was started";
    EXPECT_FALSE(fs::exists(Path("service.log")));
}

INSTANTIATE_TEST_SUITE_P(Requests, KvexNoOpTest,
                         ::testing::Values(NoOpCase{"source_in_capitals", {"12345", "VEXA77"}},
                                           NoOpCase{"other_source", {"12345", "vexa77 "}},
                                           NoOpCase{"id_alone", {"12345"}},
                                           NoOpCase{"no_arguments", {}},
                                           NoOpCase{"empty_id", {"", "vexa77"}},
                                           NoOpCase{"null_id", {std::nullopt, "vexa77"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvexTest, MissingServiceIsStartedAndTheFirstRequestLost) {
    InstallService();
    BusWatch bus;
    ASSERT_FALSE(bus.HasOwner(kServiceWindow));

    EXPECT_TRUE(SetWP("12345", "vexa77").exceptions.empty());
    EXPECT_TRUE(HasChildProcess());
    ASSERT_TRUE(bus.WaitForOwner(kServiceWindow));
    // The started service is this process's child: end it whatever happens next.
    const struct EndOnExit {
        pid_t pid;
        ~EndOnExit() { EndChild(pid); }
    } service{bus.OwnerPid(kServiceWindow)};
    EXPECT_GT(service.pid, 0);
    EXPECT_TRUE(ReadLines(Path("service.log")).empty());

    // The next request reaches the service that is now running.
    EXPECT_TRUE(SetWP("777", "vexa77").exceptions.empty());
    EXPECT_EQ(ReadLines(Path("service.log")), std::vector<std::string>{"33468 777 1 sent"});
}

TEST_F(KvexTest, NoServiceProgramNextToTheLibraryMeansNothingHappens) {
    LogCapture log;
    EXPECT_TRUE(SetWP("12345", "vexa77").exceptions.empty());
    EXPECT_FALSE(HasChildProcess());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kCallLine});
}

// Laid out as installed: the library in the browsers' plug-in folder, the
// service program in the program folder.
class InstalledKvexTest : public KvexTest {
protected:
    [[nodiscard]] fs::path LibraryFolder() const override { return ZV_INSTALL_PLUGINDIR; }
};

TEST_F(InstalledKvexTest, InstalledLibraryStartsTheServiceFromTheProgramFolder) {
    fs::create_directories(dir_ / ZV_INSTALL_APPDIR);
    fs::create_symlink(FakeSuiteWindowProgram(), dir_ / ZV_INSTALL_APPDIR / "kvex_srv");
    BusWatch bus;
    ASSERT_FALSE(bus.HasOwner(kServiceWindow));

    EXPECT_TRUE(SetWP("12345", "vexa77").exceptions.empty());
    ASSERT_TRUE(bus.WaitForOwner(kServiceWindow));
    const struct EndOnExit {
        pid_t pid;
        ~EndOnExit() { EndChild(pid); }
    } service{bus.OwnerPid(kServiceWindow)};
    EXPECT_GT(service.pid, 0);
    EXPECT_TRUE(SetWP("777", "vexa77").exceptions.empty());
    EXPECT_EQ(ReadLines(Path("service.log")), std::vector<std::string>{"33468 777 1 sent"});
}

struct OriginCase {
    const char* name;
    std::optional<std::string> originsFile; // content of npkvex-origins.conf; nullopt: none
    std::optional<std::string> page;        // nullopt: the browser gives no window object
    bool sent;
    const char* refusal; // start of the one refusal line
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class KvexOriginTest : public KvexTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(KvexOriginTest, OnlyAllowedPagesMayAsk) {
    const OriginCase& c = GetParam();
    if (c.originsFile) {
        std::ofstream(Path("npkvex-origins.conf")) << *c.originsFile;
    } else {
        fs::remove(Path("npkvex-origins.conf"));
    }
    if (c.page) {
        host_->SetLocation(*c.page);
    } else {
        host_->windowAvailable = false;
    }
    const FakeWindowProcess service(std::string(suite::kClassService), Path("srv.log"));
    ASSERT_TRUE(service.started());

    LogCapture log;
    const ScriptCall call = SetWP("12345", "vexa77");
    EXPECT_TRUE(call.ok);
    EXPECT_TRUE(call.exceptions.empty());
    const auto lines = log.Lines();
    if (c.sent) {
        EXPECT_EQ(ReadLines(Path("srv.log")), std::vector<std::string>{"33468 12345 1 sent"});
        EXPECT_EQ(lines, std::vector<std::string>{kCallLine});
    } else {
        EXPECT_TRUE(ReadLines(Path("srv.log")).empty());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], kCallLine);
        EXPECT_TRUE(lines[1].starts_with(c.refusal)) << lines[1];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, KvexOriginTest,
    ::testing::Values(
        OriginCase{"listed_reference_server", kReferenceOrigin + "\n",
                   "http://127.0.0.1:8737/wallpaper/set.html?id=1", true, ""},
        OriginCase{"no_file_allows_nothing", std::nullopt,
                   "http://127.0.0.1:8737/wallpaper/set.html?id=1", false,
                   "SetWP refused: the origin of http://127.0.0.1:8737/wallpaper/set.html?id=1 is "
                   "not allowed"},
        OriginCase{"other_host", kReferenceOrigin, "http://evil.example/wallpaper.html", false,
                   "SetWP refused: the origin of http://evil.example/wallpaper.html is not "
                   "allowed"},
        OriginCase{"other_port", kReferenceOrigin, "http://127.0.0.1:8738/", false,
                   "SetWP refused: the origin of http://127.0.0.1:8738/ is not allowed"},
        OriginCase{"user_info_trick", kReferenceOrigin, "http://127.0.0.1:8737@evil.example/",
                   false, "SetWP refused: the origin of"},
        OriginCase{"listed_partner", "# partner\nhttps://partner.example\n",
                   "https://partner.example/set.html", true, ""},
        OriginCase{"unlisted_reference_server", "https://partner.example\n",
                   "http://127.0.0.1:8737/", false, "SetWP refused: the origin of"},
        OriginCase{"no_window_object", kReferenceOrigin, std::nullopt, false,
                   "SetWP refused: the page's address is unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zarvelo::test
