#pragma once
// Pieces of the program dump shared by the statement kinds.
#include <ostream>

#include "compiler/token.hpp"
#include "interpreter/statement_base.hpp"

namespace tn {
// The dumps of the statements of a list, in order.
inline void dump_body(std::ostream& out, statement_list const& body) {
    for (statement_base const* statement : body) statement->dump(out);
}

// One line: head + tree text + tail.
inline void dump_tree_line(std::ostream& out, char const* head, expression_tree const& tree, char const* tail) {
    out << head;
    dump_expression(tree.root(), out);
    out << tail;
}
}  // namespace tn
