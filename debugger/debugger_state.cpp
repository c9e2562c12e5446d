/*
 * Holds the storage for the settings and run state that the debugger's parts share. Flags start
 * out false, strings and the command table empty, and the context null, so running() is false at
 * first.
 */
#include "debugger_state.hpp"

#include "instance/context.hpp"

namespace tn_dbg {
std::string log_path;
std::string tsym_path;
std::string path;
bool silent = false;
bool show_help_info = false;
bool show_version_info = false;
bool wait_before_exit = false;
bool no_optimize = false;

std::shared_ptr<tn::context_type> context;
std::ofstream log_stream;
phmap::flat_hash_map<std::string, command_handler> func_map;

bool exec_by_step = false;
bool step_into_function = false;
std::size_t current_level = 0;
bool quit_sig = false;
}  // namespace tn_dbg
