/*
 * Holds the less common paths of call_arguments: growing a spare vector, keeping or freeing one at
 * the end of a call, and freeing the list when the thread ends.
 */
#include "binding/call_arguments.hpp"

#include <new>
#include <utility>

namespace tn_impl {
constinit thread_local spare_argument_vectors spare_arguments{};

namespace {
struct spare_owner {
    ~spare_owner() {
        // Set first, so that later calls in this thread do not refill the list.
        spare_arguments.closed = true;
        while (spare_arguments.count != 0) delete spare_arguments.items[--spare_arguments.count];
    }
    bool armed = false;
};

thread_local spare_owner owner;
}  // namespace

void call_arguments::reserve_spare(std::size_t count) {
    try {
        mArgs->reserve(count);
    } catch (...) {
        spare_argument_vectors& spare = spare_arguments;
        // The destructor does not run when the constructor throws, so the vector is put back here,
        // into the slot just vacated.
        spare.items[spare.count++] = mArgs;
        throw;
    }
}

void call_arguments::give_back() noexcept {
    bool const own = owns_vector();
    spare_argument_vectors& spare = spare_arguments;
    if ((own && mArgs->capacity() == 0) || spare.closed || spare.count == spare_argument_vectors::limit ||
        mArgs->capacity() > spare_argument_vectors::kept_capacity || tn::free_lists_bypassed()) {
        if (own)
            mArgs->~vector();
        else
            delete mArgs;
        return;
    }
    std::vector<any>* kept = mArgs;
    if (own) {
        // Touching the thread-local owner constructs it, which makes its destructor run at thread
        // end.
        owner.armed = true;
        try {
            kept = new std::vector<any>(std::move(*mArgs));
        } catch (std::bad_alloc const&) {
            mArgs->~vector();
            return;
        }
        mArgs->~vector();
    }
    spare.items[spare.count++] = kept;
}
}  // namespace tn_impl
