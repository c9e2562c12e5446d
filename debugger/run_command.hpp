#pragma once
#include <string>

namespace tn_dbg {
// The "run" command: compiles and runs the script with the arguments,
// reports times and the exit code, and leaves the debugger ready for the
// next run. False after a confirmed quit.
bool run_script(std::string const& arguments);
}  // namespace tn_dbg
