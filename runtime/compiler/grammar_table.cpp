/*
 * Builds the statement grammar by turning each listed shape into a token pattern and pairing it
 * with a newly allocated method. A shape is a braced list of keywords and E; add_rule converts it
 * place by place and hands the finished pattern to the translator.
 */
#include "compiler/grammar_table.hpp"

#include <initializer_list>

#include "compiler/method.hpp"
#include "compiler/method_block.hpp"
#include "compiler/method_control_branch.hpp"
#include "compiler/method_control_loop.hpp"
#include "compiler/method_declarations.hpp"
#include "compiler/method_exception.hpp"
#include "compiler/method_function.hpp"
#include "compiler/method_import.hpp"
#include "compiler/method_struct.hpp"
#include "compiler/translator.hpp"

namespace tn {
namespace {
// One place of a pattern: a keyword, or an expression (E).
struct place {
    struct expression_tag {};

    // Both constructors are implicit on purpose: a braced list such as {A::import_, E} can then
    // mix keywords and E and still become a list of places.
    place(action_types keyword) : is_expression(false), action(keyword) {}
    // The action is only value-initialised here and carries no meaning. Test is_expression before
    // reading it.
    place(expression_tag) : is_expression(true), action() {}

    bool is_expression;
    action_types action;
};

place::expression_tag const E;

// The shape {A::if_, E} becomes three tokens: the keyword, an expression token without a tree, and
// an end of line.
void add_rule(translator_type& translator, std::initializer_list<place> shape, method_base* method) {
    token_line pattern;
    for (place const& item : shape) {
        if (item.is_expression)
            pattern.push_back(new token_expr());
        else
            pattern.push_back(new token_action(item.action));
    }
    // Token lines end with an end-of-line token, so the pattern needs one too. Shapes in the table
    // leave it out.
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
    add_rule(translator, {A::if_, E}, new method_if);
    add_rule(translator, {A::else_}, new method_else);
    add_rule(translator, {A::switch_, E}, new method_switch);
    add_rule(translator, {A::case_, E}, new method_case);
    add_rule(translator, {A::default_}, new method_default);
    add_rule(translator, {A::while_, E}, new method_while);
    add_rule(translator, {A::until, E}, new method_until);
    add_rule(translator, {A::loop}, new method_loop);
    add_rule(translator, {A::for_, E}, new method_for);
    // An optional tail is written as a rule of its own, since a shape has no way to mark a place
    // as optional. "for" therefore has one rule with "do" and one without.
    add_rule(translator, {A::for_, E, A::do_, E}, new method_for_do);
    add_rule(translator, {A::foreach, E, A::in, E}, new method_foreach);
    add_rule(translator, {A::foreach, E, A::in, E, A::do_, E}, new method_foreach_do);
    add_rule(translator, {A::break_}, new method_break);
    add_rule(translator, {A::continue_}, new method_continue);
    add_rule(translator, {A::function, E}, new method_function);
    // Both function rules use the same method class, each with its own object, so the method has
    // to tell from the line itself whether "override" is present. The struct rules with and
    // without "extends" work the same way.
    add_rule(translator, {A::function, E, A::override_}, new method_function);
    add_rule(translator, {A::return_, E}, new method_return);
    add_rule(translator, {A::return_}, new method_return_no_value);
    add_rule(translator, {A::struct_, E}, new method_struct);
    add_rule(translator, {A::struct_, E, A::extends, E}, new method_struct);
    add_rule(translator, {A::try_}, new method_try);
    add_rule(translator, {A::catch_, E}, new method_catch);
    add_rule(translator, {A::throw_, E}, new method_throw);
}
}  // namespace tn
