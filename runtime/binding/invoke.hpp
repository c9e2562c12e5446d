#pragma once
// Calls from native code into a script callable or a bound method.
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/call_arguments.hpp"
#include "value/any.hpp"
#include "value/callable.hpp"
#include "value/held_back.hpp"

namespace tn_impl {
// What a call of a value runs: a callable, and the object a bound method
// passes first (null for a plain callable).
struct invoke_target {
    tn::callable const* function;
    any const* object;
};

// Refuses a value that is neither a callable nor a bound method with
// tn::runtime_error "Invoke non-callable object.".
invoke_target resolve_invoke_target(any const& function);
}  // namespace tn_impl

namespace tn {
// Calls the function value with the arguments in order (a bound method with
// its object first), at the level of the code that calls: for a finalizer,
// whose drops go as it makes them (value/held_back.hpp). Read-only arguments
// are shared, temporaries moved in; the count and the kinds are the callee's
// to check.
template <typename... Args>
tn_impl::any invoke_in_place(tn_impl::any const& function, Args&&... args) {
    static_assert((std::is_same_v<std::remove_cvref_t<Args>, tn_impl::any> && ...),
                  "tn::invoke passes script values");
    tn_impl::invoke_target const target = tn_impl::resolve_invoke_target(function);
    tn_impl::call_arguments call(sizeof...(Args) + (target.object != nullptr ? 1 : 0));
    std::vector<tn_impl::any>& argv = call.get();
    if (target.object != nullptr) argv.push_back(*target.object);
    (argv.emplace_back(std::forward<Args>(args)), ...);
    return target.function->call(argv);
}

// The same as a callout: what the native caller still reads is held back
// until it is done with it.
// The arguments are shared, never moved in: a temporary the caller made for
// the call goes with the caller's expression, outside the callout.
template <typename... Args>
tn_impl::any invoke(tn_impl::any const& function, Args const&... args) {
    tn_impl::callout_scope const level;
    return invoke_in_place(function, args...);
}
}  // namespace tn
