// Variable definitions and the using line: the compile-time shape checks
// (check_*) and the run-time bindings (parse_*).
#include <deque>
#include <memory>

#include "compiler/token.hpp"
#include "compiler/tree_nodes.hpp"
#include "instance/instance.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
using iterator = expression_tree::iterator;
using array_type = std::deque<tn_impl::any>;

// The token of a node; null for an absent node or one without a token.
bool is_signal(token_base const* token, signal_types signal) {
    // The null test comes first, so an absent node answers false, and the kind is compared before
    // the cast because the cast itself checks nothing.
    return token != nullptr && token->get_type() == token_types::signal &&
           static_cast<token_signal const*>(token)->get_signal() == signal;
}

bool is_kind(token_base const* token, int kind) { return token != nullptr && token->get_type() == kind; }

// The cast is unchecked: callers must have established that the token is a parallel one.
tree_list const& elements(token_base const* list) { return static_cast<token_parallel const*>(list)->get_list(); }

[[noreturn]] void null_token() { throw internal_error("Null pointer accessed."); }
[[noreturn]] void wrong_definition(char number) {
    throw runtime_error(std::string("Wrong grammar for variable definition(") + number + ").");
}

// A var binds a copy, a link or a constant the value itself; only a constant
// replaces an existing name.
void bind(domain_manager& storage, token_base const* name, tn_impl::any const& value, bool constant, bool link) {
    // The name must already be known to be an id token. The same id serves all three ways of
    // binding.
    var_id const& id = static_cast<token_id const*>(name)->get_id();
    if (constant || link)
        storage.add_var_no_return(id, value, constant);
    else
        storage.add_var_no_return(id, copy(value), false);
}

// Binds the entries of a (nested) comma list to the elements of a (nested) array.
void bind_structured(domain_manager& storage, token_base const* list, tn_impl::any const& value, bool constant,
                     bool link) {
    // Checked at every nesting level before the value is read as an array, so an entry that is
    // itself a list needs an array as its element.
    if (value.type() != typeid(array_type))
        throw runtime_error("Only support structured binding with array while variable definition.");
    array_type const& array = value.const_val<array_type>();
    tree_list const& entries = elements(list);
    // Lengths are compared one level at a time. For the list (a, (b, c)) and the array {1, {2,
    // 3}}, 2 matches 2 and a takes 1, then the inner list is measured against {2, 3}, giving b 2
    // and c 3. An inner mismatch is therefore found only after a was bound.
    if (entries.size() != array.size())
        throw runtime_error("Unmatched structured binding while variable definition.");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry without a token matches neither kind and ends in the error branch.
        token_base const* entry = token_of(entries[i].root());
        if (is_kind(entry, token_types::parallel))
            bind_structured(storage, entry, array[i], constant, link);
        else if (is_kind(entry, token_types::id))
            bind(storage, entry, array[i], constant, link);
        else
            wrong_definition('8');
    }
}
}  // namespace

// Accepts a name or a comma list of names nested to any depth. With record false only the shape is
// checked; with record true each name is also entered in the storage's record as it is reached.
void instance_type::check_declar_var(iterator node, bool record) {
    token_base* token = token_of(node);
    if (token == nullptr) null_token();
    if (is_kind(token, token_types::parallel)) {
        for (expression_tree const& element : elements(token)) check_declar_var(element.root(), record);
    } else if (is_kind(token, token_types::id)) {
        if (record) storage.add_record(static_cast<token_id const*>(token)->get_name());
    } else {
        throw runtime_error("Wrong grammar for variable declaration.");
    }
}

