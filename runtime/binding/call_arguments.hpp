#pragma once
// The argument vector of one call, taken from a per-thread pool of empty
// vectors and given back empty when the call ends, so that a call rarely
// reaches the heap for its arguments. A vector belongs to one call at a
// time: calls of fibers that interleave on one thread take different ones.
#include <cstddef>
#include <vector>

#include "value/any.hpp"

namespace tn_impl {
class call_arguments {
public:
    explicit call_arguments(std::size_t count);
    // Releases the arguments in order, as a vector's destruction does.
    ~call_arguments();
    call_arguments(call_arguments const&) = delete;
    call_arguments& operator=(call_arguments const&) = delete;

    std::vector<any>& get() noexcept { return mArgs; }

private:
    std::vector<any> mArgs;
};
}  // namespace tn_impl
