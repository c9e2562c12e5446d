/*
 * Runs and dumps the while, endless, until and for loops. Each one enters the loop, opens its
 * scope and repeats passes until a helper returns false or its condition ends it. The for loop
 * calls run_pass and end_pass itself, because its increment belongs between them.
 */
#include "interpreter/statement_loop.hpp"

#include <ostream>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_loop_frame.hpp"
#include "value/error.hpp"

namespace tn {
void statement_while::run_impl() {
    debugger_step();
    runtime_type& runtime = instance();
    enter_loop(runtime);
    scope_guard scope(*context);
    // The condition is tested before each pass, so one that is false at the start runs no pass.
    while (read_condition(runtime, mCondition))
        if (!next_pass(mBody, runtime)) break;
}

void statement_while::dump(std::ostream& out) const {
    dump_tree_line(out, "< BeginWhile: Condition = ", mCondition, " >\n");
    dump_body(out, mBody);
    out << "< EndWhile >\n";
}

void statement_loop::run_impl() {
    debugger_step();
    runtime_type& runtime = instance();
    enter_loop(runtime);
    scope_guard scope(*context);
    while (next_pass(mBody, runtime)) {
    }
}

void statement_loop::dump(std::ostream& out) const {
    out << "< BeginLoop >\n";
    dump_body(out, mBody);
    out << "< EndLoop >\n";
}

void statement_loop_until::run_impl() {
    debugger_step();
    runtime_type& runtime = instance();
    enter_loop(runtime);
    scope_guard scope(*context);
    // The order of the operands matters: a pass that ends the loop short-circuits the test, so the
    // condition is not evaluated after a break or return.
    while (next_pass(mBody, runtime) && !read_condition(runtime, mCondition)) {
    }
}

void statement_loop_until::dump(std::ostream& out) const {
    out << "< BeginLoop >\n";
    dump_body(out, mBody);
    dump_tree_line(out, "< Until: Condition = ", mCondition, " >\n");
    out << "< EndLoop >\n";
}

statement_for::statement_for(tree_list header, statement_list body, std::shared_ptr<context_type> context,
                             token_base const* token)
    : statement_base(std::move(context), token), mHeader(std::move(header)), mBody(std::move(body)) {
    // run_impl and dump index the header from 0 to 2 without a check, so another size is refused
    // here.
    if (mHeader.size() != 3) throw internal_error("A for statement takes three expressions.");
}

void statement_for::run_impl() {
    debugger_step();
    instance_type& runtime = instance();
    enter_loop(runtime);
    scope_guard outer(*context);
    // Defined before the inner scope opens, so the loop variable outlives the re-entry of that
    // scope after each pass.
    runtime.parse_define_var(mHeader[0].root(), false, false);
    scope_guard inner(*context);
    runtime_type::iterator const condition = mHeader[1].root();
    runtime_type::iterator const increment = mHeader[2].root();
    for (;;) {
        poll_interrupt();
        if (!runtime.parse_condition(condition)) break;
        if (!run_pass(mBody, runtime)) break;
        // Comes before end_pass, while the names the body defined are still bound. Counting from 0
        // while below 2 in steps of 1, the body and the increment run twice and the condition
        // three times.
        runtime.parse_unused(increment);
        end_pass(runtime);
    }
}

void statement_for::dump(std::ostream& out) const {
    out << "< BeginFor >\n";
    dump_tree_line(out, "< Iterator = ", mHeader[0], " >\n");
    dump_tree_line(out, "< Condition = ", mHeader[1], " >\n");
    dump_tree_line(out, "< Increment = ", mHeader[2], " >\n< Body >\n");
    dump_body(out, mBody);
    out << "< EndFor >\n";
}
}  // namespace tn
