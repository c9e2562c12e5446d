// The three functions the runtime's debugger build calls: before each
// statement, when a global function is defined, and when a function with a
// breakpoint is entered.
#include <iostream>
#include <string>

#include "breakpoints.hpp"
#include "command_loop.hpp"
#include "debugger_state.hpp"
#include "instance/process_context.hpp"
#include "interpreter/debugger_hooks.hpp"
#include "interpreter/statement_base.hpp"
#include "source_line.hpp"

namespace {
std::size_t call_depth() { return tn::current_process->stack.size(); }

void print_hit(std::string const& file, std::size_t line) {
    std::cout << "\nHit breakpoint, at \"" << file << "\", line " << line;
}

// A statement that may stop: stepping is on or a line has a breakpoint.
[[gnu::noinline]] void step_at(tn::statement_base* statement) {
    using namespace tn_dbg;
    if (!statement->has_context() || statement->get_file_path() != path) return;
    auto const located = locate(*statement);
    if (!located) return;
    if (!exec_by_step) {
        if (!breakpoints.has_line(located->line)) return;
        print_hit(*located->file, located->line);
        std::cout << std::endl;
        current_level = call_depth();
        set_stepping(true);
    }
    if (!step_into_function && call_depth() > current_level) return;
    std::cout << located->line << '\t' << *located->text << std::endl;
    current_level = call_depth();
    step_into_function = false;
    while (tarnic_debugger()) {
    }
}
}  // namespace

void tn_dbg::set_stepping(bool on) {
    exec_by_step = on;
    refresh_step_hook();
}

void tn_dbg::refresh_step_hook() { tn_debugger_steps_wanted = exec_by_step || breakpoints.has_any_line(); }

void tn_debugger_step_callback(tn::statement_base* statement) {
    using namespace tn_dbg;
    // The runtime calls this only while stepping is on or a line has a
    // breakpoint (refresh_step_hook).
    if (running()) step_at(statement);
}

void tn_debugger_func_breakpoint(std::string const& name, tn_impl::any const& function) {
    breakpoints.resolve_function(name, function);
}

void tn_debugger_func_callback(std::string const& name, tn::statement_base* declaration) {
    using namespace tn_dbg;
    if (!running() || declaration == nullptr) return;
    auto const located = locate(*declaration);
    if (!located) return;
    print_hit(*located->file, located->line);
    std::cout << ", " << name << std::endl;
    current_level = call_depth();
    set_stepping(true);
}
