#pragma once
// The statement hooks of the runtime's debugger build, for fuzz targets that
// run script code: every statement spends one step of the input's budget,
// and allocations are bounded by it (allocation_budget.hpp). Include it in
// exactly one unit of such a target.
#include <string>

#include "allocation_budget.hpp"
#include "fuzz_support.hpp"
#include "interpreter/debugger_hooks.hpp"

void tn_debugger_step_callback(tn::statement_base*) { tn_fuzz::budget::step(); }
void tn_debugger_func_breakpoint(std::string const&, tn_impl::any const&) {}
void tn_debugger_func_callback(std::string const&, tn::statement_base*) {}
