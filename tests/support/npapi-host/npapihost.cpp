#include "tests/support/npapi-host/npapihost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvelo::test {

namespace {
NpapiHost* gCurrent = nullptr;
} // namespace

// ---- browser functions ----------------------------------------------------------

struct HostFunctions {
    using Id = NpapiHost::Identifier;

    static void* memalloc(uint32_t size) { return NpapiHost::Current().MemAlloc(size); }
    static void memfree(void* p) { NpapiHost::Current().MemFree(p); }

    static NPError getvalue(NPP /*npp*/, NPNVariable variable, void* value) {
        NpapiHost& host = NpapiHost::Current();
        if (variable == NPNVWindowNPObject && host.windowAvailable) {
            *static_cast<NPObject**>(value) = host.RetainObject(host.Window());
            return NPERR_NO_ERROR;
        }
        return NPERR_GENERIC_ERROR;
    }

    static NPIdentifier getstringidentifier(const NPUTF8* name) {
        return NpapiHost::Current().StringIdentifier(name != nullptr ? name : "");
    }
    static void getstringidentifiers(const NPUTF8** names, int32_t count, NPIdentifier* ids) {
        for (int32_t i = 0; i < count; ++i) {
            ids[i] = getstringidentifier(names[i]);
        }
    }
    static NPIdentifier getintidentifier(int32_t number) {
        auto& slot = NpapiHost::Current().intIds_[number];
        if (!slot) {
            slot = std::make_unique<Id>(Id{false, {}, number});
        }
        return slot.get();
    }
    static bool identifierisstring(NPIdentifier id) { return static_cast<Id*>(id)->isString; }
    static NPUTF8* utf8fromidentifier(NPIdentifier id) {
        const auto* ident = static_cast<Id*>(id);
        if (!ident->isString) {
            return nullptr;
        }
        auto* copy = static_cast<char*>(memalloc(static_cast<uint32_t>(ident->text.size() + 1)));
        std::memcpy(copy, ident->text.c_str(), ident->text.size() + 1);
        return copy;
    }
    static int32_t intfromidentifier(NPIdentifier id) { return static_cast<Id*>(id)->number; }

    static NPObject* createobject(NPP npp, NPClass* cls) {
        return NpapiHost::Current().CreateObject(npp, cls);
    }
    static NPObject* retainobject(NPObject* obj) { return NpapiHost::Current().RetainObject(obj); }
    static void releaseobject(NPObject* obj) { NpapiHost::Current().ReleaseObject(obj); }

    static NPClass* ClassOf(NPObject* obj) {
        if (obj == nullptr || !NpapiHost::Current().Alive(obj)) {
            ADD_FAILURE() << "the plug-in used an object that is not alive";
            return nullptr;
        }
        return obj->_class;
    }

    static bool invoke(NPP, NPObject* obj, NPIdentifier name, const NPVariant* args, uint32_t n,
                       NPVariant* result) {
        result->type = NPVariantType_Void;
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->invoke != nullptr && cls->invoke(obj, name, args, n, result);
    }
    static bool invokeDefault(NPP, NPObject* obj, const NPVariant* args, uint32_t n,
                              NPVariant* result) {
        result->type = NPVariantType_Void;
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->invokeDefault != nullptr &&
               cls->invokeDefault(obj, args, n, result);
    }
    static bool evaluate(NPP, NPObject* obj, NPString* script, NPVariant* result) {
        NpapiHost& host = NpapiHost::Current();
        result->type = NPVariantType_Void;
        if (ClassOf(obj) == nullptr || host.failEvaluate) {
            return false;
        }
        const std::string text(script->UTF8Characters, script->UTF8Length);
        host.evaluated.push_back(text);
        HostVariant echo = HostVariant::Str(text);
        *result = std::exchange(echo.v, NPVariant{NPVariantType_Void, {}});
        return true;
    }
    static bool getproperty(NPP, NPObject* obj, NPIdentifier name, NPVariant* result) {
        result->type = NPVariantType_Void;
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->getProperty != nullptr && cls->getProperty(obj, name, result);
    }
    static bool setproperty(NPP, NPObject* obj, NPIdentifier name, const NPVariant* value) {
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->setProperty != nullptr && cls->setProperty(obj, name, value);
    }
    static bool removeproperty(NPP, NPObject* obj, NPIdentifier name) {
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->removeProperty != nullptr && cls->removeProperty(obj, name);
    }
    static bool hasproperty(NPP, NPObject* obj, NPIdentifier name) {
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->hasProperty != nullptr && cls->hasProperty(obj, name);
    }
    static bool hasmethod(NPP, NPObject* obj, NPIdentifier name) {
        NPClass* cls = ClassOf(obj);
        return cls != nullptr && cls->hasMethod != nullptr && cls->hasMethod(obj, name);
    }
    static void releasevariantvalue(NPVariant* v) { NpapiHost::Current().ReleaseVariantValue(v); }
    static void setexception(NPObject* /*obj*/, const NPUTF8* message) {
        NpapiHost::Current().exceptions.emplace_back(message != nullptr ? message : "");
    }

