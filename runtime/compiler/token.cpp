/*
 * Allocates tokens through the registry and renders tokens and expression trees as text. Rendering
 * is mutually recursive: a token that holds trees passes their roots to dump_expression, which
 * calls the virtual dump of the token at each node it visits. The boolean that dump returns steers
 * this walk, since true stops dump_expression from descending below that node. Nothing here
 * changes a token once it is built.
 */
#include "compiler/token.hpp"

#include <new>
#include <ostream>

#include "value/stack_guard.hpp"

namespace tn {
garbage_collector<token_base> token_base::gc;

void* token_base::operator new(std::size_t size) { return gc.allocate(size); }

void token_base::operator delete(void* block) noexcept { gc.release(block); }

token_signal::token_signal(signal_types signal) : token_base(token_types::signal), mSignal(signal) {
    // A throw from a constructor inside a new expression makes the language call the matching
    // operator delete, so the refused token's block is also released from gc.
    if (signal == signal_types::error) throw compile_error("Unknown signal.");
}

namespace {
// A character as dump writes it inside quotes: its escape letter after a
// backslash when it has one, else the byte itself.
void write_escaped(std::ostream& out, char c) {
    auto found = token_value::escape_char.find(c);
    if (found != token_value::escape_char.end())
        out << '\\' << found->second;
    else
        out << c;
}
}  // namespace

bool token_endline::dump(std::ostream& out) const {
    out << "< Endline >";
    return false;
}

bool token_action::dump(std::ostream& out) const {
    out << "< Action >";
    return false;
}

bool token_signal::dump(std::ostream& out) const {
    out << "< Signal = \"" << signal_text(mSignal) << "\" >";
    return false;
}

bool token_id::dump(std::ostream& out) const {
    out << "< ID = \"" << get_name() << "\" >";
    return true;
}

bool token_vargs::dump(std::ostream& out) const {
    out << "< Variable Arguments List, ID = \"" << mName << "\" >";
    return true;
}

bool token_expand::dump(std::ostream& out) const {
    out << "< ExpandExpression = ";
    dump_expression(get_tree().root(), out);
    out << " >";
    return true;
}

bool token_expr::dump(std::ostream& out) const {
    out << "< ChildExpression = ";
    dump_expression(get_tree().root(), out);
    out << " >";
    return true;
}

bool token_value::dump(std::ostream& out) const {
    out << "< Value = ";
    // The type must be exactly std::string or char to be quoted and escaped; a value of another
    // type is printed through to_string as it stands.
    if (mValue.type() == typeid(std::string)) {
        out << '"';
        for (char c : mValue.const_val<std::string>()) write_escaped(out, c);
        out << '"';
    } else if (mValue.type() == typeid(char)) {
        out << '\'';
        write_escaped(out, mValue.const_val<char>());
        out << '\'';
    } else {
        out << mValue.to_string();
    }
    out << ">";
    return true;
}

bool token_literal::dump(std::ostream& out) const {
    // The suffix follows the closing quote: literal 12 with suffix km prints as "12"km.
    out << "< Literal = \"" << mLiteral << "\"" << mSuffix << " >";
    return true;
}

bool token_sblist::dump(std::ostream& out) const {
    out << "< Small Bracket >";
    return false;
}

bool token_mblist::dump(std::ostream& out) const {
    out << "< Middle Bracket >";
    return false;
}

bool token_lblist::dump(std::ostream& out) const {
    out << "< Large Bracket >";
    return false;
}

void token_tree_list::dump_list(std::ostream& out) const {
    for (expression_tree const& tree : mTrees) {
        out << "< ChildExpression: ";
        dump_expression(tree.root(), out);
        out << " >";
    }
}

// The base is initialised first and takes over the trees, so the count must come from get_list();
// the parameter has been moved from by then.
token_arglist::token_arglist(tree_list trees)
    : token_tree_list(token_types::arglist, std::move(trees)), mSize(get_list().size()), mHasExpansion(false) {
    for (expression_tree const& tree : get_list()) {
        // An argument may be an empty tree or have a null root token. Only the root is examined,
        // so an expansion deeper inside an argument does not count.
        token_base const* root = tree.root().usable() ? tree.root().get()->data : nullptr;
        if (root != nullptr && root->get_type() == token_types::expand) mHasExpansion = true;
    }
}

bool token_arglist::dump(std::ostream& out) const {
    out << "< ArgumentList = {";
    dump_list(out);
    out << "} >";
    return true;
}

bool token_array::dump(std::ostream& out) const {
    out << "< ArrayList = {";
    dump_list(out);
    out << "} >";
    return true;
}

bool token_parallel::dump(std::ostream& out) const {
    out << "< ParallelList = {";
    dump_list(out);
    out << "} >";
    return true;
}

// For a + b the signal's dump returns false, so both leaves follow it; each ID returns true and
// ends its own node.
void dump_expression(expression_tree::iterator it, std::ostream& out) {
    if (!it.usable()) {
        out << "< Empty Expression >";
        return;
    }
    // Recursion depth follows the nesting of the source, so the native stack is checked at each
    // level before going deeper.
    tn_impl::check_native_stack();
    out << "<";
    // A node without a token prints no "Tree Node" part and goes straight to its leaves.
    if (token_base const* token = it.data()) {
        out << " Tree Node = ";
        if (token->dump(out)) {
            out << " >";
            return;
        }
    }
    if (it.left().usable()) {
        out << " Left Leaf = ";
        dump_expression(it.left(), out);
    }
    if (it.right().usable()) {
        out << " Right Leaf = ";
        dump_expression(it.right(), out);
    }
    out << " >";
}
}  // namespace tn
