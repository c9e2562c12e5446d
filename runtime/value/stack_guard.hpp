#pragma once
// Guards recursion on the native stack. Deep recursion (nested expressions,
// script calls, printing or copying a container that contains itself) must
// end in a runtime error, never in a crash. Each thread, and each fiber while
// it runs, has a floor below which the stack must not grow.
#include <cstddef>

namespace tn_impl {
// The stack the running code is on, as far as this runtime copy knows it:
// the floor, and the range of addresses that belong to that stack. An
// address outside the range means the code runs on a stack that another
// runtime copy switched to (a module's code on a fiber of its host); its
// bounds are then looked up.
struct native_stack_bounds {
    char const* low = nullptr;
    char const* floor = nullptr;
    char const* high = nullptr;
};
// constinit: no dynamic initialisation, so reading it needs no wrapper call.
extern thread_local constinit native_stack_bounds native_stack;

// Installs a new floor (a fiber switching stacks) and returns the former one.
// The stack under a floor installed this way reaches up without a bound.
char const* set_native_stack_floor(char const* floor) noexcept;

// The floor for a stack of `size` bytes starting at `base` (lowest address).
char const* stack_floor_for(void const* base, std::size_t size) noexcept;

[[noreturn]] void throw_stack_overflow();

// Looks up the bounds of the stack `probe` is on, then checks it.
void check_foreign_stack(char const* probe);

// Looks up the bounds of the stack `probe` is on, then measures it.
std::size_t foreign_stack_left(char const* probe) noexcept;

// Raises tn::runtime_error "Stack overflow." when the stack runs low.
inline void check_native_stack() {
    char probe = 0;  // only its address counts; set, so no compiler warns it is read unset
    native_stack_bounds const& stack = native_stack;
    if (&probe < stack.floor || &probe >= stack.high) check_foreign_stack(&probe);
}

// How many bytes the stack may still grow before the check above raises.
inline std::size_t native_stack_left() noexcept {
    char probe = 0;
    native_stack_bounds const& stack = native_stack;
    if (&probe < stack.floor || &probe >= stack.high) return foreign_stack_left(&probe);
    return static_cast<std::size_t>(&probe - stack.floor);
}
}  // namespace tn_impl
