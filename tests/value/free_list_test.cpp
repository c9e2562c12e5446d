// Free lists of proxies and holder blocks: half filled at start-up, capped,
// falling back to the heap, and bypassed while worker threads run.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "value_test_support.hpp"

namespace free_list_probe {
// A holder type that no other test makes, so its list is untouched by them.
struct probe {
    int payload = 0;
};
}  // namespace free_list_probe

namespace {
using namespace value_test;
using free_list_probe::probe;

auto& proxies() { return any::allocator; }
auto& probe_blocks() { return any::holder<probe>::allocator; }

// The counts as they are when the first test starts.
struct StartCounts : ::testing::Environment {
    static inline std::size_t proxies_at_start = 0;
    static inline std::size_t probe_blocks_at_start = 0;
    void SetUp() override {
        proxies_at_start = proxies().size();
        probe_blocks_at_start = probe_blocks().size();
    }
};
::testing::Environment* const start_counts = ::testing::AddGlobalTestEnvironment(new StartCounts);

// Makes values until the probe list and the proxy list are both empty, plus
// `extra` more that must come from the heap.
std::vector<any> drain(std::size_t extra) {
    std::vector<any> values;
    while (probe_blocks().size() != 0 || proxies().size() != 0) values.push_back(any::make<probe>());
    for (std::size_t i = 0; i < extra; ++i) values.push_back(any::make<probe>());
    return values;
}

struct WorkerRunning {
    WorkerRunning() { tn::global_thread_counter.fetch_add(1); }
    ~WorkerRunning() { tn::global_thread_counter.fetch_sub(1); }
};

TEST(FreeList, HalfFilledAtStartUp) {
    static_assert(std::remove_reference_t<decltype(proxies())>::capacity() == 512);
    static_assert(std::remove_reference_t<decltype(probe_blocks())>::capacity() == 64);
    EXPECT_EQ(StartCounts::proxies_at_start, 256u);
    EXPECT_EQ(StartCounts::probe_blocks_at_start, 32u);
}

TEST(FreeList, EmptyListsAllocateFromTheHeapAndFullListsReturnToIt) {
    std::vector<any> values = drain(600);
    ASSERT_EQ(probe_blocks().size(), 0u);
    ASSERT_EQ(proxies().size(), 0u);
    for (std::size_t i = 0; i < values.size(); ++i) values[i].val<probe>().payload = static_cast<int>(i);
    for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i].const_val<probe>().payload, static_cast<int>(i));

    // Released one by one, the blocks fill the lists up to their capacity;
    // the 65th holder block and the 513th proxy go back to the heap.
    for (std::size_t released = 1; !values.empty(); ++released) {
        values.pop_back();
        ASSERT_EQ(probe_blocks().size(), std::min<std::size_t>(released, 64)) << released;
        ASSERT_EQ(proxies().size(), std::min<std::size_t>(released, 512)) << released;
    }
}

TEST(FreeList, ListIsAStack) {
    any first = any::make<probe>();
    auto const* block = first.get_holder();
    first = any();
    any second = any::make<probe>();
    EXPECT_EQ(second.get_holder(), block);
}

TEST(FreeList, BypassedWhileAWorkerRuns) {
    any made_before = any::make<probe>();
    std::size_t const proxy_count = proxies().size();
    std::size_t const probe_count = probe_blocks().size();
    std::size_t const array_count = any::holder<array_type>::allocator.size();
    any made_during;
    {
        WorkerRunning worker;
        std::vector<any> values;
        for (int i = 0; i < 100; ++i) values.push_back(any::make<probe>());
        values.push_back(array_of({num(1), str("a")}));
        values.back().clone();
        made_before = any();  // taken from the list, returned while the counter is up
        made_during = any::make<probe>();
        values.clear();
        EXPECT_EQ(proxies().size(), proxy_count);
        EXPECT_EQ(probe_blocks().size(), probe_count);
        EXPECT_EQ(any::holder<array_type>::allocator.size(), array_count);
    }
    // A block made while the counter was up enters the list once it is down.
    made_during = any();
    EXPECT_EQ(proxies().size(), proxy_count + 1);
    EXPECT_EQ(probe_blocks().size(), probe_count + 1);
}

// The list itself, over a provider that counts what it hands out.
struct CountingProvider {
    static inline int live = 0;
    static void* allocate() {
        ++live;
        return ::operator new(sizeof(probe));
    }
    static void deallocate(void* block) noexcept {
        --live;
        ::operator delete(block);
    }
};

TEST(FreeList, ProviderSeesEveryBlockOutsideTheList) {
    CountingProvider::live = 0;
    {
        tn::allocator_type<probe, 4, CountingProvider> list;
        list.prefill();
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(CountingProvider::live, 2);

        std::vector<void*> blocks;
        for (int i = 0; i < 6; ++i) blocks.push_back(list.alloc());
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(CountingProvider::live, 6);
        for (void* block : blocks) list.free(block);
        EXPECT_EQ(list.size(), 4u);
        EXPECT_EQ(CountingProvider::live, 4);
    }
    EXPECT_EQ(CountingProvider::live, 0);
}
}  // namespace
