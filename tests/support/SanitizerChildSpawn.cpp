// Built into every test program of the ThreadSanitizer build only (see CMakeLists.txt).
//
// QProcess starts a child with clone(CLONE_VM | CLONE_VFORK): the child borrows the parent's
// memory and its thread's storage until it runs the program. The sanitizer's clone
// interceptor treats every clone as a fork and, in the child, marks the process as "forked
// while multi-threaded": it switches off checking of the calling thread and forbids new
// threads. With a shared memory those marks land in the parent: from then on the thread that
// started the program goes unchecked (a race of its own is never reported, while the lost
// ordering of its locks shows as false races in others), and the next thread the process
// starts ends it ("starting new threads after multi-threaded fork is not supported").
//
// A clone that shares the memory and suspends the parent is, for the sanitizer, the parent
// thread itself running until the program starts, so it goes straight to the C library's
// clone. Every other clone goes to the sanitizer as before.
#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdlib>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction CloneIn(void* where)
{
    return where ? reinterpret_cast<CloneFunction>(dlsym(where, "clone")) : nullptr;
}

} // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    // The optional arguments, as many as the flags ask for (each one needs the ones before).
    const bool needChildTid = (flags & (CLONE_CHILD_SETTID | CLONE_CHILD_CLEARTID)) != 0;
    const bool needTls = needChildTid || (flags & CLONE_SETTLS) != 0;
    const bool needParentTid = needTls || (flags & (CLONE_PARENT_SETTID | CLONE_PIDFD)) != 0;
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = needParentTid ? va_arg(more, pid_t*) : nullptr;
    void* tls = needTls ? va_arg(more, void*) : nullptr;
    pid_t* childTid = needChildTid ? va_arg(more, pid_t*) : nullptr;
    va_end(more);

    static const CloneFunction libc = CloneIn(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD));
    static const CloneFunction sanitizer = CloneIn(RTLD_NEXT);
    const bool borrowsParent = (flags & CLONE_VM) && (flags & CLONE_VFORK);
    const CloneFunction target = borrowsParent ? libc : sanitizer;
    if (!target)
        std::abort();
    return target(fn, stack, flags, arg, parentTid, tls, childTid);
}

#endif