    // ---- page objects ----
    static PageObject* Page(NPObject* obj) { return reinterpret_cast<PageObject*>(obj); }
    static const std::string& Name(NPIdentifier id) { return static_cast<Id*>(id)->text; }

    static NPObject* pageAllocate(NPP, NPClass*) { return &(new PageObject)->header; }
    static void pageDeallocate(NPObject* obj) { delete Page(obj); }
    static bool pageHasMethod(NPObject* obj, NPIdentifier name) {
        return Page(obj)->methods.count(Name(name)) != 0;
    }
    static bool pageInvoke(NPObject* obj, NPIdentifier name, const NPVariant* args, uint32_t n,
                           NPVariant* result) {
        const auto it = Page(obj)->methods.find(Name(name));
        return it != Page(obj)->methods.end() && it->second(args, n, result);
    }
    static bool pageInvokeDefault(NPObject* obj, const NPVariant* args, uint32_t n,
                                  NPVariant* result) {
        const auto it = Page(obj)->methods.find("");
        return it != Page(obj)->methods.end() && it->second(args, n, result);
    }
    static bool pageHasProperty(NPObject* obj, NPIdentifier name) {
        return Page(obj)->properties.count(Name(name)) != 0;
    }
    static bool pageGetProperty(NPObject* obj, NPIdentifier name, NPVariant* result) {
        const auto it = Page(obj)->properties.find(Name(name));
        if (it == Page(obj)->properties.end()) {
            return false;
        }
        NpapiHost::Current().CopyVariant(it->second.v, *result);
        return true;
    }
    static bool pageSetProperty(NPObject* obj, NPIdentifier name, const NPVariant* value) {
        if (Page(obj)->failSetProperty) {
            return false;
        }
        HostVariant copy;
        NpapiHost::Current().CopyVariant(*value, copy.v);
        Page(obj)->properties[Name(name)] = std::move(copy);
        return true;
    }
    static bool pageRemoveProperty(NPObject* obj, NPIdentifier name) {
        return Page(obj)->properties.erase(Name(name)) != 0;
    }
};

NPClass* PageObjectClass() {
    static NPClass cls{1,
                       &HostFunctions::pageAllocate,
                       &HostFunctions::pageDeallocate,
                       nullptr,
                       &HostFunctions::pageHasMethod,
                       &HostFunctions::pageInvoke,
                       &HostFunctions::pageInvokeDefault,
                       &HostFunctions::pageHasProperty,
                       &HostFunctions::pageGetProperty,
                       &HostFunctions::pageSetProperty,
                       &HostFunctions::pageRemoveProperty,
                       nullptr,
                       nullptr};
    return &cls;
}

// ---- HostVariant / HostObjectRef ------------------------------------------------

HostVariant::~HostVariant() {
    if (v.type == NPVariantType_String || v.type == NPVariantType_Object) {
        NpapiHost::Current().ReleaseVariantValue(&v);
    }
}

HostVariant::HostVariant(HostVariant&& o) noexcept : v(o.v) {
    o.v.type = NPVariantType_Void;
}

HostVariant& HostVariant::operator=(HostVariant&& o) noexcept {
    std::swap(v, o.v);
    return *this;
}

HostVariant HostVariant::Null() {
    HostVariant r;
    r.v.type = NPVariantType_Null;
    return r;
}

HostVariant HostVariant::Bool(bool b) {
    HostVariant r;
    r.v.type = NPVariantType_Bool;
    r.v.value.boolValue = b;
    return r;
}

HostVariant HostVariant::Int(int32_t i) {
    HostVariant r;
    r.v.type = NPVariantType_Int32;
    r.v.value.intValue = i;
    return r;
}

HostVariant HostVariant::Double(double d) {
    HostVariant r;
    r.v.type = NPVariantType_Double;
    r.v.value.doubleValue = d;
    return r;
}

HostVariant HostVariant::Str(const std::string& utf8) {
    HostVariant r;
    auto* chars =
        static_cast<char*>(NpapiHost::Current().MemAlloc(static_cast<uint32_t>(utf8.size() + 1)));
    std::memcpy(chars, utf8.c_str(), utf8.size() + 1);
    r.v.type = NPVariantType_String;
    r.v.value.stringValue = NPString{chars, static_cast<uint32_t>(utf8.size())};
    return r;
}

