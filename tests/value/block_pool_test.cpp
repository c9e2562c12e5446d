// The pools of small blocks behind the free lists: blocks of one size carved
// from slabs, freed blocks reused first, safe across threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "value/block_pool.hpp"

namespace {
// A size no holder or proxy has, so the pool is this test's alone.
using pool = tn_impl::block_pool<120>;

TEST(BlockPool, BlocksAreDistinctAlignedAndReusedLastFreedFirst) {
    std::vector<void*> blocks;
    // More than the first slabs' worth (1 MiB), so slabs with their pages
    // present are carved too; every block takes a write.
    for (int i = 0; i < 20000; ++i) {
        blocks.push_back(pool::allocate());
        std::memset(blocks.back(), i & 0xff, 120);
    }
    std::set<std::uintptr_t> const starts(reinterpret_cast<std::uintptr_t const*>(blocks.data()),
                                          reinterpret_cast<std::uintptr_t const*>(blocks.data() + blocks.size()));
    ASSERT_EQ(starts.size(), blocks.size());
    // No two blocks overlap.
    for (auto it = starts.begin(), next = std::next(it); next != starts.end(); ++it, ++next) ASSERT_GE(*next - *it, 120u);
    for (void* block : blocks) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    pool::deallocate(blocks[5]);
    pool::deallocate(blocks[9]);
    EXPECT_EQ(pool::allocate(), blocks[9]);
    EXPECT_EQ(pool::allocate(), blocks[5]);
    for (void* block : blocks) pool::deallocate(block);
}

TEST(BlockPool, SizesFollowTheTypesAlignment) {
    struct alignas(16) wide {
        char bytes[20];
    };
    struct huge {
        char bytes[200];
    };
    static_assert(tn_impl::pool_block_size<char> == 0 || tn_impl::pool_block_size<char> == 8);
    static_assert(tn_impl::pool_block_size<wide> == 0 || tn_impl::pool_block_size<wide> == 32);
    static_assert(tn_impl::pool_block_size<huge> == 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(tn_impl::block_pool<32>::allocate());
    for (void* block : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        tn_impl::block_pool<32>::deallocate(block);
    }
}

// Threads share a pool while they are counted as workers: the pools lock
// only then.
TEST(BlockPool, CountedWorkerThreadsShareAPool) {
    tn::global_thread_counter.fetch_add(4);
    std::vector<std::thread> threads;
    std::vector<std::vector<void*>> kept(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&kept, t] {
            for (int round = 0; round < 2000; ++round) {
                void* block = pool::allocate();
                *static_cast<int*>(block) = t;
                if (round % 2 == 0) kept[t].push_back(block);
                else pool::deallocate(block);
            }
        });
    for (std::thread& thread : threads) thread.join();
    tn::global_thread_counter.fetch_sub(4);
    std::set<void*> all;
    for (int t = 0; t < 4; ++t)
        for (void* block : kept[t]) {
            EXPECT_EQ(*static_cast<int*>(block), t);
            all.insert(block);
        }
    EXPECT_EQ(all.size(), 4u * 1000u);
    for (auto const& blocks : kept)
        for (void* block : blocks) pool::deallocate(block);
}
}  // namespace
