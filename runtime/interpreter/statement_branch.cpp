/*
 * Chooses which statement list runs from a condition. The if forms read a boolean and run a body
 * in a fresh scope, while switch looks its value up in a table of blocks and runs the block found,
 * which opens its own scope. The else, case and default markers throw when run or dumped; case and
 * default carry the block that can stand in a switch.
 */
#include "interpreter/statement_branch.hpp"

#include "interpreter/statement_block.hpp"
#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
// Callers read the condition before calling this, so it is evaluated in the enclosing scope and
// not in the body's.
void run_scoped(context_type const& context, statement_list const& body, runtime_type& runtime) {
    scope_guard scope(context);
    run_statement_list(body, runtime);
}

// The kind is placed in the message as given and control never comes back, so the run and dump
// overrides below need nothing after the call.
[[noreturn]] void standalone(char const* kind) {
    throw runtime_error(std::string("Do not allowed standalone ") + kind + " statement.");
}
}  // namespace

void statement_if::run_impl() {
    debugger_step();
    runtime_type& runtime = instance();
    if (read_condition(runtime, mCondition)) run_scoped(*context, mBody, runtime);
}

void statement_if::dump(std::ostream& out) const {
    dump_tree_line(out, "< BeginIf: Condition = ", mCondition, " >\n");
    dump_body(out, mBody);
    out << "< EndIf >\n";
}

void statement_ifelse::run_impl() {
    debugger_step();
    runtime_type& runtime = instance();
    run_scoped(*context, read_condition(runtime, mCondition) ? mBody : mElseBody, runtime);
}

void statement_ifelse::dump(std::ostream& out) const {
    dump_tree_line(out, "< BeginIfElse: Condition = ", mCondition, " >\n");
    dump_body(out, mBody);
    out << "< Else >\n";
    dump_body(out, mElseBody);
    out << "< EndIfElse >\n";
}

void statement_switch::run_impl() {
    // Passing false lets the condition be a comma list.
    debugger_step();
    // The condition's value is held until the chosen block has run.
    tn_impl::any const value = instance().parse_expr(mCondition.root(), false);
    // One hash lookup replaces testing the cases in turn. With cases 1 and 2, a value of 3 finds
    // nothing and selects mDefault; if that is null, the switch does nothing.
    auto const found = mCases.find(value);
    statement_block* const chosen = found != mCases.end() ? found->second : mDefault;
    // Going through run() polls for an interrupt once more before the block starts.
    if (chosen != nullptr) chosen->run();
}

void statement_switch::dump(std::ostream& out) const {
    dump_tree_line(out, "< BeginSwitch: Condition = ", mCondition, " >\n");
    // Cases come out in the hash table's order, which need not be the source order; the default is
    // written after them.
    for (auto const& [tag, block] : mCases) {
        out << "< BeginCase: Tag = \"" << tag.to_string() << "\" >\n";
        dump_body(out, block->get_body());
        out << "< EndCase >\n";
    }
    if (mDefault != nullptr) {
        out << "< BeginDefaultCase >\n";
        dump_body(out, mDefault->get_body());
        out << "< EndDefaultCase >\n";
    }
    out << "< EndSwitch >\n";
}

void statement_else::run_impl() { standalone("else"); }
void statement_else::dump(std::ostream&) const { standalone("else"); }

// The context is copied into the base and not moved, because the block built afterwards needs it
// too. The block is a statement of its own in the gc registry, so the case holds a plain pointer
// and does not delete it.
statement_case::statement_case(tn_impl::any const& tag, statement_list body, std::shared_ptr<context_type> context,
                               token_base const* token)
    : statement_base(context, token), mTag(copy(tag)), mBlock(new statement_block(std::move(body), context, token)) {}

void statement_case::run_impl() { standalone("case"); }
void statement_case::dump(std::ostream&) const { standalone("case"); }

statement_default::statement_default(statement_list body, std::shared_ptr<context_type> context,
                                     token_base const* token)
    : statement_base(context, token), mBlock(new statement_block(std::move(body), context, token)) {}

void statement_default::run_impl() { standalone("default"); }
void statement_default::dump(std::ostream&) const { standalone("default"); }
}  // namespace tn
