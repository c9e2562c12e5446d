#pragma once
// The three functions through which the runtime's debugger build calls the
// debugger program. The runtime declares them; tn_dbg defines them. The
// build without hooks (the one linked into extension modules) neither
// declares nor calls them.
#ifdef TN_DEBUGGER_HOOKS
#include <string>

#include "value/any.hpp"

namespace tn {
class statement_base;
}

// Called first by every statement kind's run_impl except import, while
// tn_debugger_steps_wanted is set. May stop in the debugger's command loop;
// an error it throws leaves the statement.
void tn_debugger_step_callback(tn::statement_base* statement);
// Set from the start, so a program that defines the hooks sees every
// statement. The debugger program clears it while no statement can stop
// (no stepping, no line breakpoint): a statement then pays one load.
extern bool tn_debugger_steps_wanted;
// Called when a non-member function definition runs while the main domain
// stack holds only the global domain, with the very value about to be bound,
// so that a breakpoint flag it sets stays with the defined function.
void tn_debugger_func_breakpoint(std::string const& name, tn_impl::any const& function);
// Called by a script call whose function has its breakpoint flag set.
void tn_debugger_func_callback(std::string const& name, tn::statement_base* declaration);
#endif
