#pragma once
// The asynchronous calls of the runtime namespace: await runs a native
// function (on a worker thread when it is called inside a fiber, which lets
// the other fibers run meanwhile); wait_for and wait_until run a call on a
// worker and wait for it with a time limit in milliseconds.
#include <deque>
#include <vector>

#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn_impl::runtime_tn_ext {
// Adds await, wait_for and wait_until to the runtime namespace.
void init_async();

// runtime.await(function, arguments...).
any await(std::vector<any>& args);
// runtime.wait_for(limit, function, arguments): the limit is measured on the
// steady clock, for wait_until on the system clock. A call that has not
// ended by then raises "Target function deferred or timeout." once it has.
any wait_for(tn::numeric const& limit, any const& function, std::deque<any> const& arguments);
any wait_until(tn::numeric const& limit, any const& function, std::deque<any> const& arguments);
}  // namespace tn_impl::runtime_tn_ext
