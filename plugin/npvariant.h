#pragma once

// The two conversions between the browser's NPVariant and the plug-in's
// TVarValue, and the interface taken out of a value. Errors raise EPluginError
// with the texts the page's script sees. Plug-in thread only.

#include "plugin/browserobject.h"
#include "plugin/npapi.h"
#include "plugin/varvalue.h"

#include <span>
#include <vector>

namespace zarvelo::plugin {

class TPlugin;

// Fills `out` (which the caller later releases with NPN_ReleaseVariantValue);
// text goes out as UTF-8 in browser memory, an interface retains its browser
// object once. `out` is untouched when the conversion fails.
void ValueToVariant(const TVarValue& value, NPVariant& out);

// A script object becomes a new TBrowserObject owned by `owner`; without an
// owner that is an error.
[[nodiscard]] TVarValue VariantToValue(const NPVariant& variant, TPlugin* owner);

// The interface of an interface value (not retained: the value keeps it).
// Empty or null give null when allowEmpty, an error otherwise.
[[nodiscard]] IBrowserObject* InterfaceFromValue(const TVarValue& value, bool allowEmpty);

// Values converted into a zeroed array of NPVariant, all released when the
// array goes, also after an error part-way.
class TNPVariantArray {
public:
    explicit TNPVariantArray(std::span<const TVarValue> values);
    ~TNPVariantArray();
    TNPVariantArray(const TNPVariantArray&) = delete;
    TNPVariantArray& operator=(const TNPVariantArray&) = delete;

    [[nodiscard]] const NPVariant* data() const { return items_.data(); }
    [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(items_.size()); }

private:
    void Release() noexcept;
    std::vector<NPVariant> items_;
};

} // namespace zarvelo::plugin
