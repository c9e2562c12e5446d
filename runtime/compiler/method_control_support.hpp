#pragma once
// The constant test of the control-flow methods: a condition whose tree the
// folder reduced to one value is decided at compile time.
#include "compiler/token.hpp"

namespace tn::method_support {
// The folded value of a condition tree, or null when it is left for run time.
// Read as a boolean with const_val<bool>, which raises "E0006" for any other
// type.
inline tn_impl::any const* constant_condition(expression_tree const& tree) {
    token_base const* token = tree.root().data();
    if (token == nullptr || token->get_type() != token_types::value) return nullptr;
    return &static_cast<token_value const*>(token)->get_value();
}
}  // namespace tn::method_support