// Each definition is a tree whose root is an assign signal (a name on the left) or a bind signal
// (a list of names on the left). A comma list is checked one definition at a time with the same
// flags. Nothing is evaluated here.
void instance_type::check_define_var(iterator node, bool record, bool constant) {
    token_base* token = token_of(node);
    if (token == nullptr) null_token();
    if (is_kind(token, token_types::parallel)) {
        for (expression_tree const& element : elements(token)) check_define_var(element.root(), record, constant);
        return;
    }
    if (!is_kind(token, token_types::signal)) wrong_definition('1');
    if (is_signal(token, signal_types::bind)) {
        // A constant's right side must already be a value token, because initial_value later takes
        // that token's value instead of evaluating the subtree.
        if (constant && !is_kind(token_of(node.right()), token_types::value))
            throw runtime_error("Wrong grammar for constant variable definition(4).");
        check_define_structured_binding(node.left(), record);
    } else if (is_signal(token, signal_types::assign)) {
        token_base const* left = token_of(node.left());
        token_base const* right = token_of(node.right());
        // A missing right side is refused here, so a definition always has an initialiser by the
        // time it runs.
        if (right == nullptr || !is_kind(left, token_types::id)) wrong_definition('2');
        if (constant && !is_kind(right, token_types::value))
            throw runtime_error("Wrong grammar for constant variable definition(3).");
        if (record) storage.add_record(static_cast<token_id const*>(left)->get_name());
    } else {
        wrong_definition('5');
    }
}

// Takes the name list itself, the left child of the bind node, whereas
// parse_define_structured_binding takes the bind node. The array's length is unknown at this
// point, so only bind_structured can compare it with the list.
void instance_type::check_define_structured_binding(iterator node, bool record) {
    token_base* list = token_of(node);
    if (!is_kind(list, token_types::parallel)) wrong_definition('8');
    for (expression_tree const& element : elements(list)) {
        token_base* entry = token_of(element.root());
        if (entry == nullptr) wrong_definition('7');
        if (is_kind(entry, token_types::id)) {
            if (record) storage.add_record(static_cast<token_id const*>(entry)->get_name());
        } else if (is_kind(entry, token_types::parallel)) {
            check_define_structured_binding(element.root(), record);
        } else {
            wrong_definition('8');
        }
    }
}

namespace {
// The initialiser: a constant's folded value itself, else the right subtree evaluated.
tn_impl::any initial_value(runtime_type& runtime, iterator node, bool constant) {
    // Variables and links are evaluated each time the definition runs.
    if (!constant) return runtime.parse_expr(node.right(), false);
    token_base* right = token_of(node.right());
    if (!is_kind(right, token_types::value))
        throw runtime_error("Wrong grammar for constant variable definition(3).");
    return static_cast<token_value*>(right)->get_value();
}
}  // namespace

// Definitions in a comma list run from left to right, each one bound before the next initialiser
// is evaluated. The link flag matters only in bind, where it keeps the value from being copied.
void instance_type::parse_define_var(iterator node, bool constant, bool link) {
    token_base* token = token_of(node);
    if (is_kind(token, token_types::parallel)) {
        for (expression_tree const& element : elements(token)) parse_define_var(element.root(), constant, link);
        return;
    }
    if (is_signal(token, signal_types::bind)) {
        parse_define_structured_binding(node, constant, link);
        return;
    }
    token_base const* name = token_of(node.left());
    if (!is_signal(token, signal_types::assign) || !is_kind(name, token_types::id)) wrong_definition('6');
    // The initialiser is evaluated before the name is added, so one that throws leaves the name
    // unbound.
    bind(storage, name, initial_value(*this, node, constant), constant, link);
}

void instance_type::parse_define_structured_binding(iterator node, bool constant, bool link) {
    token_base const* list = token_of(node.left());
    if (!is_kind(list, token_types::parallel)) wrong_definition('6');
    // The right side is evaluated once, and its elements are then handed out to the names.
    bind_structured(storage, list, initial_value(*this, node, constant), constant, link);
}

void instance_type::parse_using(iterator node, bool override) {
    token_base* token = token_of(node);
    if (is_kind(token, token_types::parallel)) {
        for (expression_tree const& element : elements(token)) parse_using(element.root(), false);
        return;
    }
    tn_impl::any const value = parse_expr(node, true);
    // The type is tested before the value is read as a namespace pointer; any other value ends the
    // line with an error.
    if (value.type() != typeid(std::shared_ptr<name_space>)) throw runtime_error("Only support involve namespace.");
    // In the namespace's order; `value` holds the namespace, whatever the
    // bindings release.
    auto const& involved = value.const_val<std::shared_ptr<name_space>>();
    // Members are bound as they are, without the copy an ordinary variable gets, so the scope and
    // the namespace start from the same values.
    involved->get_domain().for_each_in_order([this, override](std::string const& name, tn_impl::any const& bound) {
        storage.add_var_no_return(name, bound, override);
    });
}
}  // namespace tn
