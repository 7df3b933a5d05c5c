// Thread-sanitizer builds of the tests only.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory until it calls exec. The sanitizer runtimes of
// GCC 12 and clang 14 handle every clone() as a fork and, in the child, mark
// their state as "after a multi-threaded fork" and reset their table of
// descriptors. With CLONE_VM that state is the parent's own: afterwards the
// parent dies on its next new thread, ignores the locks of the thread that
// started the child and reports races on descriptors it still uses. A child
// sharing the parent's memory is no fork to the sanitizer: those calls go to
// the C library directly, every other clone() to the sanitizer as before.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction LibcClone() {
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    return libc == nullptr ? nullptr : reinterpret_cast<CloneFunction>(dlsym(libc, "clone"));
}

} // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list rest;
    va_start(rest, arg);
    auto* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    static const CloneFunction libc = LibcClone();
    static const auto sanitizer = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    const CloneFunction real = (flags & kVfork) == kVfork && libc != nullptr ? libc : sanitizer;
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
