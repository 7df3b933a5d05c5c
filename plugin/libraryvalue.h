#pragma once

// TLibraryValue<T>: a value that lives exactly from the library's load
// function to its unload function (plugin/library.cpp).
//
// The holder is trivially destructible on purpose. A static object with a
// destructor is destroyed by the C++ runtime at exit or at dlclose, in an
// order the library's unload function does not control (before it, in
// practice), and an optimized build leaves the destroyed object's pointer in
// place: the unload function would then free the value a second time. Here
// nothing runs at static destruction; Reset, called by the unload function,
// is the one place where the value ends.
//
// Thread contract: Emplace and Reset only while the library loads and unloads
// (one thread, nothing else running); Get on any thread in between.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zarvelo::plugin {

template <typename T> class TLibraryValue {
public:
    constexpr TLibraryValue() = default;
    TLibraryValue(const TLibraryValue&) = delete;
    TLibraryValue& operator=(const TLibraryValue&) = delete;

    // Creates the value (ending the one before, if any).
    template <typename... Args> T& Emplace(Args&&... args) {
        Reset();
        FValue = std::construct_at(reinterpret_cast<T*>(FStorage), std::forward<Args>(args)...);
        return *FValue;
    }
    // Ends the value; nothing when there is none.
    void Reset() noexcept {
        if (T* value = std::exchange(FValue, nullptr)) {
            std::destroy_at(value);
        }
    }
    [[nodiscard]] T* Get() const noexcept { return FValue; }

private:
    alignas(T) std::byte FStorage[sizeof(T)]{};
    T* FValue = nullptr;
};

} // namespace zarvelo::plugin