HostVariant HostVariant::Object(NPObject* obj) {
    HostVariant r;
    r.v.type = NPVariantType_Object;
    r.v.value.objectValue = NpapiHost::Current().RetainObject(obj);
    return r;
}

std::string HostVariant::str() const {
    if (v.type != NPVariantType_String) {
        return {};
    }
    return {v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length};
}

HostObjectRef::~HostObjectRef() {
    if (obj_ != nullptr) {
        NpapiHost::Current().ReleaseObject(obj_);
    }
}

HostObjectRef& HostObjectRef::operator=(HostObjectRef&& o) noexcept {
    std::swap(obj_, o.obj_);
    return *this;
}

// ---- NpapiHost ------------------------------------------------------------------

NpapiHost& NpapiHost::Current() {
    if (gCurrent == nullptr) {
        std::fprintf(stderr, "npapi-host: a browser function was called with no host\n");
        std::abort();
    }
    return *gCurrent;
}

NpapiHost::NpapiHost(const std::string& libraryPath) {
    if (gCurrent != nullptr) {
        ADD_FAILURE() << "only one NpapiHost at a time";
    }
    gCurrent = this;

    browser.size = sizeof(NPNetscapeFuncs);
    browser.version = 27;
    browser.memalloc = &HostFunctions::memalloc;
    browser.memfree = &HostFunctions::memfree;
    browser.getvalue = &HostFunctions::getvalue;
    browser.getstringidentifier = &HostFunctions::getstringidentifier;
    browser.getstringidentifiers = &HostFunctions::getstringidentifiers;
    browser.getintidentifier = &HostFunctions::getintidentifier;
    browser.identifierisstring = &HostFunctions::identifierisstring;
    browser.utf8fromidentifier = &HostFunctions::utf8fromidentifier;
    browser.intfromidentifier = &HostFunctions::intfromidentifier;
    browser.createobject = &HostFunctions::createobject;
    browser.retainobject = &HostFunctions::retainobject;
    browser.releaseobject = &HostFunctions::releaseobject;
    browser.invoke = &HostFunctions::invoke;
    browser.invokeDefault = &HostFunctions::invokeDefault;
    browser.evaluate = &HostFunctions::evaluate;
    browser.getproperty = &HostFunctions::getproperty;
    browser.setproperty = &HostFunctions::setproperty;
    browser.removeproperty = &HostFunctions::removeproperty;
    browser.hasproperty = &HostFunctions::hasproperty;
    browser.hasmethod = &HostFunctions::hasmethod;
    browser.releasevariantvalue = &HostFunctions::releasevariantvalue;
    browser.setexception = &HostFunctions::setexception;
    plugin.size = sizeof(NPPluginFuncs);

    window_ = reinterpret_cast<PageObject*>(CreateObject(nullptr, PageObjectClass()));
    PageObject* location = nullptr;
    locationRef_ = NewPageObject(&location);
    location_ = location;
    window_->properties["location"] = HostVariant::Object(locationRef_.get());
    SetLocation("http://127.0.0.1:8737/wallpaper/index.html");

    library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        ADD_FAILURE() << "dlopen " << libraryPath << ": " << dlerror();
        return;
    }
    NP_GetEntryPoints = reinterpret_cast<decltype(NP_GetEntryPoints)>(Symbol("NP_GetEntryPoints"));
    NP_Initialize = reinterpret_cast<decltype(NP_Initialize)>(Symbol("NP_Initialize"));
    NP_Shutdown = reinterpret_cast<decltype(NP_Shutdown)>(Symbol("NP_Shutdown"));
    NP_GetMIMEDescription =
        reinterpret_cast<decltype(NP_GetMIMEDescription)>(Symbol("NP_GetMIMEDescription"));
    NP_GetValue = reinterpret_cast<decltype(NP_GetValue)>(Symbol("NP_GetValue"));
}

NpapiHost::~NpapiHost() {
    while (!instances_.empty()) {
        Destroy(&instances_.front());
    }
    if (started_) {
        Shutdown();
    }
    ReleaseObject(&window_->header);
    locationRef_ = HostObjectRef();
    CheckBalanced();
    if (library_ != nullptr) {
        dlclose(library_);
    }
    gCurrent = nullptr;
}

void* NpapiHost::Symbol(const char* name) {
    return dlsym(library_, name);
}

