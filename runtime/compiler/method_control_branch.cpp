/*
 * Turns the branch blocks of the grammar, if with else and switch with case and default, into the
 * statements the interpreter runs. Inner blocks are translated before outer ones, so a method
 * recognises its parts by the type of the finished statements in its body: if cuts its body at the
 * else marker, switch gathers tags and blocks from its case and default statements. An if
 * condition already folded to a constant picks its branch here, and a null result means that the
 * block yields no statement.
 */
#include "compiler/method_control_branch.hpp"

#include <iterator>

#include "compiler/method_control_support.hpp"
#include "compiler/method_support.hpp"
#include "interpreter/statement_block.hpp"
#include "interpreter/statement_branch.hpp"

namespace tn {
using namespace method_support;

int method_if::get_target_type() const { return statement_types::if_; }

statement_base* method_if::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                           statement_list body) {
    // The end iterator stands for "no else seen", so a second else is noticed as soon as the
    // marker differs from it.
    auto else_marker = body.end();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if ((*it)->get_type() != statement_types::else_) continue;
        if (else_marker != body.end()) throw compile_error("Multi Else Grammar.");
        else_marker = it;
    }
    expression_tree const& condition = expression_at(header, 1);
    tn_impl::any const* constant = constant_condition(condition);
    token_base const* token = header_token(header);

    if (else_marker == body.end()) {
        if (constant == nullptr) return new statement_if(condition, std::move(body), context, token);
        // A constant true still needs a block, because the body must keep a scope of its own.
        if (constant->const_val<bool>()) return new statement_block(std::move(body), context, token);
        return nullptr;
    }
    // The marker itself lands in neither list: a body of a, else, b, c gives a as the true branch
    // and b, c as the false one.
    statement_list branch_true(body.begin(), else_marker);
    statement_list branch_false(std::next(else_marker), body.end());
    if (constant == nullptr)
        return new statement_ifelse(condition, std::move(branch_true), std::move(branch_false), context, token);
    return new statement_block(constant->const_val<bool>() ? std::move(branch_true) : std::move(branch_false),
                               context, token);
}

int method_else::get_target_type() const { return statement_types::else_; }

// Both branches share the compile-time scope of the one if block. Without the clearing, lines
// after else would still see names, and fold constants, that only the true branch defines.
void method_else::preprocess(std::shared_ptr<context_type> const& context, token_line const&) {
    domain_manager& storage = storage_of(context);
    storage.current_domain().clear();
    storage.clear_set();
}

// The marker carries its line, so that an else line outside an if is
// reported there when it runs.
statement_base* method_else::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_else(context, header_token(line));
}

int method_switch::get_target_type() const { return statement_types::switch_; }

statement_base* method_switch::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                               statement_list body) {
    statement_switch::case_table cases;
    statement_block* default_block = nullptr;
    for (statement_base* statement : body) {
        switch (statement->get_type()) {
            case statement_types::case_: {
                auto const* entry = static_cast<statement_case const*>(statement);
                // emplace leaves an existing entry alone and reports false, so a second case with
                // an equal tag is refused rather than replacing the first.
                if (!cases.emplace(entry->get_tag(), entry->get_block()).second)
                    throw compile_error("Redefinition of case.");
                break;
            }
            case statement_types::default_:
                // The default block may stand anywhere among the cases; without one the pointer
                // stays null and is passed on so.
                if (default_block != nullptr) throw compile_error("Redefinition of default case.");
                default_block = static_cast<statement_default const*>(statement)->get_block();
                break;
            default: throw compile_error("Unexpected statement in switch definition.");
        }
    }
    // Unlike an if condition, the switch expression is not tested for a constant here; the choice
    // is left to the statement.
    return new statement_switch(expression_at(header, 1), default_block, std::move(cases), context,
                                header_token(header));
}

int method_case::get_target_type() const { return statement_types::case_; }

// The tag is tested before the body is translated; its error is already
// located at the case line.
void method_case::check_header(std::shared_ptr<context_type> const& context, token_line const& header) {
    token_base const* tag = root_token(header, 1);
    // The test looks at the folded tree: a tag written 1 + 2 passes once it is folded to 3, while
    // a tag that still names a variable is refused.
    if (tag == nullptr || tag->get_type() != token_types::value) {
        std::size_t const line = header_token(header)->get_line_num();
        throw exception(line, context->file_path, source_line(*context, line), "Case Tag must be a constant value.");
    }
}

statement_base* method_case::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                             statement_list body) {
    // Repeated here because the cast below relies on the root being a value token.
    check_header(context, header);
    tn_impl::any const& value = static_cast<token_value const*>(root_token(header, 1))->get_value();
    return new statement_case(value, std::move(body), context, header_token(header));
}

int method_default::get_target_type() const { return statement_types::default_; }

statement_base* method_default::translate_block(std::shared_ptr<context_type> const& context,
                                                token_line const& header, statement_list body) {
    return new statement_default(std::move(body), context, header_token(header));
}
}  // namespace tn
