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

// Whether the holder holds a number, a boolean or a character.
inline bool holds_scalar(any::baseHolder const* holder) noexcept {
    std::uint8_t const tag = holder->tag();
    return tag == kind_tag<tn::numeric> || tag == kind_tag<bool> || tag == kind_tag<char>;
}

// An assignment of a number, boolean or character to an ordinary value that
// holds one, written in place: the copy and holder exchange it stands for
// would leave every handle of the left value seeing a copy of the right
// content, and the old content, which nothing else sees, gone. `rhs` is a
// handle of the caller's own, not a slot: a temporary that others hold too
// would take the left value's old content in the exchange, so only one held
// by `rhs` alone, which then goes unseen, is accepted.
inline bool assign_in_place(any const& lhs, any const& rhs) {
    any::baseHolder* const target = lhs.get_holder();
    any::baseHolder const* const source = rhs.get_holder();
    if (target == nullptr || source == nullptr || !holds_scalar(target) || !holds_scalar(source)) return false;
    if (lhs.is_rvalue() || lhs.protect_level() != 0) return false;
    if (rhs.is_rvalue() && (rhs.refcount() != 1 || rhs.protect_level() != 0)) return false;
    std::uint8_t const tag = source->tag();
    if (tag != target->tag()) {
        const_cast<any&>(lhs).take_duplicate(rhs);
        return true;
    }
    if (tag == kind_tag<tn::numeric>)
        static_cast<any::holder<tn::numeric>*>(target)->mDat =
            static_cast<any::holder<tn::numeric> const*>(source)->mDat;
    else if (tag == kind_tag<bool>)
        static_cast<any::holder<bool>*>(target)->mDat = static_cast<any::holder<bool> const*>(source)->mDat;
    else
        static_cast<any::holder<char>*>(target)->mDat = static_cast<any::holder<char> const*>(source)->mDat;
    return true;
}

// The element of an array at a number index within its size, where it is
// kept; null for anything else (which general indexing then judges).
inline any* element_in_place(any const& container, any const& index) {
    array_type const* const elements = held<array_type>(container);
    tn::numeric const* const number = held<tn::numeric>(index);
    if (elements == nullptr || number == nullptr) return nullptr;
    long long const at = number->is_integer() ? number->raw_integer() : number->to_integer();
    if (at < 0 || static_cast<unsigned long long>(at) >= elements->size()) return nullptr;
    return const_cast<any*>(&(*elements)[static_cast<std::size_t>(at)]);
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
