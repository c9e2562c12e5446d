#pragma once
// Argument checks for natives that take the whole argument vector and read
// the arguments themselves.
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "binding/argument_error.hpp"
#include "binding/tni.hpp"
#include "value/any.hpp"

namespace tn_impl {
// Argument I must hold exactly a T.
template <typename T, std::size_t I>
struct check_args_helper {
    static void check(any const& value) {
        if (!value.holds<T>()) throw_invalid_argument(I + 1, value_type_name<T>(), value);
    }
};

// The arguments must be one T each, in order.
template <typename... T>
void check_args(std::vector<any> const& args) {
    if (args.size() != sizeof...(T)) throw_wrong_size(sizeof...(T), args.size());
    [&args]<std::size_t... I>(qel::sequence<I...> const&) {
        (check_args_helper<T, I>::check(args[I]), ...);
    }(qel::make_sequence<sizeof...(T)>::result);
}
}  // namespace tn_impl
