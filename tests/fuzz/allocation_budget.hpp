/*
 * Replaces the global allocation operators so that a request can fail on the budget's word as well
 * as for lack of memory. The forms of new all end in one function that asks the budget first; the
 * throwing forms turn its null into std::bad_alloc, while the nothrow forms hand the null on. The
 * forms of delete simply free the block. The operators are not inline, so a second unit including
 * them would define them twice.
 */
#pragma once
// The program's own operator new and delete, which refuse what the input's
// budget refuses (tn_fuzz::budget::refuses) and otherwise take memory from
// malloc, as the sanitizers' own do. Include it in exactly one unit of a
// target that runs script code (script_hooks.hpp does).
#include <cstdlib>
#include <new>

#include "fuzz_support.hpp"

namespace tn_fuzz {
// Returns null both for a refusal and for exhausted memory. The budget sees the size as requested;
// only then does 0 become 1, because malloc(0) may return null and that would look like a failure.
// An alignment of 0 stands for no special demand and goes to malloc, as does anything malloc
// already guarantees; a larger one, such as 64, needs posix_memalign.
inline void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (budget::refuses(size)) return nullptr;
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* memory = nullptr;
    return posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
}

inline void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* const memory = allocate(size, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}
}  // namespace tn_fuzz

void* operator new(std::size_t size) { return tn_fuzz::allocate_or_throw(size, 0); }
void* operator new[](std::size_t size) { return tn_fuzz::allocate_or_throw(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return tn_fuzz::allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return tn_fuzz::allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms skip the throwing helper: an exception leaving a noexcept function would end
// the program.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return tn_fuzz::allocate(size, 0); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return tn_fuzz::allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    return tn_fuzz::allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    return tn_fuzz::allocate(size, static_cast<std::size_t>(alignment));
}

// Blocks from malloc and posix_memalign are both released by free, so size and alignment can be
// ignored.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
// The nothrow forms of delete are called when a constructor throws inside a nothrow new
// expression.
void operator delete(void* memory, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, std::nothrow_t const&) noexcept { std::free(memory); }
