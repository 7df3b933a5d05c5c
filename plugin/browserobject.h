#pragma once

// IBrowserObject / TBrowserObject: the plug-in's handle on a script object
// that the page handed over. Wrappers come only from converting a script
// object argument (VariantToValue) or from GetObjectProperty. A new wrapper
// has reference count 0 and does not yet retain the browser object; each
// AddRef retains it once in the browser and each Release releases it once, and
// the wrapper frees itself at 0.
//
// Thread contract: the reference count is atomic; everything else (the
// browser calls) runs on the browser's plug-in thread.

#include "plugin/npapi.h"
#include "plugin/varvalue.h"

#include <atomic>
#include <span>
#include <string>
#include <utility>

namespace zarvelo::plugin {

class TPlugin;
class TIntfPtr;

inline constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

class IBrowserObject {
public:
    virtual int32_t QueryInterface(const void* iid, void** obj) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual void Invoke(const std::string& name, std::span<const TVarValue> args,
                        TVarValue& result) = 0;
    virtual void InvokeDefault(std::span<const TVarValue> args, TVarValue& result) = 0;
    virtual void Evaluate(const std::string& script, TVarValue& result) = 0;
    virtual void GetProperty(const std::string& name, TVarValue& result) = 0;
    virtual void SetProperty(const std::string& name, const TVarValue& value) = 0;
    virtual bool RemoveProperty(const std::string& name) = 0;
    virtual bool HasMethod(const std::string& name) = 0;
    virtual bool HasProperty(const std::string& name) = 0;
    virtual TIntfPtr GetObjectProperty(const std::string& name) = 0;

protected:
    ~IBrowserObject() = default;
};

// Holds one reference on an IBrowserObject.
class TIntfPtr {
public:
    TIntfPtr() = default;
    explicit TIntfPtr(IBrowserObject* p) : p_(p) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    TIntfPtr(const TIntfPtr& o) : TIntfPtr(o.p_) {}
    TIntfPtr& operator=(TIntfPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~TIntfPtr() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    [[nodiscard]] IBrowserObject* get() const { return p_; }
    IBrowserObject* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    IBrowserObject* p_ = nullptr;
};

class TBrowserObject final : public IBrowserObject {
public:
    TBrowserObject(NPObject* browserObject, TPlugin* owner);
    TBrowserObject(const TBrowserObject&) = delete;
    TBrowserObject& operator=(const TBrowserObject&) = delete;

    [[nodiscard]] NPObject* BrowserObject() const { return FObject; }

    int32_t QueryInterface(const void* iid, void** obj) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    void Invoke(const std::string& name, std::span<const TVarValue> args,
                TVarValue& result) override;
    void InvokeDefault(std::span<const TVarValue> args, TVarValue& result) override;
    void Evaluate(const std::string& script, TVarValue& result) override;
    void GetProperty(const std::string& name, TVarValue& result) override;
    void SetProperty(const std::string& name, const TVarValue& value) override;
    bool RemoveProperty(const std::string& name) override;
    bool HasMethod(const std::string& name) override;
    bool HasProperty(const std::string& name) override;
    TIntfPtr GetObjectProperty(const std::string& name) override;

private:
    ~TBrowserObject() = default;
    [[nodiscard]] NPP Instance() const;

    NPObject* FObject;
    TPlugin* FOwner;
    std::atomic<uint32_t> FRefCount{0};
};

} // namespace zarvelo::plugin
