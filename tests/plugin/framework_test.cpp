// The plug-in library in the browser stand-in: entry points and their codes,
// instances and class choice by MIME type, the window calls, the scriptable
// object and the script bridge. Most cases use npkvex_testplugin.so (the
// framework plus the test classes of testclasses.cpp); the library's own
// exports and its one class are checked on npkvex.so itself.

#include "tests/support/npapi-host/npapihost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace zarvelo::test {
namespace {

// Both paths are compile-time definitions; kLibrary is the shipped library and kTestLibrary the
// one with the test classes.
const std::string kLibrary = ZV_NPKVEX_PATH;
const std::string kTestLibrary = ZV_TESTPLUGIN_PATH;
constexpr const char* kKvexMime = "application/x-npkvex-WallpaperCtrl-plugin";

// ---- exports and entry points ------------------------------------------------------

TEST(PluginExportsTest, OnlyTheNpapiEntryPointsAreExported) {
    // Lists only the symbols the library defines in its dynamic table; the path is single-quoted
    // so blanks in it survive the shell.
    FILE* nm = popen(("nm -D --defined-only '" + kLibrary + "'").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> names;
    char line[512];
    // Each line ends in the symbol name; the line end is cut, then everything after the last blank
    // is kept (with no blank, npos + 1 is 0 and the whole line is kept).
    while (std::fgets(line, sizeof(line), nm) != nullptr) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    // A non-zero status means nm failed, and the set read above would then prove nothing.
    ASSERT_EQ(pclose(nm), 0);
    EXPECT_EQ(names, (std::set<std::string>{"NP_GetEntryPoints", "NP_GetMIMEDescription",
                                            "NP_GetValue", "NP_Initialize", "NP_Shutdown"}));
}

// A Linux browser asks for the MIME text, name and description before any instance exists, so
// NP_GetValue must answer with a null instance; NPPVpluginNeedsXEmbed gets a generic error.
TEST(PluginExportsTest, LinuxBrowserQueriesWithoutAnInstance) {
    NpapiHost host(kLibrary);
    ASSERT_NE(host.NP_GetMIMEDescription, nullptr);
    EXPECT_STREQ(host.NP_GetMIMEDescription(),
                 "application/x-npkvex-WallpaperCtrl-plugin::Zarvelo Control plugin");
    const char* text = nullptr;
    EXPECT_EQ(host.NP_GetValue(nullptr, NPPVpluginNameString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Zarvelo");
    EXPECT_EQ(host.NP_GetValue(nullptr, NPPVpluginDescriptionString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Zarvelo Control plugin");
    EXPECT_EQ(host.NP_GetValue(nullptr, NPPVpluginNeedsXEmbed, &text), NPERR_GENERIC_ERROR);
}

TEST(PluginEntryTest, EmptyTablesAreRefused) {
    NpapiHost host(kLibrary);
    EXPECT_EQ(host.NP_GetEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(host.NP_Initialize(nullptr, nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
}

// browserVersion is the version in the browser's table, code is what start-up must return, and
// urlNotify whether the plug-in fills its urlnotify slot.
struct VersionCase {
    uint16_t browserVersion;
    NPError code;
    bool urlNotify;
};

// Printed in hex, so 0x100 reads as major version 1 in the high byte.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "0x" << std::hex << c.browserVersion;
}

class BrowserVersionTest : public ::testing::TestWithParam<VersionCase> {};

// Whatever the browser version, the plug-in table reports 19 and keeps the size the browser wrote;
// event and javaClass stay empty.
TEST_P(BrowserVersionTest, WindowsOrder) {
    NpapiHost host(kLibrary);
    EXPECT_EQ(host.Start(GetParam().browserVersion), GetParam().code);
    EXPECT_EQ(host.plugin.version, 19);
    EXPECT_EQ(host.plugin.size, sizeof(NPPluginFuncs)); // left as the browser set it
    EXPECT_NE(host.plugin.newp, nullptr);
    EXPECT_NE(host.plugin.destroy, nullptr);
    EXPECT_NE(host.plugin.getvalue, nullptr);
    EXPECT_NE(host.plugin.setvalue, nullptr);
    EXPECT_EQ(host.plugin.event, nullptr);
    EXPECT_EQ(host.plugin.javaClass, nullptr);
    EXPECT_EQ(host.plugin.urlnotify != nullptr, GetParam().urlNotify);
}

// NP_Initialize takes both tables at once here, and the same version rules must apply as in the
// other order.
TEST_P(BrowserVersionTest, LinuxOrderFillsThePluginTableToo) {
    NpapiHost host(kLibrary);
    host.browser.version = GetParam().browserVersion;
    EXPECT_EQ(host.NP_Initialize(&host.browser, &host.plugin), GetParam().code);
    EXPECT_EQ(host.plugin.version, 19);
    EXPECT_NE(host.plugin.newp, nullptr);
    EXPECT_EQ(host.plugin.urlnotify != nullptr, GetParam().urlNotify);
    EXPECT_EQ(host.NP_Shutdown(), NPERR_NO_ERROR);
}

// 0x0100 puts 1 in the high byte and is refused; 8 is the last version without urlnotify, 9 the
// first with it.
INSTANTIATE_TEST_SUITE_P(
    Versions, BrowserVersionTest,
    ::testing::Values(VersionCase{0x0100, NPERR_INCOMPATIBLE_VERSION_ERROR, false},
                      VersionCase{8, NPERR_NO_ERROR, false}, VersionCase{9, NPERR_NO_ERROR, true},
                      VersionCase{27, NPERR_NO_ERROR, true}));

// With size ending at getvalue, every slot from getvalue on lies past the table, so the sentinel
// must survive; it is reset afterwards so nothing later calls address 0x1.
TEST(PluginEntryTest, ShortPluginTableIsNotWrittenPastItsSize) {
    NpapiHost host(kLibrary);
    auto* sentinel = reinterpret_cast<NPError (*)(NPP, NPPVariable, void*)>(0x1);
    host.plugin.size = offsetof(NPPluginFuncs, getvalue);
    host.plugin.getvalue = sentinel;
    EXPECT_EQ(host.NP_GetEntryPoints(&host.plugin), NPERR_NO_ERROR);
    EXPECT_NE(host.plugin.newp, nullptr);
    EXPECT_EQ(host.plugin.getvalue, sentinel);
    host.plugin.getvalue = nullptr;
}

// ---- unloading -------------------------------------------------------------------------

// A browser process that used the library and ends: the library unloaded with
// dlclose first, or still loaded at exit (the runtime then runs its unload
// function among the exit handlers). Either way the process ends cleanly.
struct UnloadCase {
    const char* name;
    // True keeps an extra dlopen reference so the library is still loaded when exit handlers run.
    bool loadedAtExit;
};

class PluginUnloadTest : public ::testing::TestWithParam<UnloadCase> {};

// EXPECT_EXIT runs the block in a child process so its exit handlers really run; codes 3, 4 and 5
// tell which step failed, since any non-zero code fails the check.
TEST_P(PluginUnloadTest, ProcessEndsCleanly) {
    const bool loadedAtExit = GetParam().loadedAtExit;
    EXPECT_EXIT(
        {
            // A reference of the process's own that is never given back.
            if (loadedAtExit && dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
                // _Exit skips the exit handlers, so a failed setup reports its own code and not a
                // crash in unloading.
                std::_Exit(3);
            }
            {
                NpapiHost host(kLibrary);
                if (host.Start() != NPERR_NO_ERROR) {
                    std::_Exit(4);
                }
                const NPP instance = host.New(kKvexMime);
                {
                    const HostObjectRef object = host.Scriptable(instance);
                    if (host.GetProperty(object.get(), "Version").result.str() != "1.0.1") {
                        std::_Exit(5);
                    }
                }
                host.Destroy(instance);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Exits, PluginUnloadTest,
                         ::testing::Values(UnloadCase{"Dlclose", false},
                                           UnloadCase{"LoadedAtExit", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- instances -------------------------------------------------------------------------

class PluginHostTest : public ::testing::Test {
protected:
    // The default argument keeps the fixture default-constructible for gtest, while derived
    // fixtures can still pass another library.
    explicit PluginHostTest(const std::string& library = kTestLibrary) : host_(library) {}
    // Asserting in SetUp means no test body ever runs against a host that failed to start.
    void SetUp() override { ASSERT_EQ(host_.Start(), NPERR_NO_ERROR); }

    // The value of a string property of the instance's scriptable object.
    std::string Text(NPP instance, const std::string& property) {
        // The reference is released on return; the string copied out of the result stays valid.
        const HostObjectRef obj = host_.Scriptable(instance);
        return host_.GetProperty(obj.get(), property).result.str();
    }

    NpapiHost host_;
};

// Each slot called with a null instance must return its own code; the void slots asfile, print and
// urlnotify only need to return at all.
TEST_F(PluginHostTest, NullHandlesAndEmptySlotsAnswerTheirCodes) {
    const NPPluginFuncs& p = host_.plugin;
    EXPECT_EQ(p.setwindow(nullptr, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(p.newstream(nullptr, nullptr, nullptr, 0, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(p.destroystream(nullptr, nullptr, 0), NPERR_GENERIC_ERROR);
    EXPECT_EQ(p.writeready(nullptr, nullptr), 1);
    EXPECT_EQ(p.write(nullptr, nullptr, 0, 0, nullptr), 1);
    p.asfile(nullptr, nullptr, "x");
    p.print(nullptr, nullptr);
    p.urlnotify(nullptr, "http://x/", 0, nullptr);
    EXPECT_EQ(p.getvalue(nullptr, NPPVpluginScriptableNPObject, nullptr),
              NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(p.setvalue(nullptr, NPNVWindowNPObject, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(p.destroy(nullptr, nullptr), NPERR_NO_ERROR);

    // An instance with no plug-in data: destroy succeeds as a no-op and getvalue succeeds without
    // writing its out-pointer.
    NPP_t empty{nullptr, nullptr};
    EXPECT_EQ(p.setwindow(&empty, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(p.destroy(&empty, nullptr), NPERR_NO_ERROR);
    // 0x1 is never dereferenced; it only shows whether getvalue wrote the pointer.
    NPObject* untouched = reinterpret_cast<NPObject*>(0x1);
    EXPECT_EQ(p.getvalue(&empty, NPPVpluginScriptableNPObject, &untouched), NPERR_NO_ERROR);
    EXPECT_EQ(untouched, reinterpret_cast<NPObject*>(0x1));

    // On a live instance, the name string is not answered per instance, while setvalue and
    // newstream succeed and writeready allows 0 bytes.
    const NPP live = host_.New(kKvexMime);
    EXPECT_EQ(p.getvalue(live, NPPVpluginNameString, &untouched), NPERR_GENERIC_ERROR);
    EXPECT_EQ(p.setvalue(live, NPNVWindowNPObject, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(p.newstream(live, nullptr, nullptr, 0, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(p.writeready(live, nullptr), 0);
}

// property is read from the new instance's scriptable object and must hold value, which shows
// which class was built.
struct ChoiceCase {
    const char* mimeType;
    const char* property;
    const char* value;
};

class ClassChoiceTest : public PluginHostTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ClassChoiceTest, ByMimeType) {
    NPError rc = NPERR_GENERIC_ERROR;
    // No attributes are passed; rc receives the code that NPP_New returned.
    const NPP instance = host_.New(GetParam().mimeType, {}, &rc);
    ASSERT_EQ(rc, NPERR_NO_ERROR);
    EXPECT_EQ(Text(instance, GetParam().property), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    MimeTypes, ClassChoiceTest,
    ::testing::Values(
        // Two classes for one MIME type: the one registered last wins.
        ChoiceCase{"application/x-zv-twin", "Name", "B"},
        // Registered as "Application/X-ZV-Probe": letter case does not count.
        ChoiceCase{"APPLICATION/x-zv-probe", "Mime", "APPLICATION/x-zv-probe"},
        ChoiceCase{"application/x-zv-probe2", "Mime", "application/x-zv-probe2"},
        // Everything else reaches the wallpaper class, registered with an empty MIME text.
        ChoiceCase{kKvexMime, "Version", "1.0.1"},
        ChoiceCase{"text/x-anything", "Version", "1.0.1"}));

// Attributes are joined as "name=value;" in the order given, and an empty value keeps its "=".
TEST_F(PluginHostTest, AttributesReachTheInstanceInOrder) {
    const NPP instance =
        host_.New("application/x-zv-probe", {{"type", "x"}, {"id", "kvex"}, {"hidden", ""}});
    EXPECT_EQ(Text(instance, "Params"), "type=x;id=kvex;hidden=;");
}

// LogCapture collects the log lines written while it lives; a throwing constructor must leave
// pdata null, return a generic error and log exactly one line.
TEST_F(PluginHostTest, FailingConstructorGivesErrorAndOneLogLine) {
    LogCapture log;
    NPError rc = NPERR_NO_ERROR;
    const NPP instance = host_.New("application/x-zv-throw", {{"a", "b"}}, &rc);
    EXPECT_EQ(rc, NPERR_GENERIC_ERROR);
    EXPECT_EQ(instance->pdata, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error in NPP_New(): constructor failed"});
}

// Traced: the first call with 0x42 records DAU and the repeat only U; 0x43 and then the null
// window each differ from the handle before, so each adds DAU, giving DAUUDAUDAU.
TEST_F(PluginHostTest, SetWindowCallsDetachAndAttachOnlyForANewHandle) {
    const NPP instance = host_.New("application/x-zv-probe");
    NPWindow window{};
    window.window = reinterpret_cast<void*>(0x42);
    EXPECT_EQ(host_.plugin.setwindow(instance, &window), NPERR_NO_ERROR);
    EXPECT_EQ(host_.plugin.setwindow(instance, &window), NPERR_NO_ERROR);
    EXPECT_EQ(Text(instance, "Calls"), "DAUU");
    window.window = reinterpret_cast<void*>(0x43);
    host_.plugin.setwindow(instance, &window);
    host_.plugin.setwindow(instance, nullptr); // no record: handle 0
    EXPECT_EQ(Text(instance, "Calls"), "DAUUDAUDAU");
}

// ---- the scriptable object ------------------------------------------------------------

TEST_F(PluginHostTest, SameScriptableObjectRetainedForEachRequest) {
    const NPP instance = host_.New(kKvexMime);
    HostObjectRef first = host_.Scriptable(instance);
    HostObjectRef second = host_.Scriptable(instance);
    HostObjectRef third = host_.Scriptable(instance);
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get(), third.get());
    // The instance's own reference plus one for each request.
    EXPECT_EQ(host_.RefCount(first.get()), 4u);
    NPObject* obj = first.get();
    first = HostObjectRef();
    second = HostObjectRef();
    third = HostObjectRef();
    // With the three requests given back only the instance's reference is left, so destroying the
    // instance frees the object.
    EXPECT_EQ(host_.RefCount(obj), 1u);
    host_.Destroy(instance);
    EXPECT_FALSE(host_.Alive(obj));
}

// The test's reference keeps the object alive after its instance is gone; calls on it must then
// fail and it must report no properties.
TEST_F(PluginHostTest, ScriptableObjectOutlivingItsInstanceAnswersNothing) {
    const NPP instance = host_.New(kKvexMime);
    const HostObjectRef obj = host_.Scriptable(instance);
    host_.Destroy(instance);
    ASSERT_TRUE(host_.Alive(obj.get()));
    EXPECT_FALSE(host_.Invoke(obj.get(), "SetWP", {}).ok);
    EXPECT_FALSE(host_.GetProperty(obj.get(), "Version").ok);
    EXPECT_FALSE(host_.HasProperty(obj.get(), "Version"));
}

// Lookups ignore letter case, and a name stays in its own kind: a method never shows as a
// property, nor the other way round.
TEST_F(PluginHostTest, PublishedMembersMatchWithoutLetterCase) {
    const NPP instance = host_.New(kKvexMime);
    const HostObjectRef obj = host_.Scriptable(instance);
    for (const char* name : {"SetWP", "setwp", "SETWP"}) {
        EXPECT_TRUE(host_.HasMethod(obj.get(), name)) << name;
        EXPECT_FALSE(host_.HasProperty(obj.get(), name)) << name;
    }
    for (const char* name : {"Version", "version", "VERSION"}) {
        EXPECT_TRUE(host_.HasProperty(obj.get(), name)) << name;
        EXPECT_FALSE(host_.HasMethod(obj.get(), name)) << name;
        const ScriptCall read = host_.GetProperty(obj.get(), name);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.result.str(), "1.0.1");
    }
    EXPECT_FALSE(host_.GetProperty(obj.get(), "Missing").ok);
}

// An unknown method fails without a script exception but is still logged with its argument count;
// the 300-letter name appears cut to 255 letters in the log.
TEST_F(PluginHostTest, UnpublishedMethodIsNotCalledButLogged) {
    const NPP instance = host_.New(kKvexMime);
    const HostObjectRef obj = host_.Scriptable(instance);
    LogCapture log;
    std::vector<HostVariant> args;
    args.push_back(HostVariant::Int(1));
    const ScriptCall call = host_.Invoke(obj.get(), "NoSuchMethod", std::move(args));
    EXPECT_FALSE(call.ok);
    EXPECT_TRUE(call.exceptions.empty());
    const std::string longName(300, 'x');
    EXPECT_FALSE(host_.Invoke(obj.get(), longName).ok);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Calling method NoSuchMethod, params count: 1",
                                                     "Calling method " + std::string(255, 'x') +
                                                         ", params count: 0"}));
}

// Both writes report the call itself as done and raise the refusal as a script exception instead,
// each also logged; the version keeps "1.0.1".
TEST_F(PluginHostTest, WritingAReadOnlyOrMissingPropertyRaisesAScriptException) {
    const NPP instance = host_.New(kKvexMime);
    const HostObjectRef obj = host_.Scriptable(instance);
    LogCapture log;
    const ScriptCall readOnly = host_.SetProperty(obj.get(), "version", HostVariant::Str("2"));
    EXPECT_TRUE(readOnly.ok);
    EXPECT_EQ(readOnly.exceptions, std::vector<std::string>{"Property version is read-only"});
    const ScriptCall missing = host_.SetProperty(obj.get(), "Colour", HostVariant::Int(1));
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(missing.exceptions, std::vector<std::string>{"Property Colour does not exist"});
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Exception: Property version is read-only",
                                                     "Exception: Property Colour does not exist"}));
    EXPECT_EQ(host_.GetProperty(obj.get(), "Version").result.str(), "1.0.1");
}

// ---- values across the border ----------------------------------------------------------

class ProbeTest : public PluginHostTest {
protected:
    // Every probe test starts with one probe instance and its scriptable object; the ASSERT ends
    // the test if none comes back.
    void SetUp() override {
        PluginHostTest::SetUp();
        instance_ = host_.New("application/x-zv-probe");
        probe_ = host_.Scriptable(instance_);
        ASSERT_NE(probe_.get(), nullptr);
    }
    // The fold expression pushes the arguments in the order written.
    template <typename... A> ScriptCall Call(const std::string& method, A&&... args) {
        std::vector<HostVariant> list;
        (list.push_back(std::forward<A>(args)), ...);
        return host_.Invoke(probe_.get(), method, std::move(list));
    }

    NPP instance_ = nullptr;
    HostObjectRef probe_;
};

TEST_F(ProbeTest, ArgumentsArriveInOleFormAndComeBackUnchanged) {
    // Kinds returns the OLE VARTYPE codes the arguments arrive as: empty 0, null 1, bool 11,
    // 4-byte int 3, double 5, BSTR 8.
    EXPECT_EQ(Call("Kinds", HostVariant(), HostVariant::Null(), HostVariant::Bool(true),
                   HostVariant::Int(7), HostVariant::Double(2.5), HostVariant::Str("s"))
                  .result.str(),
              "0,1,11,3,5,8");

    const ScriptCall i = Call("Echo", HostVariant::Int(-7));
    EXPECT_EQ(i.result.type(), NPVariantType_Int32);
    EXPECT_EQ(i.result.v.value.intValue, -7);
    const ScriptCall d = Call("Echo", HostVariant::Double(2.5));
    EXPECT_EQ(d.result.type(), NPVariantType_Double);
    EXPECT_EQ(d.result.v.value.doubleValue, 2.5);
    const ScriptCall b = Call("Echo", HostVariant::Bool(true));
    EXPECT_EQ(b.result.type(), NPVariantType_Bool);
    // Only the first byte of the value is read, which must be exactly 1.
    unsigned char raw = 0;
    std::memcpy(&raw, &b.result.v.value, 1);
    EXPECT_EQ(raw, 1); // a valid C++ bool, not all bits set
    EXPECT_EQ(Call("Echo", HostVariant::Null()).result.type(), NPVariantType_Null);
    EXPECT_EQ(Call("Echo").result.type(), NPVariantType_Void);

    const ScriptCall s = Call("Echo", HostVariant::Str("wall"));
    EXPECT_EQ(s.result.type(), NPVariantType_String);
    EXPECT_EQ(s.result.str(), "wall");
    // The returned string is NUL-terminated right after its 4 characters.
    EXPECT_EQ(s.result.v.value.stringValue.UTF8Characters[4], '\0');
}

TEST_F(ProbeTest, TextFollowsTheLocaleCharacterSet) {
    const std::string text = "壁纸 é";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(Call("Echo", HostVariant::Str(text)).result.str(), text);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(Call("Echo", HostVariant::Str(text)).result.str(), "?? ?");
}

// An object argument arrives as VARTYPE 13; the plug-in gives back its reference after Kinds, and
// Echo returns the same object with one more reference held by the result until echo goes out of
// scope.
TEST_F(ProbeTest, ObjectArgumentComesBackAsTheSameObjectRetainedOnceMore) {
    HostObjectRef page = host_.NewPageObject();
    {
        const ScriptCall kinds = Call("Kinds", HostVariant::Object(page.get()));
        EXPECT_EQ(kinds.result.str(), "13");
    }
    EXPECT_EQ(host_.RefCount(page.get()), 1u);
    {
        const ScriptCall echo = Call("Echo", HostVariant::Object(page.get()));
        ASSERT_TRUE(echo.ok);
        EXPECT_EQ(echo.result.object(), page.get());
        EXPECT_EQ(host_.RefCount(page.get()), 2u); // ours and the result's
    }
    EXPECT_EQ(host_.RefCount(page.get()), 1u);
}

// A 64-bit integer result (VARTYPE 20) cannot cross back, so the call returns void with a script
// exception; the plug-in's own error text keeps its UTF-8 characters under C.UTF-8, and the locale
// is reset before the checks.
TEST_F(ProbeTest, UnconvertibleResultAndPluginErrorsBecomeScriptExceptions) {
    LogCapture log;
    const ScriptCall int64 = Call("Int64");
    EXPECT_TRUE(int64.ok);
    EXPECT_EQ(int64.result.type(), NPVariantType_Void);
    EXPECT_EQ(int64.exceptions, std::vector<std::string>{"Unsupported variant type: 20"});

    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const ScriptCall fail = Call("Fail", HostVariant::Str("壁纸 failed"));
    std::setlocale(LC_CTYPE, "C");
    EXPECT_TRUE(fail.ok);
    EXPECT_EQ(fail.exceptions, std::vector<std::string>{"壁纸 failed"});
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Calling method Int64, params count: 0",
                                                     "Exception: Unsupported variant type: 20",
                                                     "Calling method Fail, params count: 1",
                                                     "Exception: 壁纸 failed"}));
}

// Writing "value" and reading "Value" meet in one property; storing an object holds a reference
// until the next write replaces it.
TEST_F(ProbeTest, WritablePropertyKeepsTheValue) {
    EXPECT_TRUE(
        host_.SetProperty(probe_.get(), "value", HostVariant::Str("kept")).exceptions.empty());
    EXPECT_EQ(host_.GetProperty(probe_.get(), "Value").result.str(), "kept");
    HostObjectRef page = host_.NewPageObject();
    host_.SetProperty(probe_.get(), "Value", HostVariant::Object(page.get()));
    EXPECT_EQ(host_.RefCount(page.get()), 2u); // the plug-in keeps one
    host_.SetProperty(probe_.get(), "Value", HostVariant::Int(1));
    EXPECT_EQ(host_.RefCount(page.get()), 1u);
}

// The browser-object interface: what plug-in code does with a page object.
TEST_F(ProbeTest, BrowserObjectCallsReachThePage) {
    PageObject* page = nullptr;
    HostObjectRef pageRef = host_.NewPageObject(&page);
    // Fails unless given exactly two arguments; otherwise returns their sum as a 32-bit integer,
    // so 2 and 3 give 5.
    page->methods["add"] = [](const NPVariant* args, uint32_t n, NPVariant* result) {
        if (n != 2) {
            return false;
        }
        result->type = NPVariantType_Int32;
        result->value.intValue = args[0].value.intValue + args[1].value.intValue;
        return true;
    };
    page->properties["name"] = HostVariant::Str("page");
    HostObjectRef child = host_.NewPageObject();
    page->properties["child"] = HostVariant::Object(child.get());
    const auto P = [&] { return HostVariant::Object(pageRef.get()); };
    const auto S = [](const char* s) { return HostVariant::Str(s); };

    EXPECT_EQ(Call("Call", P(), S("add"), HostVariant::Int(2), HostVariant::Int(3))
                  .result.v.value.intValue,
              5);
    EXPECT_EQ(Call("Get", P(), S("name")).result.str(), "page");
    EXPECT_TRUE(Call("Set", P(), S("name"), S("renamed")).exceptions.empty());
    EXPECT_EQ(page->properties["name"].str(), "renamed");
    // Has answers two letters: "m" or "-" for a method, then "p" or "-" for a property.
    EXPECT_EQ(Call("Has", P(), S("add")).result.str(), "m-");
    EXPECT_EQ(Call("Has", P(), S("name")).result.str(), "-p");
    EXPECT_EQ(Call("Eval", P(), S("1+1")).result.str(), "1+1");
    // The host records each script it is asked to evaluate; its result here is the script text
    // itself.
    EXPECT_EQ(host_.evaluated, std::vector<std::string>{"1+1"});
    {
        const ScriptCall prop = Call("ObjProp", P(), S("child"));
        EXPECT_EQ(prop.result.object(), child.get());
    }
    EXPECT_EQ(Call("Remove", P(), S("name")).result.v.value.boolValue, true);
    EXPECT_EQ(page->properties.count("name"), 0u);
    // ObjProp's reference to the child was given back with its result, leaving ours and the page's
    // property entry.
    EXPECT_EQ(host_.RefCount(child.get()), 2u); // ours and the page's
}

struct FailureCase {
    const char* method;
    // With nullptr only the page object is passed, as CallDefault needs.
    const char* member; // second argument; nullptr: none
    const char* exception;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.method << " " << c.exception;
}

class BrowserObjectFailureTest : public ProbeTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// The page refuses property writes and the host refuses evaluation; "number" holds an integer, so
// ObjProp fails as not an object, and each failure must come back as exactly one script exception
// on a completed call.
TEST_P(BrowserObjectFailureTest, BecomesTheScriptException) {
    PageObject* page = nullptr;
    HostObjectRef pageRef = host_.NewPageObject(&page);
    page->failSetProperty = true;
    page->properties["number"] = HostVariant::Int(5);
    host_.failEvaluate = true;
    std::vector<HostVariant> args;
    args.push_back(HostVariant::Object(pageRef.get()));
    if (GetParam().member != nullptr) {
        args.push_back(HostVariant::Str(GetParam().member));
    }
    const ScriptCall call = host_.Invoke(probe_.get(), GetParam().method, std::move(args));
    EXPECT_TRUE(call.ok);
    EXPECT_EQ(call.exceptions, std::vector<std::string>{GetParam().exception});
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BrowserObjectFailureTest,
    ::testing::Values(FailureCase{"Call", "missing", "Call to method 'missing' failed."},
                      FailureCase{"CallDefault", nullptr, "Call to default method failed."},
                      FailureCase{"Eval", "1+1", "Evaluate failed."},
                      FailureCase{"Get", "missing", "Failed to get property 'missing'."},
                      FailureCase{"Set", "x", "Failed to set property 'x'."},
                      FailureCase{"Remove", "missing", "Failed to remove property 'missing'."},
                      FailureCase{"ObjProp", "number", "Variant is not an object."}));

// A null variant and an integer are both refused as objects, but with different messages.
TEST_F(ProbeTest, NonObjectWhereAnObjectIsNeeded) {
    EXPECT_EQ(Call("Get", HostVariant::Null(), HostVariant::Str("x")).exceptions,
              std::vector<std::string>{"Can't create an object from a NULL variant."});
    EXPECT_EQ(Call("Get", HostVariant::Int(1), HostVariant::Str("x")).exceptions,
              std::vector<std::string>{"Variant is not an object."});
}

} // namespace
} // namespace zarvelo::test
