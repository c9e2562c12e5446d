/*
 * Finds what a call of a script value runs; the result borrows pointers reached through that
 * value, which must therefore stay alive while they are used.
 */
#include "binding/invoke.hpp"

#include "value/error.hpp"

namespace tn_impl {
invoke_target resolve_invoke_target(any const& function) {
    if (function.holds<tn::callable>()) return {&function.const_val<tn::callable>(), nullptr};
    if (function.holds<tn::object_method>()) {
        tn::object_method const& method = function.const_val<tn::object_method>();
        return {&method.callable.const_val<tn::callable>(), &method.bound_object(function)};
    }
    throw tn::runtime_error("Invoke non-callable object.");
}
}  // namespace tn_impl
