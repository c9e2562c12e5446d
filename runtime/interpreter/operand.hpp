#pragma once
// The operands of operators, arguments and objects of calls: a name or a
// literal value, the commonest ones, is read in place instead of through the
// evaluator's dispatch, which everything else goes through.
#include "interpreter/runtime.hpp"

namespace tn {
inline tn_impl::any read_operand(runtime_type& runtime, runtime_type::iterator it) {
    if (it.usable()) {
        token_base const* const token = it.get()->data;
        if (token != nullptr) {
            if (token->get_type() == token_types::id)
                return runtime.storage.get_var(static_cast<token_id const*>(token)->get_id());
            if (token->get_type() == token_types::value) return static_cast<token_value const*>(token)->get_value();
        }
    }
    return runtime.parse_expr(it);
}
}  // namespace tn
