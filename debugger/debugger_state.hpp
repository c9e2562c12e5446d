#pragma once
// The debugger's process-wide state: the command line's settings, the
// interpreter of the running script, the command table and the stepping
// state. One thread uses it; the signal handler touches none of it.
#include <cstddef>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "value/phmap.hpp"

namespace tn {
class context_type;
}

namespace tn_dbg {
using command_handler = std::function<bool(std::string const&)>;

// From the command line.
extern std::string log_path;
extern std::string tsym_path;
extern std::string path;
extern bool silent;
extern bool show_help_info;
extern bool show_version_info;
extern bool wait_before_exit;
// Set by "optimizer off"; read by the next run.
extern bool no_optimize;

// The interpreter of the running script; empty while none runs.
extern std::shared_ptr<tn::context_type> context;
// The command loop's error log, opened on the first error it records.
extern std::ofstream log_stream;
// Command word (full and short form) to handler; true stays in the loop.
extern phmap::flat_hash_map<std::string, command_handler> func_map;

// Stepping: every statement of the script is a candidate stop while
// exec_by_step is set; step_into_function lets the next stop be deeper than
// current_level, the call depth of the last stop. exec_by_step changes only
// through set_stepping.
extern bool exec_by_step;
extern bool step_into_function;
extern std::size_t current_level;
// Set by a confirmed quit during a run: the program ends after the run.
extern bool quit_sig;

inline bool running() noexcept { return context != nullptr; }

// Turns stepping on or off, then refresh_step_hook.
void set_stepping(bool on);
// Asks the runtime for the step hook exactly while a statement may stop:
// stepping is on or a line has a breakpoint. Called after either changes.
void refresh_step_hook();
}  // namespace tn_dbg
