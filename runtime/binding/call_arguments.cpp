#include "binding/call_arguments.hpp"

#include "value/allocator.hpp"

namespace tn_impl {
namespace {
// At most 64 vectors of at most 16 places are kept; larger ones go back to
// the heap.
constexpr std::size_t pool_size = 64;
constexpr std::size_t kept_capacity = 16;

struct argument_pool {
    ~argument_pool() { closed = true; }
    std::vector<any> vectors[pool_size];
    std::size_t count = 0;
    // Calls made while the thread's objects are destroyed, after the pool,
    // use vectors of their own.
    static thread_local inline bool closed = false;
};

thread_local argument_pool pool;
}  // namespace

// Like the value free lists, the pool stands aside while they are bypassed:
// a fuzz input whose leak check is off must only hold fresh blocks.
call_arguments::call_arguments(std::size_t count) {
    if (!argument_pool::closed && pool.count != 0 && !tn::free_lists_bypassed())
        mArgs.swap(pool.vectors[--pool.count]);
    mArgs.reserve(count);
}

call_arguments::~call_arguments() {
    mArgs.clear();
    if (argument_pool::closed || mArgs.capacity() > kept_capacity || pool.count == pool_size ||
        tn::free_lists_bypassed())
        return;
    pool.vectors[pool.count++].swap(mArgs);
}
}  // namespace tn_impl
