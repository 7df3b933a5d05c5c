#pragma once

// NpapiHost: a browser stand-in for plug-in tests, written from the published
// interface. It loads a plug-in library with dlopen, offers the browser
// functions a scripting plug-in uses (memory, identifiers, objects with
// reference counts, invoke / evaluate / get / set / remove property on page
// objects, exceptions, a window object with a location) and drives the
// plug-in's entry points.
//
// Accounting: every object created through the host is counted; a retain or
// release of an object that is no longer alive, memory freed that the host did
// not hand out, and (when the host goes) any object still alive or memory
// still held are test failures. So every object the plug-in received must
// have been released exactly as often as it was retained.
//
// One host at a time per process (the browser functions reach it through a
// process-wide pointer). Single-threaded, like a browser's plug-in thread.

#include "plugin/npapi.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarvelo::test {

class NpapiHost;

// An NPVariant owned by the test; released through the host when it goes.
class HostVariant {
public:
    HostVariant() { v.type = NPVariantType_Void; }
    ~HostVariant();
    HostVariant(HostVariant&& o) noexcept;
    HostVariant& operator=(HostVariant&& o) noexcept;
    HostVariant(const HostVariant&) = delete;
    HostVariant& operator=(const HostVariant&) = delete;

    static HostVariant Null();
    static HostVariant Bool(bool b);
    static HostVariant Int(int32_t i);
    static HostVariant Double(double d);
    static HostVariant Str(const std::string& utf8);
    // Takes a reference of its own on obj.
    static HostVariant Object(NPObject* obj);

    [[nodiscard]] NPVariantType type() const { return v.type; }
    [[nodiscard]] std::string str() const; // a string value's UTF-8 text, else ""
    [[nodiscard]] NPObject* object() const {
        return v.type == NPVariantType_Object ? v.value.objectValue : nullptr;
    }

    NPVariant v{};
};

// One reference on an object, released through the host when it goes.
class HostObjectRef {
public:
    HostObjectRef() = default;
    explicit HostObjectRef(NPObject* adopt) : obj_(adopt) {}
    ~HostObjectRef();
    HostObjectRef(HostObjectRef&& o) noexcept : obj_(std::exchange(o.obj_, nullptr)) {}
    HostObjectRef& operator=(HostObjectRef&& o) noexcept;
    HostObjectRef(const HostObjectRef&) = delete;
    HostObjectRef& operator=(const HostObjectRef&) = delete;
    [[nodiscard]] NPObject* get() const { return obj_; }
    NPObject* release() { return std::exchange(obj_, nullptr); }

private:
    NPObject* obj_ = nullptr;
};

// The outcome of one script call on an object.
struct ScriptCall {
    bool ok = false;
    HostVariant result;
    std::vector<std::string> exceptions; // texts set with NPN_SetException during the call
};

// A scriptable page object: properties and methods the test defines.
class PageObject {
public:
    using Method = std::function<bool(const NPVariant* args, uint32_t count, NPVariant* result)>;

    NPObject header{};
    std::map<std::string, HostVariant> properties;
    std::map<std::string, Method> methods;
    bool failSetProperty = false;
};

class NpapiHost {
public:
    explicit NpapiHost(const std::string& libraryPath);
    ~NpapiHost();
    NpapiHost(const NpapiHost&) = delete;
    NpapiHost& operator=(const NpapiHost&) = delete;

    [[nodiscard]] bool loaded() const { return library_ != nullptr; }

    // The library's exports (null when missing).
    NPError (*NP_GetEntryPoints)(NPPluginFuncs*) = nullptr;
    NPError (*NP_Initialize)(NPNetscapeFuncs*, NPPluginFuncs*) = nullptr;
    NPError (*NP_Shutdown)() = nullptr;
    const char* (*NP_GetMIMEDescription)() = nullptr;
    NPError (*NP_GetValue)(void*, NPPVariable, void*) = nullptr;

