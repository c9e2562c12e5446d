#pragma once
// The argument vector of one call, taken from a per-thread list of spare
// empty vectors and given back empty when the call ends, so that a call
// rarely reaches the heap for its arguments. A vector belongs to one call at
// a time: calls of fibers that interleave on one thread take different ones.
//
// Like the value free lists, the spare vectors stand aside while those are
// bypassed: a fuzz input whose leak check is off must only hold fresh blocks.
#include <cstddef>
#include <new>
#include <vector>

#include "value/allocator.hpp"
#include "value/any.hpp"

namespace tn_impl {
// At most 64 spare vectors of at most 16 places are kept. The list needs no
// destruction, so reaching it costs no more than a plain variable; what it
// holds when the thread ends is freed by an owner that only the slow path
// touches.
struct spare_argument_vectors {
    static constexpr std::size_t limit = 64;
    static constexpr std::size_t kept_capacity = 16;
    std::vector<any>* items[limit];
    std::size_t count;
    // Calls made while the thread's objects are destroyed, after the owner,
    // use vectors of their own.
    bool closed;
};

extern constinit thread_local spare_argument_vectors spare_arguments;

class call_arguments {
    using vector = std::vector<any>;

public:
    explicit call_arguments(std::size_t count) {
        spare_argument_vectors& spare = spare_arguments;
        if (spare.count != 0 && !tn::free_lists_bypassed()) [[likely]] {
            mArgs = spare.items[--spare.count];
            if (count > mArgs->capacity()) [[unlikely]]
                reserve_spare(count);
            return;
        }
        mArgs = ::new (mOwn) vector();
        mArgs->reserve(count);
    }
    // Releases the arguments in order, as a vector's destruction does.
    ~call_arguments() {
        mArgs->clear();
        spare_argument_vectors& spare = spare_arguments;
        if (!owns_vector() && spare.count != spare_argument_vectors::limit && !spare.closed &&
            mArgs->capacity() <= spare_argument_vectors::kept_capacity && !tn::free_lists_bypassed()) [[likely]] {
            spare.items[spare.count++] = mArgs;
            return;
        }
        give_back();
    }
    call_arguments(call_arguments const&) = delete;
    call_arguments& operator=(call_arguments const&) = delete;

    vector& get() noexcept { return *mArgs; }

private:
    // Whether the vector is the call's own, made in place when no spare one
    // was to be had.
    bool owns_vector() const noexcept { return static_cast<void const*>(mArgs) == static_cast<void const*>(mOwn); }
    // Makes room in the spare vector taken; on failure it goes back to the list.
    void reserve_spare(std::size_t count);
    // Keeps the vector for a later call, or frees it when it is not worth
    // keeping; a call's own vector moves to the heap to be kept.
    void give_back() noexcept;

    // A spare vector, or the one made in mOwn.
    vector* mArgs;
    alignas(vector) unsigned char mOwn[sizeof(vector)];
};
}  // namespace tn_impl
