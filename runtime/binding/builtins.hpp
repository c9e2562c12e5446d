#pragma once
// The built-in global functions every context receives.
#include <string>
#include <vector>

#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn {
// The value's text; "Null" for an empty value.
std::string to_string(tn_impl::any const& value);
// The value's type name; "void" for an empty value.
std::string type(tn_impl::any const& value);
// A movable temporary itself with the mark cleared, else an independent copy.
tn_impl::any clone(tn_impl::any const& value);
// The same value, marked as a movable temporary.
tn_impl::any move(tn_impl::any const& value);
// Exchanges the contents of the two values (the raw swap).
void swap(tn_impl::any& a, tn_impl::any& b);
// The value's integer conversion as an integer number; 0 for an empty value.
numeric to_integer(tn_impl::any const& value);
// range(end), range(begin, end) or range(begin, end, step) of numbers, as a
// constant range value; begin defaults to 0 and step to 1.
tn_impl::any range(std::vector<tn_impl::any>& args);
}  // namespace tn

namespace tn_impl {
struct builtin_function {
    char const* name;
    any value;
};

// The protected callables of "range", "to_integer", "to_string", "type",
// "clone", "move", "swap" and "is_a", in the order a context binds them.
std::vector<builtin_function> make_builtin_functions();
}  // namespace tn_impl
