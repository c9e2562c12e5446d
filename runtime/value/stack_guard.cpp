#include "value/stack_guard.hpp"

#include <pthread.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "value/error.hpp"

namespace tn_impl {
thread_local constinit native_stack_bounds native_stack;

namespace {
// The calling thread's own stack, looked up once per thread.
thread_local native_stack_bounds thread_stack;

native_stack_bounds bounds_for(void const* base, std::size_t size) noexcept {
    auto const* low = static_cast<char const*>(base);
    return {low, stack_floor_for(base, size), low + size};
}

bool contains(native_stack_bounds const& stack, char const* address) noexcept {
    return address >= stack.low && address < stack.high;
}

native_stack_bounds own_thread_stack() noexcept {
    pthread_attr_t attr;
    void* base = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
    }
    if (base == nullptr || size == 0) return {};
    return bounds_for(base, size);
}

// The memory mapping that holds the address: a stack mapped by another
// runtime copy is one mapping of its own.
native_stack_bounds mapping_of(char const* address) noexcept {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return {};
    native_stack_bounds found;
    char line[512];
    auto const wanted = reinterpret_cast<std::uintptr_t>(address);
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        std::uintptr_t start = 0, end = 0;
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &start, &end) != 2) continue;
        if (wanted >= start && wanted < end) {
            found = bounds_for(reinterpret_cast<void const*>(start), end - start);
            break;
        }
    }
    std::fclose(maps);
    return found;
}

native_stack_bounds stack_holding(char const* probe) noexcept {
    if (thread_stack.high == nullptr) thread_stack = own_thread_stack();
    if (contains(thread_stack, probe)) return thread_stack;
    native_stack_bounds const mapped = mapping_of(probe);
    if (contains(mapped, probe)) return mapped;
    // Unknown stack: assume 1 MiB below the current frame.
    std::size_t const size = 1024 * 1024;
    return bounds_for(probe - size, size + 1);
}
}  // namespace

char const* stack_floor_for(void const* base, std::size_t size) noexcept {
    // Leave room for the deepest native frames that run between two checks
    // (library calls, printing, exception unwinding).
    std::size_t margin = size / 4;
    if (margin > 256 * 1024) margin = 256 * 1024;
    return static_cast<char const*>(base) + margin;
}

char const* set_native_stack_floor(char const* floor) noexcept {
    char const* old = native_stack.floor;
    if (floor == nullptr)
        native_stack = {};  // looked up again at the next check
    else
        native_stack = {nullptr, floor, reinterpret_cast<char const*>(std::numeric_limits<std::uintptr_t>::max())};
    return old;
}

namespace {
native_stack_bounds const& bounds_holding(char const* probe) noexcept {
    if (!contains(native_stack, probe)) native_stack = stack_holding(probe);
    return native_stack;
}
}  // namespace

void check_foreign_stack(char const* probe) {
    if (probe < bounds_holding(probe).floor) throw_stack_overflow();
}

std::size_t foreign_stack_left(char const* probe) noexcept {
    char const* const floor = bounds_holding(probe).floor;
    return probe < floor ? 0 : static_cast<std::size_t>(probe - floor);
}

void throw_stack_overflow() { throw tn::runtime_error("Stack overflow."); }
}  // namespace tn_impl
