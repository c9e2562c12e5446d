// The debugger build of the runtime calls three hooks that the debugger
// program defines; this test program stands in for it with hooks that do
// nothing.
#ifdef TN_DEBUGGER_HOOKS
#include "interpreter/debugger_hooks.hpp"

void tn_debugger_step_callback(tn::statement_base*) {}
void tn_debugger_func_breakpoint(std::string const&, tn_impl::any const&) {}
void tn_debugger_func_callback(std::string const&, tn::statement_base*) {}
#endif
