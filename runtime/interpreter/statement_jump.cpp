/*
 * Leaves loops and calls without a C++ exception: each statement sets a flag on the runtime
 * instance and returns normally. A return first stores its value on top of the current process's
 * stack, so the value is in place once the flag is seen.
 */
#include "interpreter/statement_jump.hpp"

#include <ostream>

#include "interpreter/operand.hpp"
#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/error.hpp"

namespace tn {
void statement_break::run_impl() {
    debugger_step();
    instance().break_flag = true;
}

void statement_break::dump(std::ostream& out) const { out << "< Break >\n"; }

void statement_continue::run_impl() {
    debugger_step();
    instance().continue_flag = true;
}

void statement_continue::dump(std::ostream& out) const { out << "< Continue >\n"; }

void statement_return::run_impl() {
    debugger_step();
    if (current_process->stack.empty()) throw runtime_error("Return outside function.");
    runtime_type& runtime = instance();
    // If the evaluation throws, neither the slot nor the flag is written here.
    tn_impl::any value = read_operand(runtime, mTree.root());
    // Read again: the evaluation may have run code that swapped the process.
    current_process->stack.top() = std::move(value);
    runtime.return_flag = true;
}

void statement_return::dump(std::ostream& out) const { dump_tree_line(out, "< Return: ", mTree, " >\n"); }
}  // namespace tn
