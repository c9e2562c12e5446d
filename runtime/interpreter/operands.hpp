#pragma once
// Helpers shared by the evaluator's sources: typed peeks at operands and the
// failures they report. Failure texts are built only when thrown.
#include <typeinfo>

#include "compiler/token.hpp"
#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
// The object a value holds when it holds a T, else null; never throws.
template <typename T>
T const* held(any const& value) noexcept {
    any::baseHolder* holder = value.get_holder();
    if (holder == nullptr || !holder->holds<T>()) return nullptr;
    return &static_cast<any::holder<T> const*>(holder)->mDat;
}

// The T of an ordinary left value that holds one, which an assignment may
// change in place: the holder exchange it stands for would be allowed.
template <typename T>
T* assignable(any const& lhs) noexcept {
    if (lhs.is_rvalue() || lhs.protect_level() != 0) return nullptr;
    return const_cast<T*>(held<T>(lhs));
}

// The arithmetic operators between two numbers.
namespace arithmetic {
using tn::numeric;
inline constexpr auto add_numbers = [](numeric const& a, numeric const& b) { return a + b; };
inline constexpr auto sub_numbers = [](numeric const& a, numeric const& b) { return a - b; };
inline constexpr auto mul_numbers = [](numeric const& a, numeric const& b) { return a * b; };
inline constexpr auto div_numbers = [](numeric const& a, numeric const& b) { return a / b; };
inline constexpr auto mod_numbers = [](numeric const& a, numeric const& b) { return a % b; };
inline constexpr auto pow_numbers = [](numeric const& a, numeric const& b) { return pow(a, b); };
}  // namespace arithmetic

// tn::runtime_error "Unsupported operator operations(<operation>).".
[[noreturn]] void throw_unsupported(char const* operation);
// tn::internal_error "Unrecognized expression." (a malformed tree).
[[noreturn]] void throw_unrecognized();

// Whether the tree below `it` is a member access ("a.b").
inline bool is_member_access(tn::expression_tree::iterator it) noexcept {
    tn::token_base const* const token = it.usable() ? it.get()->data : nullptr;
    return token != nullptr && token->get_type() == tn::token_types::signal &&
           static_cast<tn::token_signal const*>(token)->get_signal() == tn::signal_types::dot;
}

// The expansion ("a...") at the root of an argument or element tree, or null.
inline tn::token_expand const* expansion_at(tn::expression_tree const& tree) noexcept {
    tn::expression_tree::iterator root = tree.root();
    if (!root.usable()) return nullptr;
    tn::token_base const* token = root.get()->data;
    if (token == nullptr || token->get_type() != tn::token_types::expand) return nullptr;
    return static_cast<tn::token_expand const*>(token);
}
}  // namespace tn_impl
