#pragma once

namespace tn_dbg {
// Ctrl+C: says so on standard output and marks an interrupt as pending in
// the current process context; the interpreter and the command loop act on it.
void signal_handler(int);
// Installs signal_handler for SIGINT without restarting interrupted reads.
void activate_sigint_handler();
}  // namespace tn_dbg
