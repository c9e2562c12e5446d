/*
 * Defines the global functions scripts can call and lists them for a context to bind. Most are
 * thin wrappers over operations of the value type. range differs: it accepts one to three
 * arguments, so it takes the whole argument vector and checks it itself.
 */
#include "binding/builtins.hpp"

#include "binding/check_args.hpp"
#include "binding/register.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"
#include "value/range.hpp"
#include "value/type.hpp"

namespace tn {
using tn_impl::any;

std::string to_string(any const& value) { return value.to_string(); }

std::string type(any const& value) { return value.get_type_name(); }

any clone(any const& value) { return copy(value); }

any move(any const& value) { return rvalue(value); }

void swap(any& a, any& b) { a.swap(b, true); }

numeric to_integer(any const& value) { return numeric(value.to_integer()); }

// The size picks the form, and check_args runs before const_val reads the arguments as numbers.
// range(5) becomes 0, 5, 1 and range(2, 8) becomes 2, 8, 1. With no arguments or more than three
// it raises an error.
any range(std::vector<any>& args) {
    switch (args.size()) {
    case 1:
        tn_impl::check_args<numeric>(args);
        return any::make_constant<range_type>(numeric(0), args[0].const_val<numeric>(), numeric(1));
    case 2:
        tn_impl::check_args<numeric, numeric>(args);
        return any::make_constant<range_type>(args[0].const_val<numeric>(), args[1].const_val<numeric>(),
                                              numeric(1));
    case 3:
        tn_impl::check_args<numeric, numeric, numeric>(args);
        return any::make_constant<range_type>(args[0].const_val<numeric>(), args[1].const_val<numeric>(),
                                              args[2].const_val<numeric>());
    default:
        throw runtime_error("Wrong size of the arguments. Expected 1, 2 or 3, provided " +
                            std::to_string(args.size()));
    }
}
}  // namespace tn

namespace tn_impl {
// The order of the entries is the order of binding, so a new one belongs where it should be bound.
std::vector<builtin_function> make_builtin_functions() {
    using kind = tn::callable::types;
    std::vector<builtin_function> functions;
    functions.reserve(8);
    // Made directly as a callable because range already takes the argument vector; the others go
    // through make_native, which adapts an ordinary signature.
    functions.push_back({"range", any::make_protect<tn::callable>(&tn::range, kind::request_fold)});
    functions.push_back({"to_integer", make_native(&tn::to_integer, kind::request_fold)});
    functions.push_back({"to_string", make_native(&tn::to_string, kind::request_fold)});
    functions.push_back({"type", make_native(&tn::type, kind::request_fold)});
    // clone and move are registered as normal, while the other entries request folding.
    functions.push_back({"clone", make_native(&tn::clone, kind::normal)});
    functions.push_back({"move", make_native(&tn::move, kind::normal)});
    functions.push_back({"swap", make_native(&tn::swap, kind::request_fold)});
    functions.push_back({"is_a", make_native(&tn::is_a, kind::request_fold)});
    return functions;
}
}  // namespace tn_impl
