#include "value/stack_guard.hpp"

#include <pthread.h>

#include <cstdint>

#include "value/error.hpp"

namespace tn_impl {
thread_local char const* native_stack_floor = nullptr;

char const* stack_floor_for(void const* base, std::size_t size) noexcept {
    // Leave room for the deepest native frames that run between two checks
    // (library calls, printing, exception unwinding).
    std::size_t margin = size / 4;
    if (margin > 256 * 1024) margin = 256 * 1024;
    return static_cast<char const*>(base) + margin;
}

char const* thread_stack_floor() noexcept {
    pthread_attr_t attr;
    void* base = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
    }
    if (base == nullptr || size == 0) {
        // Unknown stack: assume 1 MiB below the current frame.
        char probe;
        size = 1024 * 1024;
        base = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(&probe) - size);
    }
    return stack_floor_for(base, size);
}

char const* set_native_stack_floor(char const* floor) noexcept {
    char const* old = native_stack_floor;
    native_stack_floor = floor;
    return old;
}

void throw_stack_overflow() { throw tn::runtime_error("Stack overflow."); }
}  // namespace tn_impl