void NpapiHost::CheckBalanced() {
    for (const auto& [obj, alive] : objects_) {
        ADD_FAILURE() << "object " << obj << " still has " << obj->referenceCount
                      << " reference(s) after everyone released theirs";
    }
    for (void* p : memory_) {
        ADD_FAILURE() << "browser memory " << p << " was never freed";
    }
    // Free what is left so that the leak checker does not report it twice.
    while (!objects_.empty()) {
        NPObject* obj = objects_.begin()->first;
        objects_.erase(objects_.begin());
        if (obj->_class != nullptr && obj->_class->deallocate != nullptr) {
            obj->_class->deallocate(obj);
        } else {
            std::free(obj);
        }
    }
    for (void* p : memory_) {
        std::free(p);
    }
    memory_.clear();
}

NPError NpapiHost::Start(uint16_t browserVersion) {
    browser.version = browserVersion;
    if (NP_GetEntryPoints == nullptr || NP_Initialize == nullptr) {
        ADD_FAILURE() << "the library lacks its entry points";
        return NPERR_GENERIC_ERROR;
    }
    const NPError entry = NP_GetEntryPoints(&plugin);
    if (entry != NPERR_NO_ERROR) {
        return entry;
    }
    started_ = true;
    return NP_Initialize(&browser, nullptr);
}

NPError NpapiHost::Shutdown() {
    started_ = false;
    return NP_Shutdown != nullptr ? NP_Shutdown() : NPError{NPERR_GENERIC_ERROR};
}

NPP NpapiHost::New(const std::string& mimeType,
                   const std::vector<std::pair<std::string, std::string>>& attributes,
                   NPError* error) {
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (const auto& [n, v] : attributes) {
        names.push_back(n);
        values.push_back(v);
    }
    std::vector<char*> argn;
    std::vector<char*> argv;
    for (size_t i = 0; i < names.size(); ++i) {
        argn.push_back(names[i].data());
        argv.push_back(values[i].data());
    }
    instances_.push_back(NPP_t{nullptr, this});
    NPP npp = &instances_.back();
    std::string mime = mimeType;
    const NPError rc =
        plugin.newp(mime.data(), npp, 1 /* embedded */, static_cast<int16_t>(argn.size()),
                    argn.data(), argv.data(), nullptr);
    if (error != nullptr) {
        *error = rc;
    }
    return npp;
}

NPError NpapiHost::Destroy(NPP instance) {
    const NPError rc = plugin.destroy(instance, nullptr);
    instances_.remove_if([&](const NPP_t& i) { return &i == instance; });
    return rc;
}

HostObjectRef NpapiHost::Scriptable(NPP instance, NPError* error) {
    NPObject* obj = nullptr;
    const NPError rc = plugin.getvalue(instance, NPPVpluginScriptableNPObject, &obj);
    if (error != nullptr) {
        *error = rc;
    }
    if (obj != nullptr && !Alive(obj)) {
        ADD_FAILURE() << "the plug-in returned an object the browser does not know";
        return {};
    }
    return HostObjectRef(obj);
}

ScriptCall NpapiHost::Invoke(NPObject* obj, const std::string& name,
                             std::vector<HostVariant> args) {
    exceptions.clear();
    std::vector<NPVariant> raw;
    for (const HostVariant& a : args) {
        raw.push_back(a.v);
    }
    ScriptCall call;
    call.ok = HostFunctions::invoke(nullptr, obj, StringIdentifier(name), raw.data(),
                                    static_cast<uint32_t>(raw.size()), &call.result.v);
    call.exceptions = std::move(exceptions);
    exceptions.clear();
    return call;
}

ScriptCall NpapiHost::GetProperty(NPObject* obj, const std::string& name) {
    exceptions.clear();
    ScriptCall call;
    call.ok = HostFunctions::getproperty(nullptr, obj, StringIdentifier(name), &call.result.v);
    call.exceptions = std::move(exceptions);
    exceptions.clear();
    return call;
}

ScriptCall NpapiHost::SetProperty(NPObject* obj, const std::string& name, HostVariant value) {
    exceptions.clear();
    ScriptCall call;
    call.ok = HostFunctions::setproperty(nullptr, obj, StringIdentifier(name), &value.v);
    call.exceptions = std::move(exceptions);
    exceptions.clear();
    return call;
}

bool NpapiHost::HasMethod(NPObject* obj, const std::string& name) {
    return HostFunctions::hasmethod(nullptr, obj, StringIdentifier(name));
}

bool NpapiHost::HasProperty(NPObject* obj, const std::string& name) {
    return HostFunctions::hasproperty(nullptr, obj, StringIdentifier(name));
}

