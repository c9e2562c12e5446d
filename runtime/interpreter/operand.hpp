#pragma once
// The operands of operators, arguments and objects of calls: a name or a
// literal value, the commonest ones, is read in place instead of through the
// evaluator's dispatch, which everything else goes through.
#include "interpreter/runtime.hpp"

namespace tn {
// The token of the node at `it`; null for an absent node or one without a token.
inline token_base const* operand_token(runtime_type::iterator it) noexcept {
    return it.usable() ? it.get()->data : nullptr;
}

// Whether the operand is a name or a literal value: reading it runs nothing.
inline bool readable_in_place(token_base const* token) noexcept {
    return token != nullptr && (token->get_type() == token_types::id || token->get_type() == token_types::value);
}

// The value of a name or a literal value (readable_in_place), where it is kept.
inline tn_impl::any const& read_in_place(runtime_type& runtime, token_base const* token) {
    if (token->get_type() == token_types::id)
        return runtime.storage.get_var(static_cast<token_id const*>(token)->get_id());
    return static_cast<token_value const*>(token)->get_value();
}

// Both operands of the binary operator at `it` where they are kept, read left
// first, when both are names or literal values; false otherwise, and nothing
// read. The references hold only until a script runs or a name is bound.
inline bool operands_in_place(runtime_type& runtime, runtime_type::iterator it, tn_impl::any const*& lhs,
                              tn_impl::any const*& rhs) {
    token_base const* const left = operand_token(it.left());
    token_base const* const right = operand_token(it.right());
    if (!readable_in_place(left) || !readable_in_place(right)) return false;
    lhs = &read_in_place(runtime, left);
    rhs = &read_in_place(runtime, right);
    return true;
}

inline tn_impl::any read_operand(runtime_type& runtime, runtime_type::iterator it) {
    token_base const* const token = operand_token(it);
    if (readable_in_place(token)) return read_in_place(runtime, token);
    if (token != nullptr && token->get_type() == token_types::signal)
        return runtime.parse_signal(it, *static_cast<token_signal const*>(token));
    return runtime.parse_expr(it);
}
}  // namespace tn
