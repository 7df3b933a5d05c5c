#pragma once

// The named mutex of the single-instance rule: an advisory lock (flock) on a
// file of that name in the runtime folder (runtimedir.h). Creating it takes
// the lock when it is free; "already exists" means another process holds it.
// The lock goes with the object (and with the process); the file descriptor
// is not inherited by programs this process starts.
//
// Thread contract: one object per thread; create and drop on the same thread.

#include <QString>

#include <memory>

namespace zarvelo::platform {

class NamedMutex {
public:
    virtual ~NamedMutex() = default;
    // The handle is null when the system refused the mutex (no runtime
    // folder, file not creatable): the caller runs unprotected.
    [[nodiscard]] virtual bool isNull() const = 0;
    // Another process held the mutex when this one was created.
    [[nodiscard]] virtual bool alreadyExisted() const = 0;
};

// Creates (opens) the mutex of this name; never returns nullptr.
[[nodiscard]] std::unique_ptr<NamedMutex> CreateNamedMutex(const QString& name);

} // namespace zarvelo::platform
