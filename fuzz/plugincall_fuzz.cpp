// The plug-in's script-call dispatch under outside calls, in a browser
// stand-in: a page makes instances of the wallpaper control or of a probe
// class and calls their members with any names and argument values. Nothing
// may crash; an Echo of a value gives that value back (text unchanged in a
// UTF-8 locale); every browser object and every byte of browser memory the
// plug-in took is given back once the instance is gone.
//
// Input: one byte of choices (class, page address), then calls: a kind byte,
// a member name, an argument count and the arguments (each a type byte and
// its value); text pieces end at 0x01.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/textcheck.h"
#include "tests/support/npapi-host/npapihost.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using zarvelo::fuzz::FuzzInput;
using zarvelo::test::HostObjectRef;
using zarvelo::test::HostVariant;
using zarvelo::test::NpapiHost;

// The browser stand-in reports misuse (a release of a dead object, memory it
// did not hand out) as test failures: here each one is a fault.
class AbortOnFailure : public testing::EmptyTestEventListener {
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.failed()) {
            std::fprintf(stderr, "browser stand-in: %s\n", result.message());
            std::abort();
        }
    }
};

NpapiHost* gHost = nullptr;

constexpr const char* kNames[] = {"Echo",  "Int64",   "Fail",   "Kinds",  "Call", "CallDefault",
                                  "Get",   "Set",     "Remove", "Has",    "Eval", "ObjProp",
                                  "SetWP", "Version", "Calls",  "Params", "Mime", "Value"};

std::string Name(FuzzInput& in) {
    const uint8_t pick = in.byte();
    if (pick < 0xF0) {
        return kNames[pick % std::size(kNames)];
    }
    return in.piece().toStdString();
}

HostVariant Argument(FuzzInput& in, NPObject* scriptable) {
    switch (in.byte() % 9) {
    case 0:
        return HostVariant();
    case 1:
        return HostVariant::Null();
    case 2:
        return HostVariant::Bool(in.byte() & 1);
    case 3:
        return HostVariant::Int(int32_t(in.number(4)));
    case 4: {
        const uint64_t bits = in.number(8);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return HostVariant::Double(d);
    }
    case 5:
        return HostVariant::Str(in.piece().toStdString());
    case 6:
        return HostVariant::Object(gHost->Window());
    case 7: {
        HostObjectRef page = gHost->NewPageObject();
        return HostVariant::Object(page.get());
    }
    default:
        return HostVariant::Object(scriptable);
    }
}

bool ValidUtf8(const std::string& s) {
    return zarvelo::fuzz::ValidUtf8(QByteArray(s.data(), qsizetype(s.size())));
}

// An Echo gives its argument back.
void CheckEcho(const HostVariant& arg, const zarvelo::test::ScriptCall& call) {
    FUZZ_CHECK(call.ok);
    const NPVariant& out = call.result.v;
    switch (arg.type()) {
    case NPVariantType_String:
        FUZZ_CHECK(out.type == NPVariantType_String);
        FUZZ_CHECK(ValidUtf8(call.result.str()));
        FUZZ_CHECK(!ValidUtf8(arg.str()) || call.result.str() == arg.str());
        break;
    case NPVariantType_Int32:
        FUZZ_CHECK(out.type == NPVariantType_Int32);
        FUZZ_CHECK(out.value.intValue == arg.v.value.intValue);
        break;
    case NPVariantType_Bool:
        FUZZ_CHECK(out.type == NPVariantType_Bool);
        FUZZ_CHECK(out.value.boolValue == arg.v.value.boolValue);
        break;
    case NPVariantType_Object:
        FUZZ_CHECK(out.type == NPVariantType_Object);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // No call may reach a real session bus or the user's settings.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    testing::UnitTest::GetInstance()->listeners().Append(new AbortOnFailure);
    // The host stays until the process ends, as a browser that keeps the
    // plug-in loaded to the end.
    gHost = new NpapiHost(ZV_FUZZ_PLUGIN);
    FUZZ_CHECK(gHost->loaded());
    FUZZ_CHECK(gHost->Start() == NPERR_NO_ERROR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NpapiHost& host = *gHost;
    FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    const size_t memoryBefore = host.OutstandingMemory();
    host.SetLocation((choices & 2) != 0 ? in.piece().toStdString()
                                        : std::string("http://127.0.0.1:8737/partner/index.html"));
    const char* mime =
        (choices & 1) != 0 ? "application/x-zv-probe" : "application/x-npkvex-WallpaperCtrl-plugin";
    NPP instance = host.New(mime, {{"id", "fuzz"}});
    FUZZ_CHECK(instance != nullptr);
    {
        HostObjectRef scriptable = host.Scriptable(instance);
        FUZZ_CHECK(scriptable.get() != nullptr);
        for (int calls = 0; calls < 8 && !in.empty(); ++calls) {
            const uint8_t kind = in.byte() % 5;
            const std::string name = Name(in);
            switch (kind) {
            case 0: {
                std::vector<HostVariant> args;
                const int count = in.byte() % 5;
                for (int i = 0; i < count; ++i) {
                    args.push_back(Argument(in, scriptable.get()));
                }
                if (name == "Echo" && !args.empty() && (choices & 1) != 0) {
                    HostVariant first = std::move(args.front());
                    args.erase(args.begin());
                    HostVariant copy;
                    host.CopyVariant(first.v, copy.v);
                    args.insert(args.begin(), std::move(first));
                    CheckEcho(copy, host.Invoke(scriptable.get(), name, std::move(args)));
                } else {
                    (void)host.Invoke(scriptable.get(), name, std::move(args));
                }
                break;
            }
            case 1:
                (void)host.GetProperty(scriptable.get(), name);
                break;
            case 2:
                (void)host.SetProperty(scriptable.get(), name, Argument(in, scriptable.get()));
                break;
            case 3:
                (void)host.HasMethod(scriptable.get(), name);
                break;
            default:
                (void)host.HasProperty(scriptable.get(), name);
                break;
            }
        }
    }
    FUZZ_CHECK(host.Destroy(instance) == NPERR_NO_ERROR);
    host.evaluated.clear();
    host.exceptions.clear();
    host.ResetPage();
    FUZZ_CHECK(host.OutstandingMemory() == memoryBefore);
    return 0;
}