void NpapiHost::SetLocation(const std::string& href) {
    location_->properties["href"] = HostVariant::Str(href);
}

void NpapiHost::ResetPage() {
    window_->properties.clear();
    window_->properties["location"] = HostVariant::Object(locationRef_.get());
    std::erase_if(location_->properties, [](const auto& p) { return p.first != "href"; });
}

HostObjectRef NpapiHost::NewPageObject(PageObject** page) {
    NPObject* obj = CreateObject(nullptr, PageObjectClass());
    if (page != nullptr) {
        *page = reinterpret_cast<PageObject*>(obj);
    }
    return HostObjectRef(obj);
}

uint32_t NpapiHost::RefCount(NPObject* obj) const {
    return Alive(obj) ? obj->referenceCount : 0;
}

void* NpapiHost::MemAlloc(uint32_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    memory_.insert(p);
    return p;
}

void NpapiHost::MemFree(void* ptr) {
    if (ptr == nullptr) {
        return;
    }
    if (memory_.erase(ptr) == 0) {
        ADD_FAILURE() << "memfree of memory the browser did not hand out: " << ptr;
        return;
    }
    std::free(ptr);
}

NPObject* NpapiHost::CreateObject(NPP npp, NPClass* cls) {
    if (cls == nullptr) {
        return nullptr;
    }
    NPObject* obj = cls->allocate != nullptr
                        ? cls->allocate(npp, cls)
                        : static_cast<NPObject*>(std::calloc(1, sizeof(NPObject)));
    if (obj == nullptr) {
        return nullptr;
    }
    obj->_class = cls;
    obj->referenceCount = 1;
    objects_[obj] = true;
    return obj;
}

NPObject* NpapiHost::RetainObject(NPObject* obj) {
    if (obj == nullptr) {
        return nullptr;
    }
    if (!Alive(obj)) {
        ADD_FAILURE() << "retain of an object that is not alive: " << obj;
        return obj;
    }
    ++obj->referenceCount;
    return obj;
}

void NpapiHost::ReleaseObject(NPObject* obj) {
    if (obj == nullptr) {
        return;
    }
    if (!Alive(obj)) {
        ADD_FAILURE() << "release of an object that is not alive: " << obj;
        return;
    }
    if (--obj->referenceCount > 0) {
        return;
    }
    objects_.erase(obj);
    if (obj->_class->deallocate != nullptr) {
        obj->_class->deallocate(obj);
    } else {
        std::free(obj);
    }
}

void NpapiHost::ReleaseVariantValue(NPVariant* v) {
    if (v->type == NPVariantType_String) {
        MemFree(const_cast<NPUTF8*>(v->value.stringValue.UTF8Characters));
    } else if (v->type == NPVariantType_Object) {
        ReleaseObject(v->value.objectValue);
    }
    v->type = NPVariantType_Void;
}

void NpapiHost::CopyVariant(const NPVariant& from, NPVariant& to) {
    to = from;
    if (from.type == NPVariantType_String) {
        const NPString& s = from.value.stringValue;
        auto* chars = static_cast<char*>(MemAlloc(s.UTF8Length + 1));
        std::memcpy(chars, s.UTF8Characters, s.UTF8Length);
        chars[s.UTF8Length] = '\0';
        to.value.stringValue = NPString{chars, s.UTF8Length};
    } else if (from.type == NPVariantType_Object) {
        RetainObject(from.value.objectValue);
    }
}

NPIdentifier NpapiHost::StringIdentifier(const std::string& name) {
    auto& slot = stringIds_[name];
    if (!slot) {
        slot = std::make_unique<Identifier>(Identifier{true, name, 0});
    }
    return slot.get();
}

// ---- LogCapture -----------------------------------------------------------------

LogCapture::LogCapture() {
    setenv("ZARVELO_LOG_STDERR", "1", 1);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/npkvex-log-XXXXXX";
    file_ = mkstemp(pattern.data());
    if (file_ < 0) {
        ADD_FAILURE() << "cannot create a log capture file";
        return;
    }
    unlink(pattern.c_str());
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
}

LogCapture::~LogCapture() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    if (file_ >= 0) {
        close(file_);
    }
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    if (file_ < 0) {
        return lines;
    }
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t n = 0;
    while ((n = pread(file_, buffer, sizeof(buffer), offset)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    constexpr std::string_view kPrefix = "npkvex: ";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        if (line.starts_with(kPrefix)) {
            lines.emplace_back(line.substr(kPrefix.size()));
        }
        start = end + 1;
    }
    return lines;
}

} // namespace zarvelo::test
