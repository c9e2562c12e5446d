#pragma once
// Guards recursion on the native stack. Deep recursion (nested expressions,
// script calls, printing or copying a container that contains itself) must
// end in a runtime error, never in a crash. Each thread, and each fiber while
// it runs, has a floor below which the stack must not grow.
#include <cstddef>

namespace tn_impl {
// Lowest address the running code may use on its stack, or null when the
// thread's floor has not been looked up yet.
extern thread_local char const* native_stack_floor;

// Looks up the floor of the calling thread's own stack.
char const* thread_stack_floor() noexcept;

// Installs a new floor (a fiber switching stacks) and returns the former one.
char const* set_native_stack_floor(char const* floor) noexcept;

// The floor for a stack of `size` bytes starting at `base` (lowest address).
char const* stack_floor_for(void const* base, std::size_t size) noexcept;

[[noreturn]] void throw_stack_overflow();

// Raises tn::runtime_error "Stack overflow." when the stack runs low.
inline void check_native_stack() {
    char probe;
    char const* floor = native_stack_floor;
    if (floor == nullptr) floor = native_stack_floor = thread_stack_floor();
    if (&probe < floor) throw_stack_overflow();
}
}  // namespace tn_impl
