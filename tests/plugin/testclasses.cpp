// Extra plug-in classes for the test module npkvex_testplugin.so, which is the
// plug-in framework plus these classes. They register after the library's own
// class, so they win for their MIME types:
//   application/x-zv-twin               TTwinA, then TTwinB (the last one wins)
//   Application/X-ZV-Probe|...probe2    TProbe: window calls, attributes, a
//                                       writable property and methods that
//                                       drive the browser-object interface
//   application/x-zv-throw              a constructor that fails
// Every other MIME type reaches TKvexPlugin.

#include "plugin/browserobject.h"
#include "plugin/npfuncplugin.h"
#include "plugin/npvariant.h"
#include "plugin/pluginerror.h"

#include <vector>

namespace zarvelo::plugin {

namespace {

// The char parameter makes TTwin<'A'> and TTwin<'B'> distinct classes with their own published
// data, and the Name property reports that char, so a test can see which registration answered.
template <char Name> class TTwin : public TFuncPlugin {
public:
    using TFuncPlugin::TFuncPlugin;
    [[nodiscard]] const TPublishedClass& Published() const override { return kPublished; }
    static TVarValue GetName(TPlugin&) { return TVarValue::AnsiStr(std::string(1, Name)); }
    // The null setter makes Name read-only.
    static constexpr TPublishedProperty kProps[] = {{"Name", &GetName, nullptr}};
    static inline const TPublishedClass kPublished{"TTwin", &TFuncPlugin::kPublished, {}, kProps};
};

class TThrowing : public TFuncPlugin {
public:
    // Throws after the TFuncPlugin base is fully built, which exercises the path where creating
    // the plug-in fails.
    explicit TThrowing(const TPluginCreateArgs& args) : TFuncPlugin(args) {
        throw EPluginError("constructor failed");
    }
};

class TProbe : public TFuncPlugin {
public:
    using TFuncPlugin::TFuncPlugin;
    [[nodiscard]] const TPublishedClass& Published() const override { return kPublished; }
    // Defined further down, after the method and property tables it refers to.
    static const TPublishedClass kPublished;

    // Each window callback appends one letter, so the Calls property records the order; for
    // example, attach then update gives "AU".
    void WindowDetaching() override { calls += 'D'; }
    void WindowAttached() override { calls += 'A'; }
    void WindowUpdated() override { calls += 'U'; }

