#pragma once
// The three stack switches of a fiber, with the notes AddressSanitizer and
// ThreadSanitizer need to follow a program that changes stacks by itself.
// Without a sanitizer they are plain swapcontext calls.
#include <ucontext.h>

#include <cstddef>
#include <cstdlib>

#include "instance/fiber.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TN_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TN_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TN_FIBER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TN_FIBER_TSAN 1
#endif
#endif

#ifdef TN_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef TN_FIBER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace tn::fiber {
// Saves the running machine context in `from` and continues in `to`. Under
// AddressSanitizer a getcontext and setcontext pair does it, since the
// sanitizer's own swapcontext warns on standard error when first used.
inline void swap_context(ucontext_t* from, ucontext_t const* to) {
#ifdef TN_FIBER_ASAN
    volatile bool switched = false;
    if (getcontext(from) != 0) std::abort();
    if (!switched) {
        switched = true;
        setcontext(to);
        std::abort();
    }
#else
    if (swapcontext(from, to) != 0) std::abort();
#endif
}

inline void sanitizer_create(unix_fiber& f) {
#ifdef TN_FIBER_TSAN
    f.thread_sanitizer_fiber = __tsan_create_fiber(0);
#else
    (void)f;
#endif
}

// Frames that never returned (all of an abandoned fiber's, the entry frame of
// an ended one) leave their poisoned red zones in the shadow memory; cleared
// here, before the stack is unmapped, they cannot haunt whatever the system
// maps at the same addresses next.
inline void sanitizer_forget_stack(void* base, std::size_t size) {
#ifdef TN_FIBER_ASAN
    __asan_unpoison_memory_region(base, size);
#else
    (void)base, (void)size;
#endif
}

inline void sanitizer_destroy(unix_fiber& f) {
    sanitizer_forget_stack(f.stack.base(), f.stack.size());
#ifdef TN_FIBER_TSAN
    if (f.thread_sanitizer_fiber != nullptr) __tsan_destroy_fiber(f.thread_sanitizer_fiber);
#endif
}

// Called first on the fiber's stack after each switch into it.
inline void arrived_in_fiber(unix_fiber& f) {
#ifdef TN_FIBER_ASAN
    __sanitizer_finish_switch_fiber(f.sanitizer_fake_stack, &f.resumer_stack_bottom, &f.resumer_stack_size);
#else
    (void)f;
#endif
}

// From the resumer into the fiber; returns when the fiber yields or ends.
inline void switch_into(unix_fiber& f) {
#ifdef TN_FIBER_ASAN
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, f.stack.base(), f.stack.size());
#endif
#ifdef TN_FIBER_TSAN
    f.thread_sanitizer_resumer = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(f.thread_sanitizer_fiber, 0);
#endif
    swap_context(&f.return_context, &f.user_context);
#ifdef TN_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
}

// From the fiber back to its resumer; returns when the fiber is resumed.
inline void switch_out(unix_fiber& f) {
#ifdef TN_FIBER_ASAN
    __sanitizer_start_switch_fiber(&f.sanitizer_fake_stack, f.resumer_stack_bottom, f.resumer_stack_size);
#endif
#ifdef TN_FIBER_TSAN
    __tsan_switch_to_fiber(f.thread_sanitizer_resumer, 0);
#endif
    swap_context(&f.user_context, &f.return_context);
    arrived_in_fiber(f);
}

// From a fiber that has ended back to its resumer, for good.
[[noreturn]] inline void switch_out_finally(unix_fiber& f) {
#ifdef TN_FIBER_ASAN
    __sanitizer_start_switch_fiber(nullptr, f.resumer_stack_bottom, f.resumer_stack_size);
#endif
#ifdef TN_FIBER_TSAN
    __tsan_switch_to_fiber(f.thread_sanitizer_resumer, 0);
#endif
    setcontext(&f.return_context);
    std::abort();
}
}  // namespace tn::fiber