    // The browser table offered to the plug-in (edit before Start) and the
    // plug-in table it fills (zeroed, size set).
    NPNetscapeFuncs browser{};
    NPPluginFuncs plugin{};

    // NP_GetEntryPoints, then NP_Initialize with the browser table of this
    // version; returns NP_Initialize's code. NP_Shutdown runs when the host goes.
    NPError Start(uint16_t browserVersion = 27);
    // NP_Shutdown now.
    NPError Shutdown();

    // NPP_New with the attributes; the instance stays until Destroy or the end.
    NPP New(const std::string& mimeType,
            const std::vector<std::pair<std::string, std::string>>& attributes = {},
            NPError* error = nullptr);
    NPError Destroy(NPP instance);
    // NPP_GetValue(15): the instance's scriptable object, a reference of ours.
    HostObjectRef Scriptable(NPP instance, NPError* error = nullptr);

    // Script calls, as the page's script engine makes them.
    ScriptCall Invoke(NPObject* obj, const std::string& name, std::vector<HostVariant> args = {});
    ScriptCall GetProperty(NPObject* obj, const std::string& name);
    ScriptCall SetProperty(NPObject* obj, const std::string& name, HostVariant value);
    [[nodiscard]] bool HasMethod(NPObject* obj, const std::string& name);
    [[nodiscard]] bool HasProperty(NPObject* obj, const std::string& name);

    // Page objects. The window (held by the host) has a "location" object whose
    // "href" is the embedding document's address.
    [[nodiscard]] NPObject* Window() const { return &window_->header; }
    void SetLocation(const std::string& href);
    // Back to a fresh page: the window holds only its location object again
    // (what a page script set on either is page state the browser holds, not
    // the plug-in's).
    void ResetPage();
    // When false, NPN_GetValue(window object) fails.
    bool windowAvailable = true;
    // A new page object: a reference of the caller's own.
    HostObjectRef NewPageObject(PageObject** page = nullptr);
    // Scripts given to NPN_Evaluate, in order; the result is the script text.
    std::vector<std::string> evaluated;
    bool failEvaluate = false;

    [[nodiscard]] bool Alive(NPObject* obj) const { return objects_.count(obj) != 0; }
    [[nodiscard]] uint32_t RefCount(NPObject* obj) const;
    [[nodiscard]] size_t OutstandingMemory() const { return memory_.size(); }

    // Browser functions (the table points at these).
    static NpapiHost& Current();
    void* MemAlloc(uint32_t size);
    void MemFree(void* ptr);
    NPObject* CreateObject(NPP npp, NPClass* cls);
    NPObject* RetainObject(NPObject* obj);
    void ReleaseObject(NPObject* obj);
    void ReleaseVariantValue(NPVariant* v);
    NPIdentifier StringIdentifier(const std::string& name);
    void CopyVariant(const NPVariant& from, NPVariant& to);
    std::vector<std::string> exceptions;

private:
    struct Identifier {
        bool isString;
        std::string text;
        int32_t number;
    };
    friend struct HostFunctions;

    void* Symbol(const char* name);
    void CheckBalanced();

    void* library_ = nullptr;
    bool started_ = false;
    std::list<NPP_t> instances_;
    std::map<NPObject*, bool> objects_;
    std::set<void*> memory_;
    std::map<std::string, std::unique_ptr<Identifier>> stringIds_;
    std::map<int32_t, std::unique_ptr<Identifier>> intIds_;
    PageObject* window_ = nullptr;
    PageObject* location_ = nullptr;
    // Keeps the location object alive even when a page script replaces the
    // window's "location" property.
    HostObjectRef locationRef_;
};

// The NPClass of page objects.
NPClass* PageObjectClass();

// Captures the plug-in's log lines (written to stderr when ZARVELO_LOG_STDERR
// is set, which this object sets) for its lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // The plug-in's lines so far, without their "npkvex: " prefix.
    [[nodiscard]] std::vector<std::string> Lines() const;

private:
    int saved_ = -1;
    int file_ = -1;
};

} // namespace zarvelo::test