    std::string calls;
    TVarValue stored;
};

// An unchecked cast; it holds because Self is used only from TProbe's property table.
TProbe& Self(TPlugin& p) {
    return static_cast<TProbe&>(p);
}

// The browser object passed as the first argument.
IBrowserObject& Target(std::span<TVarValue> args) {
    // Every browser-object method below needs the target first, so an empty argument list becomes
    // a plug-in error rather than an out-of-range read.
    if (args.empty()) {
        throw EPluginError("no object given");
    }
    return *InterfaceFromValue(args[0], false);
}

std::string Arg(std::span<TVarValue> args, size_t i) {
    // An argument past the end reads as an empty string.
    return i < args.size() ? args[i].ToAnsiString() : std::string();
}

const TPublishedMethod kProbeMethods[] = {
    {"Echo", [](TPlugin&, std::span<TVarValue> a, TVarValue& r) { r = a.empty() ? r : a[0]; }},
    {"Int64", [](TPlugin&, std::span<TVarValue>, TVarValue& r) { r = TVarValue::Int64(7); }},
    {"Fail", [](TPlugin&, std::span<TVarValue> a, TVarValue&) { throw EPluginError(Arg(a, 0)); }},
    {"Kinds",
     [](TPlugin&, std::span<TVarValue> a, TVarValue& r) {
         std::string kinds;
         for (const TVarValue& v : a) {
             // Kinds builds a comma-separated list of each argument's numeric kind; arguments of
             // kinds 3 and 5 give "3,5".
             kinds += (kinds.empty() ? "" : ",") + std::to_string(v.Kind());
         }
         r = TVarValue::AnsiStr(kinds);
     }},
    {"Call",
     [](TPlugin&, std::span<TVarValue> a, TVarValue& r) {
         // Call takes the object, then a method name, then the call's arguments; with two or fewer
         // arguments, the call gets an empty span.
         Target(a).Invoke(Arg(a, 1), a.size() > 2 ? a.subspan(2) : std::span<TVarValue>(), r);
     }},
    {"CallDefault", [](TPlugin&, std::span<TVarValue> a,
                       TVarValue& r) { Target(a).InvokeDefault(a.subspan(1), r); }},
    {"Get",
     [](TPlugin&, std::span<TVarValue> a, TVarValue& r) { Target(a).GetProperty(Arg(a, 1), r); }},
    {"Set",
     [](TPlugin&, std::span<TVarValue> a, TVarValue&) {
         // With no third argument, a default TVarValue is stored.
         Target(a).SetProperty(Arg(a, 1), a.size() > 2 ? a[2] : TVarValue());
     }},
    {"Remove", [](TPlugin&, std::span<TVarValue> a,
                  TVarValue& r) { r = TVarValue::Boolean(Target(a).RemoveProperty(Arg(a, 1))); }},
    {"Has",
     [](TPlugin&, std::span<TVarValue> a, TVarValue& r) {
         IBrowserObject& t = Target(a);
         // Has answers with two letters: "m" or "-" for a method, then "p" or "-" for a property;
         // a name that is only a property gives "-p".
         r = TVarValue::AnsiStr(std::string(t.HasMethod(Arg(a, 1)) ? "m" : "-") +
                                (t.HasProperty(Arg(a, 1)) ? "p" : "-"));
     }},
    {"Eval",
     [](TPlugin&, std::span<TVarValue> a, TVarValue& r) { Target(a).Evaluate(Arg(a, 1), r); }},
    {"ObjProp",
     [](TPlugin&, std::span<TVarValue> a, TVarValue& r) {
         r = TVarValue::Interface(Target(a).GetObjectProperty(Arg(a, 1)).get());
     }},
};

// Calls, Params and Mime are read-only; Value can be read and written through the stored field.
const TPublishedProperty kProbeProps[] = {
    {"Calls", [](TPlugin& p) { return TVarValue::AnsiStr(Self(p).calls); }, nullptr},
    {"Params",
     [](TPlugin& p) {
         std::string text;
         for (size_t i = 0; i < p.ParamNames().size(); ++i) {
             // Reads ParamValues at the same index, so it relies on there being at least as many
             // values as names; each pair becomes "name=value;".
             text += p.ParamNames()[i] + "=" + p.ParamValues()[i] + ";";
         }
         return TVarValue::AnsiStr(text);
     },
     nullptr},
    {"Mime", [](TPlugin& p) { return TVarValue::AnsiStr(p.MimeType()); }, nullptr},
    {"Value", [](TPlugin& p) { return Self(p).stored; },
     [](TPlugin& p, const TVarValue& v) { Self(p).stored = v; }},
};

const TPublishedClass TProbe::kPublished{"TProbe", &TFuncPlugin::kPublished, kProbeMethods,
                                         kProbeProps};

// Runs before main; constructors with priorities run in ascending order, so this one follows any
// with a lower number.
__attribute__((constructor(1100))) void RegisterTestClasses() {
    RegisterFuncPlugin("application/x-zv-twin", PluginClassOf<TTwin<'A'>>);
    RegisterFuncPlugin("application/x-zv-twin", PluginClassOf<TTwin<'B'>>);
    // The '|' puts two MIME types on one class, spelled in different cases.
    RegisterFuncPlugin("Application/X-ZV-Probe|application/x-zv-probe2", PluginClassOf<TProbe>);
    RegisterFuncPlugin("application/x-zv-throw", PluginClassOf<TThrowing>);
}

} // namespace

} // namespace zarvelo::plugin
