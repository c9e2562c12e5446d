#include "allocation_failure.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Allocations until the failing one; 0 while none is to fail.
std::atomic<std::size_t> countdown{0};
}  // namespace

// Every allocation of this test program passes through here.
void* operator new(std::size_t size) {
    std::size_t left = countdown.load(std::memory_order_relaxed);
    while (left != 0 && !countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    if (left == 1) throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace allocation_failure {
fail_nth::fail_nth(std::size_t nth) noexcept { countdown.store(nth, std::memory_order_relaxed); }
fail_nth::~fail_nth() { countdown.store(0, std::memory_order_relaxed); }
}  // namespace allocation_failure
