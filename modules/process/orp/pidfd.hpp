#pragma once
// A descriptor that turns readable once the child `pid` has ended; -1 where
// the system has none (the caller polls instead).
#include <sys/syscall.h>
#include <unistd.h>

namespace orp_impl {
inline int open_pidfd(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}
}  // namespace orp_impl
