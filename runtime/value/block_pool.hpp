#pragma once
// Pools of small blocks of one size, carved from 64 KiB slabs: the heap
// behind the free lists of proxies and holders. A block costs its size and
// nothing more, and a freed block waits on its pool's list for the next
// request of that size. Slabs are never given back, so a block stays valid
// whichever runtime copy (program or module) frees it. A spin lock guards
// each pool: worker threads reach it directly while the free lists are
// bypassed. Under AddressSanitizer every block comes from the global heap,
// so that the sanitizer sees each one.
#include <atomic>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TN_BLOCK_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TN_BLOCK_POOLS 0
#endif
#endif
#ifndef TN_BLOCK_POOLS
#define TN_BLOCK_POOLS 1
#endif

namespace tn_impl {
template <std::size_t Size>
class block_pool {
    static_assert(Size % sizeof(void*) == 0, "a free block holds the link to the next one");

public:
    // Out of line: the free lists in front call these rarely, and their
    // own fast paths stay small.
    [[gnu::noinline]] static void* allocate() {
        lock_guard const guard;
        if (void* block = sFree) {
            sFree = *static_cast<void**>(block);
            return block;
        }
        if (sEnd - sCursor < static_cast<std::ptrdiff_t>(Size)) {
            // The rest of the old slab, if any, is too small for a block.
            sCursor = static_cast<char*>(::operator new(slab_bytes));
            sEnd = sCursor + slab_bytes / Size * Size;
        }
        void* block = sCursor;
        sCursor += Size;
        return block;
    }

    [[gnu::noinline]] static void deallocate(void* block) noexcept {
        lock_guard const guard;
        *static_cast<void**>(block) = sFree;
        sFree = block;
    }

private:
    static constexpr std::size_t slab_bytes = 64 * 1024;

    struct lock_guard {
        lock_guard() noexcept {
            while (sLock.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~lock_guard() { sLock.clear(std::memory_order_release); }
    };

    inline static std::atomic_flag sLock = ATOMIC_FLAG_INIT;
    inline static void* sFree = nullptr;
    inline static char* sCursor = nullptr;
    inline static char* sEnd = nullptr;
};

constexpr std::size_t round_up(std::size_t size, std::size_t step) { return (size + step - 1) / step * step; }

// The block size of the pool a T's blocks come from: its size rounded up to
// its alignment (slabs are aligned for any fundamental type), at least to
// that of a pointer. 0: T's blocks come from the global heap.
template <typename T>
inline constexpr std::size_t pool_block_size =
    !TN_BLOCK_POOLS || sizeof(T) > 128 || alignof(T) > alignof(std::max_align_t)
        ? 0
        : round_up(sizeof(T), alignof(T) > sizeof(void*) ? alignof(T) : sizeof(void*));
}  // namespace tn_impl
