/*
 * Translates the single lines built over one expression: plain expressions, the package line, and
 * var, link and constant definitions. Definitions are checked in preprocess and become statements
 * in translate; constants are also bound in preprocess. The package line changes the context
 * directly and yields no statement.
 */
#include "compiler/method_declarations.hpp"

#include "compiler/method_support.hpp"
#include "interpreter/statement_expression.hpp"

namespace tn {
using namespace method_support;

int method_expression::get_target_type() const { return statement_types::expression; }

statement_base* method_expression::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    expression_tree const& tree = expression_at(line, 0);
    // The root must exist before its type is read. A line holding just 1 + 2, folded to 3, has no
    // effect and is dropped while the flag is set.
    if (context->compiler->skip_constant_expressions && !tree.empty() && tree.root().data() != nullptr &&
        tree.root().data()->get_type() == token_types::value)
        return nullptr;
    return new statement_expression(tree, context, header_token(line));
}

int method_package::get_target_type() const { return statement_types::package; }

statement_base* method_package::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    // An empty package_name means that no package line has been met yet, so a second one is
    // refused even if it repeats the same name.
    if (!context->package_name.empty()) throw compile_error("Redefinition of package: " + context->package_name);
    context->package_name =
        identifier_name(root_token(line, 1), "Wrong grammar for package statement, expect <package name>");
    return nullptr;
}

int method_var::get_target_type() const { return statement_types::var; }

void method_var::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    context->instance->check_define_var(expression_at(line, 1).root(), false, false);
}

statement_base* method_var::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    // The flag is the one difference from link: false copies the values, true shares them.
    return new statement_var(expression_at(line, 1), false, context, header_token(line));
}

int method_link::get_target_type() const { return statement_types::link; }

void method_link::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    context->instance->check_define_var(expression_at(line, 1).root(), false, false);
}

statement_base* method_link::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_var(expression_at(line, 1), true, context, header_token(line));
}

int method_constant::get_target_type() const { return statement_types::constant; }

void method_constant::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    instance_type& instance = *context->instance;
    auto const root = expression_at(line, 1).root();
    // The check comes first, so that a definition whose initialiser has not folded to a value is
    // refused before anything is bound.
    instance.check_define_var(root, false, true);
    instance.parse_define_var(root, true, false);
}

// The compile-time binding serves the folding of later lines; this statement defines the constants
// for the run.
statement_base* method_constant::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_constant(expression_at(line, 1), context, header_token(line));
}
}  // namespace tn
