/*
 * Turns the loop lines of the grammar into loop statements and decides constant while and until
 * conditions at translation. Block forms declare their loop variable in preprocess, before the
 * body is translated, and build the statement when the end line arrives. One-line do forms do
 * everything in translate and wrap their expression as a body of one statement, so both forms end
 * in the same statement types. An until line takes the place of end and hands its condition to the
 * method of the loop block it closes.
 */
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
tree_list const& for_header(token_line const& line) {
    // The header for i = 0, i < 3, ++i arrives as one parallel token with three trees; two or four
    // parts, or a root of another type, fall through to the error.
    token_base const* root = required_root(line, 1);
    if (root->get_type() == token_types::parallel) {
        tree_list const& trees = static_cast<token_parallel const*>(root)->get_list();
        if (trees.size() == 3) return trees;
    }
    throw compile_error("Wrong grammar in for statement, expect <id> = <expression>, <condition>, <process>");
}

// The iteration variable of a foreach header.
std::string const& foreach_name(token_line const& line) {
    return identifier_name(required_root(line, 1), "Wrong grammar in foreach statement, expect <id>");
}

// The body of a one-line do form: its expression as the only statement.
statement_list do_body(std::shared_ptr<context_type> const& context, token_line const& line, std::size_t k) {
    // The index k differs by form, since the expression follows the do word: 3 in a for line, 5 in
    // a foreach line.
    return statement_list{new statement_expression(expression_at(line, k), context, header_token(line))};
}
}  // namespace

int method_while::get_target_type() const { return statement_types::while_; }

statement_base* method_while::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                              statement_list body) {
    expression_tree const& condition = expression_at(header, 1);
    token_base const* token = header_token(header);
    if (tn_impl::any const* constant = constant_condition(condition)) {
        // A constant false condition means that no pass would ever run, so the translated body is
        // dropped.
        if (!constant->const_val<bool>()) return nullptr;
        return new statement_loop(std::move(body), context, token);
    }
    return new statement_while(condition, std::move(body), context, token);
}

int method_loop::get_target_type() const { return statement_types::loop; }

statement_base* method_loop::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                             statement_list body) {
    return new statement_loop(std::move(body), context, header_token(header));
}

// The condition has the opposite sense to that of while: true ends the loop. The body comes before
// the test, so even a constant true leaves one pass to run, and the result is never null.
statement_base* method_loop::translate_until(std::shared_ptr<context_type> const& context, token_line const& header,
                                             statement_list body, expression_tree const& condition) {
    token_base const* token = header_token(header);
    if (tn_impl::any const* constant = constant_condition(condition)) {
        if (constant->const_val<bool>()) return new statement_block(std::move(body), context, token);
        return new statement_loop(std::move(body), context, token);
    }
    return new statement_loop_until(condition, std::move(body), context, token);
}

// The block is recognised by the statement kind it targets, so while, for and foreach blocks are
// refused although they loop too.
void method_until::check_block(method_base const* block) const {
    if (block == nullptr || block->get_target_type() != statement_types::loop)
        throw compile_error("Use until in non-loop statement.");
}

statement_base* method_until::translate_end(method_base* block, std::shared_ptr<context_type> const& context,
                                            token_line const& header, statement_list body,
                                            token_line const& end_line) {
    // Must come before the cast to method_loop below, which relies on the block's target type
    // being loop.
    check_block(block);
    expression_tree const& condition = static_cast<token_expr const*>(end_line.at(1))->get_tree();
    return static_cast<method_loop*>(block)->translate_until(context, header, std::move(body), condition);
}

int method_for::get_target_type() const { return statement_types::for_; }

// Only the first of the three trees is a definition; the condition and the increment are ordinary
// expressions and are not checked here.
void method_for::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    context->instance->check_define_var(for_header(line).front().root(), true, false);
}

statement_base* method_for::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                            statement_list body) {
    return new statement_for(for_header(header), std::move(body), context, header_token(header));
}

int method_for_do::get_target_type() const { return statement_types::for_; }

statement_base* method_for_do::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    tree_list const& header = for_header(line);
    // This form has no preprocess, so the initialiser is checked here. The first flag is false
    // where the block form passes true: a single line opens no block whose compile-time scope
    // could hold the variable.
    context->instance->check_define_var(header.front().root(), false, false);
    return new statement_for(header, do_body(context, line, 3), context, header_token(line));
}

int method_foreach::get_target_type() const { return statement_types::foreach; }

// Only the name is recorded, as the element values are not known until the loop runs; lines of the
// body can then refer to it.
void method_foreach::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    storage_of(context).add_record(foreach_name(line));
}

statement_base* method_foreach::translate_block(std::shared_ptr<context_type> const& context,
                                                token_line const& header, statement_list body) {
    std::string const& name = foreach_name(header);
    // Positions in the line foreach X in T are 0 for the keyword, 1 for X, 2 for in and 3 for T.
    return new statement_foreach(name, expression_at(header, 3), std::move(body), context, header_token(header));
}

int method_foreach_do::get_target_type() const { return statement_types::foreach; }

statement_base* method_foreach_do::translate(std::shared_ptr<context_type> const& context,
                                             token_line const& line) {
    std::string const& name = foreach_name(line);
    // The do word sits at position 4, so the body expression is at 5.
    return new statement_foreach(name, expression_at(line, 3), do_body(context, line, 5), context,
                                 header_token(line));
}

int method_break::get_target_type() const { return statement_types::break_; }

// The line has no operand; the statement gets just its context and the token that locates it.
statement_base* method_break::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_break(context, header_token(line));
}

int method_continue::get_target_type() const { return statement_types::continue_; }

statement_base* method_continue::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_continue(context, header_token(line));
}
}  // namespace tn
