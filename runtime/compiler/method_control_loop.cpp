#include "compiler/method_control_loop.hpp"

#include "compiler/method_control_support.hpp"
#include "compiler/method_support.hpp"
#include "interpreter/statement_block.hpp"
#include "interpreter/statement_expression.hpp"
#include "interpreter/statement_jump.hpp"
#include "interpreter/statement_loop.hpp"

namespace tn {
using namespace method_support;

namespace {
// The three trees of a for header: initialiser, condition, increment.
tree_list const& for_header(token_lines const& lines) {
    token_base const* root = required_root(lines, 1);
    if (root->get_type() == token_types::parallel) {
        tree_list const& trees = static_cast<token_parallel const*>(root)->get_list();
        if (trees.size() == 3) return trees;
    }
    throw compile_error("Wrong grammar in for statement, expect <id> = <expression>, <condition>, <process>");
}

// The iteration variable of a foreach header.
std::string const& foreach_name(token_lines const& lines) {
    return identifier_name(required_root(lines, 1), "Wrong grammar in foreach statement, expect <id>");
}

// The body of a one-line do form: its expression as the only statement.
statement_list do_body(std::shared_ptr<context_type> const& context, token_lines const& lines, std::size_t k) {
    return statement_list{new statement_expression(expression_at(lines, k), context, header_token(lines))};
}
}  // namespace

int method_while::get_target_type() const { return statement_types::while_; }

statement_base* method_while::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    statement_list body = translate_body(context, lines);
    expression_tree const& condition = expression_at(lines, 1);
    token_base const* token = header_token(lines);
    if (tn_impl::any const* constant = constant_condition(condition)) {
        if (!constant->const_val<bool>()) return nullptr;
        return new statement_loop(std::move(body), context, token);
    }
    return new statement_while(condition, std::move(body), context, token);
}

int method_loop::get_target_type() const { return statement_types::loop; }

statement_base* method_loop::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    return new statement_loop(translate_body(context, lines), context, header_token(lines));
}

statement_base* method_loop::translate(std::shared_ptr<context_type> const& context, token_lines const& lines,
                                       expression_tree const& condition) {
    statement_list body = translate_body(context, lines);
    token_base const* token = header_token(lines);
    if (tn_impl::any const* constant = constant_condition(condition)) {
        if (constant->const_val<bool>()) return new statement_block(std::move(body), context, token);
        return new statement_loop(std::move(body), context, token);
    }
    return new statement_loop_until(condition, std::move(body), context, token);
}

statement_base* method_until::translate_end(method_base* block, std::shared_ptr<context_type> const& context,
                                            token_lines const& lines, token_line const& end_line) {
    if (block == nullptr || block->get_target_type() != statement_types::loop)
        throw compile_error("Use until in non-loop statement.");
    expression_tree const& condition = static_cast<token_expr const*>(end_line.at(1))->get_tree();
    return static_cast<method_loop*>(block)->translate(context, lines, condition);
}

int method_for::get_target_type() const { return statement_types::for_; }

void method_for::preprocess(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    context->instance->check_define_var(for_header(lines).front().root(), true, false);
}

statement_base* method_for::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    tree_list const& header = for_header(lines);
    return new statement_for(header, translate_body(context, lines), context, header_token(lines));
}

int method_for_do::get_target_type() const { return statement_types::for_; }

statement_base* method_for_do::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    tree_list const& header = for_header(lines);
    context->instance->check_define_var(header.front().root(), false, false);
    return new statement_for(header, do_body(context, lines, 3), context, header_token(lines));
}

int method_foreach::get_target_type() const { return statement_types::foreach; }

void method_foreach::preprocess(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    storage_of(context).add_record(foreach_name(lines));
}

statement_base* method_foreach::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    std::string const& name = foreach_name(lines);
    return new statement_foreach(name, expression_at(lines, 3), translate_body(context, lines), context,
                                 header_token(lines));
}

int method_foreach_do::get_target_type() const { return statement_types::foreach; }

statement_base* method_foreach_do::translate(std::shared_ptr<context_type> const& context,
                                             token_lines const& lines) {
    std::string const& name = foreach_name(lines);
    return new statement_foreach(name, expression_at(lines, 3), do_body(context, lines, 5), context,
                                 header_token(lines));
}

int method_break::get_target_type() const { return statement_types::break_; }

statement_base* method_break::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    return new statement_break(context, header_token(lines));
}

int method_continue::get_target_type() const { return statement_types::continue_; }

statement_base* method_continue::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    return new statement_continue(context, header_token(lines));
}
}  // namespace tn
