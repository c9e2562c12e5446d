#include "compiler/grammar_table.hpp"

#include <initializer_list>

#include "compiler/method.hpp"
#include "compiler/method_block.hpp"
#include "compiler/method_declarations.hpp"
#include "compiler/method_import.hpp"
#include "compiler/translator.hpp"

namespace tn {
namespace {
// One place of a pattern: a keyword, or an expression (E).
struct place {
    struct expression_tag {};

    place(action_types keyword) : is_expression(false), action(keyword) {}
    place(expression_tag) : is_expression(true), action() {}

    bool is_expression;
    action_types action;
};

place::expression_tag const E;

void add_rule(translator_type& translator, std::initializer_list<place> shape, method_base* method) {
    token_line pattern;
    for (place const& item : shape) {
        if (item.is_expression)
            pattern.push_back(new token_expr());
        else
            pattern.push_back(new token_action(item.action));
    }
    pattern.push_back(new token_endline());
    translator.add_method(pattern, method);
}
}  // namespace

void register_grammar(translator_type& translator) {
    using A = action_types;
    add_rule(translator, {E}, new method_expression);
    add_rule(translator, {A::import_, E}, new method_import);
    add_rule(translator, {A::import_, E, A::as, E}, new method_import_as);
    add_rule(translator, {A::package, E}, new method_package);
    add_rule(translator, {A::using_, E}, new method_involve);
    add_rule(translator, {A::var, E}, new method_var);
    add_rule(translator, {A::link, E}, new method_link);
    add_rule(translator, {A::constant, E}, new method_constant);
    add_rule(translator, {A::end}, new method_end);
    add_rule(translator, {A::block}, new method_block);
    add_rule(translator, {A::namespace_, E}, new method_namespace);
    // The rules of branches, loops, functions, structures and exceptions
    // follow here, in this order: if, else, switch, case, default, while,
    // until, loop, for, for-do, foreach, foreach-do, break, continue,
    // function, function-override, return, return without a value, struct,
    // struct-extends, try, catch, throw.
}
}  // namespace tn
