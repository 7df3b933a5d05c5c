/*
 * Looks up script-visible members by name, walking a class's TPublishedClass and then each parent
 * in turn. The first match wins, so a class's own member hides a same-named one of an ancestor.
 */
#include "plugin/published.h"

namespace zarvelo::plugin {

namespace {
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

// Only A–Z are folded, so bytes outside ASCII must match exactly.
bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

const TPublishedMethod* FindPublishedMethod(const TPublishedClass& cls, std::string_view name) {
    // A longer name is compared by its first kMaxMemberName bytes only.
    name = name.substr(0, kMaxMemberName);
    for (const TPublishedClass* c = &cls; c != nullptr; c = c->parent) {
        for (const TPublishedMethod& m : c->methods) {
            if (SameTextAscii(m.name, name)) {
                return &m;
            }
        }
    }
    return nullptr;
}

const TPublishedProperty* FindPublishedProperty(const TPublishedClass& cls, std::string_view name) {
    for (const TPublishedClass* c = &cls; c != nullptr; c = c->parent) {
        for (const TPublishedProperty& p : c->properties) {
            if (SameTextAscii(p.name, name)) {
                return &p;
            }
        }
    }
    return nullptr;
}

} // namespace zarvelo::plugin
