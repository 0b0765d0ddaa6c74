#pragma once

// The real thing, as root: a check run in a child with /proc unmounted in a
// mount namespace of its own, where no file can be opened through it.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <functional>

enum class ProcUnmounted { Held, Failed, NoNamespace };

// Whether `check` held in the child; NoNamespace where the system gives none.
inline ProcUnmounted holdsWithProcUnmounted(const std::function<bool()>& check)
{
    constexpr int kNoNamespace = 77;
    const pid_t child = ::fork();
    if (child < 0)
        return ProcUnmounted::Failed;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::umount2("/proc", MNT_DETACH) != 0)
            ::_exit(kNoNamespace);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ProcUnmounted::Failed;
    if (WEXITSTATUS(status) == kNoNamespace)
        return ProcUnmounted::NoNamespace;
    return WEXITSTATUS(status) == 0 ? ProcUnmounted::Held : ProcUnmounted::Failed;
}

// The test's verdict on it: skipped where the system gives no namespace.
#define EXPECT_HOLDS_WITH_PROC_UNMOUNTED(why, ...)                                                                  \
    do {                                                                                                       \
        const ProcUnmounted held = holdsWithProcUnmounted(__VA_ARGS__);                                                      \
        if (held == ProcUnmounted::NoNamespace)                                                                  \
            GTEST_SKIP() << "the system gives no mount namespace here";                                        \
        EXPECT_EQ(held, ProcUnmounted::Held) << why;                                                             \
    } while (0)
