#pragma once
// Pools of small blocks of one size, carved from 64 KiB slabs: the heap
// behind the free lists of proxies and holders. A block costs its size and
// nothing more, and a freed block waits on its pool's list for the next
// request of that size. Slabs are never given back, so a block stays valid
// whichever runtime copy (program or module) frees it.
//
// Each runtime copy has a set of pools, one per block size, but takes its
// blocks from the set in use: a module's copy is handed the host's set when
// it enters the host, so that a block made in one copy and freed in another
// is reused by both. A spin lock guards each pool while worker threads run:
// they reach the pools directly, since the free lists are bypassed then.
// With no worker running only one thread uses the runtime, and the lock (an
// atomic exchange per block) is skipped. Under AddressSanitizer every block comes from the global
// heap, so that the sanitizer sees each one.
#include <atomic>
#include <cstddef>
#include <cstdint>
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

namespace tn {
// Number of running worker threads of the asynchronous call. While it is not
// zero every free list is bypassed, so no two threads touch a list, and the
// block pools take their locks. Raised before a worker starts and lowered
// after it is joined, by the thread that starts it.
extern std::atomic<std::int64_t> global_thread_counter;

inline bool free_lists_bypassed() noexcept { return global_thread_counter.load(std::memory_order_acquire) != 0; }
}  // namespace tn

namespace tn_impl {
// The largest block a pool hands out.
inline constexpr std::size_t max_pooled_block = 128;

// One pool: its free blocks, what is left of its newest slab, and how many
// slabs it has taken.
struct block_pool_state {
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    void* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    std::size_t slabs = 0;
};

// Slabs take 64 KiB. A pool's first 16 slabs get their pages from the
// system as blocks first touch them; past that (1 MiB) a slab comes with its
// pages present: a large pool then grows by a system call per slab instead
// of a page fault per 4 KiB, and no small program holds more memory.
inline constexpr std::size_t slab_bytes = 64 * 1024;
inline constexpr std::size_t lazy_slabs = 16;
// A slab, its pages present when `present`; bad_alloc when there is no
// memory for it.
void* new_slab(bool present);

// A pool for every block size, a multiple of a pointer's size up to the largest.
struct block_pool_set {
    block_pool_state pools[max_pooled_block / sizeof(void*)];
};

// This copy's own pools, and the set it takes blocks from and frees them to.
inline constinit block_pool_set own_block_pools{};
inline constinit std::atomic<block_pool_set*> block_pools_in_use{&own_block_pools};

template <std::size_t Size>
class block_pool {
    static_assert(Size % sizeof(void*) == 0, "a free block holds the link to the next one");
    static_assert(Size != 0 && Size <= max_pooled_block, "a pool of the set");

public:
    // Out of line: the free lists in front call these rarely, and their
    // own fast paths stay small.
    [[gnu::noinline]] static void* allocate() {
        block_pool_state& pool = state();
        lock_guard const guard(pool.lock);
        if (void* block = pool.free) {
            pool.free = *static_cast<void**>(block);
            return block;
        }
        if (pool.end - pool.cursor < static_cast<std::ptrdiff_t>(Size)) {
            // The rest of the old slab, if any, is too small for a block.
            pool.cursor = static_cast<char*>(new_slab(pool.slabs >= lazy_slabs));
            pool.end = pool.cursor + slab_bytes / Size * Size;
            ++pool.slabs;
        }
        void* block = pool.cursor;
        pool.cursor += Size;
        return block;
    }

    [[gnu::noinline]] static void deallocate(void* block) noexcept {
        block_pool_state& pool = state();
        lock_guard const guard(pool.lock);
        *static_cast<void**>(block) = pool.free;
        pool.free = block;
    }

private:
    static block_pool_state& state() noexcept {
        return block_pools_in_use.load(std::memory_order_acquire)->pools[Size / sizeof(void*) - 1];
    }

    // Locks only while worker threads run.
    class lock_guard {
    public:
        explicit lock_guard(std::atomic_flag& lock) noexcept : mLock(tn::free_lists_bypassed() ? &lock : nullptr) {
            if (mLock == nullptr) return;
            while (mLock->test_and_set(std::memory_order_acquire)) {
            }
        }
        ~lock_guard() {
            if (mLock != nullptr) mLock->clear(std::memory_order_release);
        }
        lock_guard(lock_guard const&) = delete;
        lock_guard& operator=(lock_guard const&) = delete;

    private:
        std::atomic_flag* mLock;
    };
};

constexpr std::size_t round_up(std::size_t size, std::size_t step) { return (size + step - 1) / step * step; }

// The block size of the pool a T's blocks come from: its size rounded up to
// its alignment (slabs are aligned for any fundamental type), at least to
// that of a pointer. 0: T's blocks come from the global heap.
template <typename T>
inline constexpr std::size_t pool_block_size =
    !TN_BLOCK_POOLS || sizeof(T) > max_pooled_block || alignof(T) > alignof(std::max_align_t)
        ? 0
        : round_up(sizeof(T), alignof(T) > sizeof(void*) ? alignof(T) : sizeof(void*));
}  // namespace tn_impl
