#pragma once
// Fixed free lists of raw blocks. Values and their holders are small and short
// lived; each holder type keeps a stack of ready blocks so that making a value
// rarely reaches the block pools or the global heap behind them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "value/block_pool.hpp"

namespace tn_impl {
// Small blocks come from the block pools, others from the global heap.
template <typename T>
struct default_allocator_provider {
    static void* allocate() {
        if constexpr (pool_block_size<T> != 0)
            return block_pool<pool_block_size<T>>::allocate();
        else
            return ::operator new(sizeof(T));
    }
    static void deallocate(void* block) noexcept {
        if constexpr (pool_block_size<T> != 0)
            block_pool<pool_block_size<T>>::deallocate(block);
        else
            ::operator delete(block);
    }
};
}  // namespace tn_impl

namespace tn {
// A stack of at most N free blocks, each big enough for one T. The list is
// usable before its constructor runs (constant initialisation gives an empty
// list); prefill() adds the start-up blocks.
template <typename T, std::size_t N, typename Provider = tn_impl::default_allocator_provider<T>>
class allocator_type {
public:
    constexpr allocator_type() noexcept = default;
    allocator_type(allocator_type const&) = delete;
    allocator_type& operator=(allocator_type const&) = delete;
    ~allocator_type() {
        while (mCount != 0) mProvider.deallocate(mBlocks[--mCount]);
    }

    // Fills the list up to half its capacity with fresh blocks.
    void prefill() {
        while (mCount < N / 2) mBlocks[mCount++] = mProvider.allocate();
    }

    void* alloc() {
        if (mCount == 0 || free_lists_bypassed()) return mProvider.allocate();
        return mBlocks[--mCount];
    }

    void free(void* block) noexcept {
        if (mCount == N || free_lists_bypassed()) {
            mProvider.deallocate(block);
            return;
        }
        mBlocks[mCount++] = block;
    }

    // Number of free blocks held now (read by tests and diagnostics).
    std::size_t size() const noexcept { return mCount; }
    static constexpr std::size_t capacity() noexcept { return N; }

private:
    void* mBlocks[N] = {};
    [[no_unique_address]] Provider mProvider{};
    std::size_t mCount = 0;
};
}  // namespace tn
