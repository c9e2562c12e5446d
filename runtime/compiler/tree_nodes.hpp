#pragma once
// Reading the token at a node of an expression tree, where the node may be
// absent.
#include "compiler/token.hpp"

namespace tn {
// The node's token; null for an empty node.
inline token_base* token_of(expression_tree::iterator node) { return node.usable() ? node.data() : nullptr; }

// Whether the node holds a token of the kind.
inline bool holds(expression_tree::iterator node, int kind) {
    token_base const* token = token_of(node);
    return token != nullptr && token->get_type() == kind;
}

// Whether the node holds the operator token of the signal.
inline bool holds_signal(expression_tree::iterator node, signal_types signal) {
    token_base const* token = token_of(node);
    return token != nullptr && token->get_type() == token_types::signal &&
           static_cast<token_signal const*>(token)->get_signal() == signal;
}
}  // namespace tn
